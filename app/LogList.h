// The log of the main window: a list of the last 500 log lines, an optional log file that
// receives every line as it arrives, and (when the program runs without a display) a copy of
// every line on standard output. GUI thread only.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include <QListWidget>

namespace qor {

class CLogList final : public QListWidget {
public:
    static constexpr int kMaxLines = 500;

    explicit CLogList(QWidget* parent = nullptr);
    ~CLogList() override;

    // Appends a line (removing the oldest beyond kMaxLines), writes it to the log file and
    // to the echo stream, and scrolls so that the last line is visible once the events
    // already queued have been delivered.
    void AddLine(std::wstring_view line);
    void ClearLines() { clear(); }
    int GetLineCount() const { return count(); }
    std::wstring GetLine(int index) const;

    // Closes the open log file; with a name opens that file for writing (an existing file
    // is emptied). No file when it cannot be opened; false then.
    bool SetLogFile(const std::wstring* name);
    bool HasLogFile() const { return m_logFile != nullptr; }

    // A stream that receives a copy of every line (standard output when headless), or null.
    void SetEcho(std::FILE* stream) { m_echo = stream; }

private:
    void ScrollToBottomSoon();

    struct SCloseFile {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };
    std::unique_ptr<std::FILE, SCloseFile> m_logFile;
    std::FILE* m_echo = nullptr;
    bool m_scrollPending = false;
};

} // namespace qor
