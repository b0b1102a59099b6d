#include <cstdio>

#include "app/QORApp.h"
#include "base/shell/PlanSwitch.h"

int main(int argc, char** argv)
{
    // Said on standard error, where no script reads it, so that a run meant to check the full
    // path shows that it took it.
    if (!qor::PlansOn())
        std::fputs("QOR_PLANS=0: statement plans and quick paths are off\n", stderr);
    // The linear-algebra library is loaded by the first computation that needs it (and runs
    // single-threaded from then on): most scripts never do.
    qor::CQORApp application;
    return application.Run(argc, argv);
}
