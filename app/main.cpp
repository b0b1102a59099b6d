#include "app/QORApp.h"

int main(int argc, char** argv)
{
    qor::CQORApp application;
    return application.Run(argc, argv);
}
