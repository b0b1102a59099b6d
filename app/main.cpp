#include "app/QORApp.h"
#include "zellib/number/LinearAlgebraThreads.h"

int main(int argc, char** argv)
{
    // The linear-algebra library's workers, started when it loads, would spin through the
    // program's start and compete with the SPU and shell threads: one helper ends them and
    // keeps every computation of the library on its caller's thread.
    qor::UseSingleThreadedLinearAlgebra();
    qor::CQORApp application;
    return application.Run(argc, argv);
}
