#include "app/QORApp.h"

int main(int argc, char** argv)
{
    // The linear-algebra library is loaded by the first computation that needs it (and runs
    // single-threaded from then on): most scripts never do.
    qor::CQORApp application;
    return application.Run(argc, argv);
}
