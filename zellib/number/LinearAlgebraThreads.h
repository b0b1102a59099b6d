// The linear-algebra library's own worker threads. QOR's matrices are small: a second thread
// buys nothing there, while idle workers that wait by yielding in a loop take processor time
// from the SPU and shell threads. Every program (the application, the benchmarks, the tests)
// calls UseSingleThreadedLinearAlgebra once at start-up.
#pragma once

namespace qor {

// Lets the library run every call on the calling thread and ends its workers. Call it at
// start-up, before any thread uses the library; calling it again does no harm.
void UseSingleThreadedLinearAlgebra();

// The number of threads the library now uses for a call.
int LinearAlgebraThreadCount();

} // namespace qor
