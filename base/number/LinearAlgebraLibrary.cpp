#include "base/number/LinearAlgebraLibrary.h"

#include <dlfcn.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include <cblas.h>
#include <lapacke.h>

// The libraries' file names as the system's loader knows them (their sonames); the build
// passes the ones it found.
#ifndef QOR_BLAS_LIBRARY
#define QOR_BLAS_LIBRARY "libopenblas.so.0"
#endif
#ifndef QOR_LAPACKE_LIBRARY
#define QOR_LAPACKE_LIBRARY "liblapacke.so.3"
#endif

namespace qor {

namespace {

struct SLinearAlgebraLibrary {
    void* blas = nullptr;
    void* lapacke = nullptr;
};

std::once_flag g_loadOnce;
SLinearAlgebraLibrary g_library;
std::atomic<bool> g_loaded { false };

[[noreturn]] void FailToLoad(const char* name, const char* reason)
{
    std::fprintf(stderr, "qor: cannot load the linear-algebra library %s: %s\n", name, reason ? reason : "");
    std::fflush(stderr);
    std::_Exit(127);
}

void* OpenLibrary(const char* name)
{
    // Global, as a library the program was linked with: LAPACKE's calls into LAPACK and BLAS
    // then find OpenBLAS's routines before the reference ones LAPACKE itself depends on.
    void* handle = dlopen(name, RTLD_LAZY | RTLD_GLOBAL);
    if (!handle)
        FailToLoad(name, dlerror());
    return handle;
}

// The pthread build of OpenBLAS starts its workers as it loads; with one thread it never
// hands work to them again, and its shutdown (the one it runs itself around fork) ends them.
// Builds without that shutdown leave the workers idle.
void RunOnCallingThread(void* blas)
{
    using SetThreads = void (*)(int);
    using Shutdown = int (*)();
    if (auto set = reinterpret_cast<SetThreads>(dlsym(blas, "openblas_set_num_threads")))
        set(1);
    if (auto shutdown = reinterpret_cast<Shutdown>(dlsym(blas, "blas_thread_shutdown_")))
        shutdown();
}

void Load()
{
    g_library.blas = OpenLibrary(QOR_BLAS_LIBRARY);
    RunOnCallingThread(g_library.blas);
    g_library.lapacke = OpenLibrary(QOR_LAPACKE_LIBRARY);
    g_loaded.store(true, std::memory_order_release);
}

template <typename Function> Function Resolve(const char* name)
{
    return reinterpret_cast<Function>(LinearAlgebraFunction(name));
}

} // namespace

void LoadLinearAlgebraLibrary()
{
    std::call_once(g_loadOnce, Load);
}

bool IsLinearAlgebraLibraryLoaded()
{
    return g_loaded.load(std::memory_order_acquire);
}

void* LinearAlgebraFunction(const char* name)
{
    LoadLinearAlgebraLibrary();
    for (void* handle : { g_library.lapacke, g_library.blas }) {
        if (void* function = dlsym(handle, name))
            return function;
    }
    FailToLoad(name, "the libraries do not have it");
}

} // namespace qor

// Each function is looked up once, on its first call.
#define QOR_LINEAR_ALGEBRA_FUNCTION(name) static const auto function = qor::Resolve<decltype(&::name)>(#name)

extern "C" {

lapack_int LAPACKE_dgesv(int matrix_layout, lapack_int n, lapack_int nrhs, double* a, lapack_int lda,
    lapack_int* ipiv, double* b, lapack_int ldb)
{
    QOR_LINEAR_ALGEBRA_FUNCTION(LAPACKE_dgesv);
    return function(matrix_layout, n, nrhs, a, lda, ipiv, b, ldb);
}

lapack_int LAPACKE_zgesv(int matrix_layout, lapack_int n, lapack_int nrhs, lapack_complex_double* a,
    lapack_int lda, lapack_int* ipiv, lapack_complex_double* b, lapack_int ldb)
{
    QOR_LINEAR_ALGEBRA_FUNCTION(LAPACKE_zgesv);
    return function(matrix_layout, n, nrhs, a, lda, ipiv, b, ldb);
}

lapack_int LAPACKE_dgels(int matrix_layout, char trans, lapack_int m, lapack_int n, lapack_int nrhs,
    double* a, lapack_int lda, double* b, lapack_int ldb)
{
    QOR_LINEAR_ALGEBRA_FUNCTION(LAPACKE_dgels);
    return function(matrix_layout, trans, m, n, nrhs, a, lda, b, ldb);
}

lapack_int LAPACKE_zgels(int matrix_layout, char trans, lapack_int m, lapack_int n, lapack_int nrhs,
    lapack_complex_double* a, lapack_int lda, lapack_complex_double* b, lapack_int ldb)
{
    QOR_LINEAR_ALGEBRA_FUNCTION(LAPACKE_zgels);
    return function(matrix_layout, trans, m, n, nrhs, a, lda, b, ldb);
}

lapack_int LAPACKE_dgesdd(int matrix_layout, char jobz, lapack_int m, lapack_int n, double* a, lapack_int lda,
    double* s, double* u, lapack_int ldu, double* vt, lapack_int ldvt)
{
    QOR_LINEAR_ALGEBRA_FUNCTION(LAPACKE_dgesdd);
    return function(matrix_layout, jobz, m, n, a, lda, s, u, ldu, vt, ldvt);
}

void cblas_dgemv(const CBLAS_ORDER order, const CBLAS_TRANSPOSE trans, const blasint m, const blasint n,
    const double alpha, const double* a, const blasint lda, const double* x, const blasint incx,
    const double beta, double* y, const blasint incy)
{
    QOR_LINEAR_ALGEBRA_FUNCTION(cblas_dgemv);
    function(order, trans, m, n, alpha, a, lda, x, incx, beta, y, incy);
}

void cblas_zgemv(const CBLAS_ORDER order, const CBLAS_TRANSPOSE trans, const blasint m, const blasint n,
    const void* alpha, const void* a, const blasint lda, const void* x, const blasint incx, const void* beta,
    void* y, const blasint incy)
{
    QOR_LINEAR_ALGEBRA_FUNCTION(cblas_zgemv);
    function(order, trans, m, n, alpha, a, lda, x, incx, beta, y, incy);
}

void cblas_dger(const CBLAS_ORDER order, const blasint M, const blasint N, const double alpha,
    const double* X, const blasint incX, const double* Y, const blasint incY, double* A, const blasint lda)
{
    QOR_LINEAR_ALGEBRA_FUNCTION(cblas_dger);
    function(order, M, N, alpha, X, incX, Y, incY, A, lda);
}

void cblas_zdotc_sub(
    const blasint n, const void* x, const blasint incx, const void* y, const blasint incy, void* ret)
{
    QOR_LINEAR_ALGEBRA_FUNCTION(cblas_zdotc_sub);
    function(n, x, incx, y, incy, ret);
}

} // extern "C"
