// The application's part of the test fixtures: the Qt application (one per process, on the
// offscreen platform, made by the test program's main) and event processing. The headless
// shell is tests/support/ShellFixture.h, scratch folders tests/support/ScratchFolder.h.
#pragma once

#include <QApplication>

#include "tests/support/ScratchFolder.h"

namespace qor::test {

// The application that the test program's main creates before the tests run.
inline QApplication& TestApplication()
{
    return *static_cast<QApplication*>(QCoreApplication::instance());
}

// Runs the events posted so far.
inline void ProcessPostedEvents()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

} // namespace qor::test
