/*
 * Builds a bug report, appends it to a log file and then shows the same text in an error box.
 * WriteBugLog drives the sequence: under one process-wide mutex it captures the stack trace,
 * stamps the local time, formats the report and appends it as UTF-8. UserBugLogPath stands apart
 * and works out a per-user path that a caller can pass as the log file.
 */
#include "base/codes/BugLog.h"

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/File.h"
#include "platform/Paths.h"
#include "platform/Text.h"
#include "platform/UserPrompt.h"
#include "platform/WideFormat.h"
#include "platform/stacktrace/StackTrace.h"

namespace qor {

namespace {

// Two shells may report at once; the trace lookup and the append of one report finish
// before the next begin.
std::mutex& BugLogMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::wstring LocalTimeStamp()
{
    const std::time_t now = std::time(nullptr);
    std::tm local {};
    char buffer[64];
    // strftime returns 0 when the result does not fit, and the buffer is then unspecified, so the
    // stamp stays empty.
    if (localtime_r(&now, &local) == nullptr
        || std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S", &local) == 0)
        return {};
    return FromUtf8(buffer);
}

void AppendToFile(const std::wstring& path, const std::string& bytes)
{
    // O_APPEND puts each write at the current end of the file, which keeps earlier reports; mode
    // 0600 matters only on creation.
    const int fd = OpenUnlessHeld(ToFileSystemPath(path), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    const char* data = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, left);
        if (written < 0) {
            // A signal arrived before any byte was written, so the same bytes are tried again.
            if (errno == EINTR)
                continue;
            break;
        }
        // A write may be partial: 60 of 100 bytes written leaves 40, starting at offset 60.
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    ::close(fd);
}

} // namespace

std::wstring UserBugLogPath()
{
    std::string folder;
    // Only absolute paths count; an empty or relative value falls through to HOME, where "/home/u"
    // gives "/home/u/.local/state".
    if (const char* state = std::getenv("XDG_STATE_HOME"); state && *state == '/')
        folder = state;
    else if (const char* home = std::getenv("HOME"); home && *home == '/')
        folder = std::string(home) + "/.local/state";
    else
        return kBugLogFileName;
    // Each level is made in turn; one that exists already is kept as it is.
    for (std::size_t slash = folder.find('/', 1); slash != std::string::npos;
         slash = folder.find('/', slash + 1))
        ::mkdir(folder.substr(0, slash).c_str(), 0700);
    ::mkdir(folder.c_str(), 0700);
    folder += "/qor";
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return kBugLogFileName;
    return FromUtf8(folder) + L"/" + kBugLogFileName;
}

std::wstring ShortenForLog(const std::wstring& text, std::size_t maxChars)
{
    // The dots come on top of maxChars: with 5, "abcdefg" becomes "abcde...".
    return text.size() <= maxChars ? text : text.substr(0, maxChars) + L"...";
}

std::wstring FormatBugReport(const std::wstring& time, const BugLogSource& source,
    const std::wstring& message, const std::wstring& stackTrace)
{
    return FormatW(L"%s File: %s Line: %d Shell ID: %p %s. Please contact the QOr development team now if "
                   L"possible\nsStack:start\n%s\nsStack:end",
        time.c_str(), source.sourceFile.c_str(), source.statementIndex, const_cast<void*>(source.shell),
        message.c_str(), stackTrace.c_str());
}

bool WriteBugLog(const BugLogSource& source, const std::wstring& message, const std::wstring& logFile)
{
    std::wstring report;
    {
        std::lock_guard lock(BugLogMutex());
        std::string trace;
        CaptureStackTrace(trace);
        report = FormatBugReport(LocalTimeStamp(), source, message, FromUtf8(trace));
        AppendToFile(logFile, ToUtf8(report));
    }
    // The lock is released by now, so an open box does not hold up another shell's report.
    AskUser(FormatW(L"XMLBugLog! %s -> msg. logged to file qor_xml_bug_log.txt", report.c_str()), L"QOR",
        PromptButtons::Ok, PromptIcon::Error, 0, true);
    return true;
}

} // namespace qor
