#include "base/number/LinearAlgebraThreads.h"

#include "base/number/LinearAlgebraLibrary.h"

namespace qor {

void UseSingleThreadedLinearAlgebra()
{
    // Loading the library is what makes it single-threaded.
    LoadLinearAlgebraLibrary();
}

int LinearAlgebraThreadCount()
{
    using GetThreads = int (*)();
    static const auto get = reinterpret_cast<GetThreads>(LinearAlgebraFunction("openblas_get_num_threads"));
    return get();
}

} // namespace qor
