// The app tests need a Qt application on the main thread for their whole run; it lives on
// main's stack so that it ends before the program's static objects.
#include <gtest/gtest.h>

#include "app/QorApplication.h"

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    qor::CQorApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
