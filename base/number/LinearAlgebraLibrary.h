// The linear-algebra libraries (LAPACKE over OpenBLAS) are loaded when a computation first
// needs them, not when the program starts: most scripts never solve a system, and loading
// and relocating the libraries (and starting OpenBLAS's workers) was a large part of every
// start-up. The LAPACKE and CBLAS functions QOR calls are defined here with the libraries'
// own declarations, each forwarding to the library's function; a function not listed in
// LinearAlgebraLibrary.cpp fails to link, and a row there adds it.
#pragma once

namespace qor {

// Loads the libraries once (any thread may call it; later calls return at once) and runs
// them on the calling thread (see LinearAlgebraThreads.h). A library that cannot be loaded
// ends the program with a message naming it, as the system's loader would have at start.
void LoadLinearAlgebraLibrary();

// Whether the libraries have been loaded in this process.
bool IsLinearAlgebraLibraryLoaded();

// The address of `name` in the loaded libraries (loading them first); ends the program as
// above when the libraries lack it.
void* LinearAlgebraFunction(const char* name);

} // namespace qor
