// Helpers of the app tests: the Qt application (one per process, on the offscreen platform,
// made by the test program's main), event processing and file contents (scratch folders: tests/support/ScratchFolder.h).
#pragma once

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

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


inline std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace qor::test
