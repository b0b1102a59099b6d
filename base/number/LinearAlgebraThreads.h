// The linear-algebra library's own worker threads. QOR's matrices are small: a second thread
// buys nothing there, while idle workers that wait by yielding in a loop take processor time
// from the SPU and shell threads. The library is loaded on its first use (see
// LinearAlgebraLibrary.h) and runs every call on the calling thread from then on.
#pragma once

namespace qor {

// Loads the library now, if no call has yet, so that its workers start and end before the
// caller starts threads of its own (test and benchmark programs call it before main).
// Calling it again does no harm.
void UseSingleThreadedLinearAlgebra();

// The number of threads the library now uses for a call.
int LinearAlgebraThreadCount();

} // namespace qor
