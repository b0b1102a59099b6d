#include <dlfcn.h>

#include "app/QORApp.h"

namespace {

// The threaded linear algebra library starts its worker threads when it is loaded, and they
// spin for a good part of a second waiting for work that a script may never give them, on
// every processor, while the program starts. They are stopped here; the library starts them
// again at its first parallel computation. Looked up by name, since a single-threaded build
// of the library has no threads to stop.
void StopIdleMathThreads()
{
    using ShutdownFunction = int (*)();
    if (void* symbol = dlsym(RTLD_DEFAULT, "blas_thread_shutdown_"))
        reinterpret_cast<ShutdownFunction>(symbol)();
}

} // namespace

int main(int argc, char** argv)
{
    StopIdleMathThreads();
    qor::CQORApp application;
    return application.Run(argc, argv);
}
