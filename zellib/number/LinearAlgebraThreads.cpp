#include "zellib/number/LinearAlgebraThreads.h"

// OpenBLAS (linked through pkg-config "openblas") exports these; its cblas.h is not always the
// one the include path finds first (the BLAS alternatives may point elsewhere). The pthread
// build starts its workers when the library loads, before main, and they wait by yielding in a
// loop for a while; the shutdown (the one the library itself runs around fork) ends them. It is
// not part of every build, hence weak: without it the workers only go idle.
extern "C" {
void openblas_set_num_threads(int num_threads);
int openblas_get_num_threads(void);
int blas_thread_shutdown_(void) __attribute__((weak));
}

namespace qor {

void UseSingleThreadedLinearAlgebra()
{
    // With one thread the library never hands work to a worker, so it never starts them again.
    openblas_set_num_threads(1);
    if (blas_thread_shutdown_)
        blas_thread_shutdown_();
}

int LinearAlgebraThreadCount()
{
    return openblas_get_num_threads();
}

} // namespace qor
