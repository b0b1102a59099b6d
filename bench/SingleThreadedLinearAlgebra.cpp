// The benchmarks run the linear-algebra library on the calling thread, as the program does:
// before main (the benchmark library's), once the library itself has started.
#include "base/number/LinearAlgebraThreads.h"

namespace {

const bool kSingleThreaded = [] {
    qor::UseSingleThreadedLinearAlgebra();
    return true;
}();

} // namespace
