// Helpers of the source loader and preprocessor tests: a scratch folder that the test fills
// with small source files, and a log poster whose lines are recorded.
#pragma once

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

// A folder of its own under the temporary folder, removed with everything in it.
class CScratchFolder {
public:
    CScratchFolder()
    {
        std::string pattern = ToUtf8(TempFolder()) + "/qor-source-XXXXXX";
        if (::mkdtemp(pattern.data()))
            m_path = pattern;
    }
    ~CScratchFolder()
    {
        std::error_code ignored;
        if (!m_path.empty())
            std::filesystem::remove_all(m_path, ignored);
    }
    CScratchFolder(const CScratchFolder&) = delete;
    CScratchFolder& operator=(const CScratchFolder&) = delete;

    // The folder as a wide path without a trailing separator.
    std::wstring Path() const { return FromUtf8(m_path); }
    // The wide path of a file in the folder ("/" between them).
    std::wstring File(const std::string& relative) const { return FromUtf8(m_path + "/" + relative); }

    // Writes bytes as they are (folders below are made as needed).
    void Write(const std::string& relative, const std::string& bytes) const
    {
        const std::filesystem::path path = std::filesystem::path(m_path) / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << bytes;
    }
    std::string Read(const std::string& relative) const
    {
        std::ifstream in(std::filesystem::path(m_path) / relative, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    std::string m_path;
};

} // namespace qor::test
