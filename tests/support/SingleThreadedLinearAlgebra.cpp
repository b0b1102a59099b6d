// Every test program runs the linear-algebra library on the calling thread, as the program
// does: before main (GoogleTest's), once the library itself has started.
#include "base/number/LinearAlgebraThreads.h"

namespace {

const bool kSingleThreaded = [] {
    qor::UseSingleThreadedLinearAlgebra();
    return true;
}();

} // namespace
