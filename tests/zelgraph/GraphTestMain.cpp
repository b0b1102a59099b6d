// The graph tests draw with Qt: the program's application object (which hands posted events
// over as the program does) on the offscreen platform lives on main's stack for the whole run,
// with fontconfig set up so that the default face is DejaVu Sans.
#include <gtest/gtest.h>

#include "app/QorApplication.h"

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("FONTCONFIG_FILE"))
        qputenv("FONTCONFIG_FILE", QOR_TEST_FONTS_CONF);
    ::testing::InitGoogleTest(&argc, argv);
    qor::CQorApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
