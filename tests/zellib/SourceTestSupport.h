// Helpers of the source loader and preprocessor tests: a scratch folder that the test fills
// with small source files, and a log poster whose lines are recorded.
#pragma once

#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/Paths.h"
#include "platform/Text.h"
#include "zellib/core/MainWindow.h"
#include "zellib/core/MsgString.h"
#include "zellib/core/ShellMessages.h"

namespace qor::test {

class CLogRecorder final : public CMainWindow {
public:
    CLogRecorder() { log.SetTarget(this); }

    bool PostMessage(Message&& msg) override
    {
        if (msg.message == UWM_LOG_MESSAGE)
            if (const std::wstring* line = msg.PayloadAs<std::wstring>())
                lines.push_back(*line);
        return true;
    }

    CMsgString log;
    std::vector<std::wstring> lines;
};


} // namespace qor::test
