#include "app/QORApp.h"
#include "zellib/number/LinearAlgebraThreads.h"

int main(int argc, char** argv)
{
    qor::UseSingleThreadedLinearAlgebra();
    qor::CQORApp application;
    return application.Run(argc, argv);
}
