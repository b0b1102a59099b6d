// The bug log: reports of internal faults that the program finds while it goes on working
// (an XML document used without its lock, an ill-formed document), each with a time stamp,
// where the reporting shell stood and a stack trace, appended to a file the user can send in.
#pragma once

#include <string>

namespace qor {

// The log file, in the current folder.
inline constexpr const wchar_t* kBugLogFileName = L"qor_xml_bug_log.txt";

// The bug log in the user's state folder ($XDG_STATE_HOME/qor, else ~/.local/state/qor; made
// readable by the user only), or the current folder when that cannot be made.
std::wstring UserBugLogPath();
// At most the first maxChars characters of text, with "..." when it was cut.
std::wstring ShortenForLog(const std::wstring& text, std::size_t maxChars = 300);

// Where the reporting shell stands; the shell fills it from its current macro and frame.
struct BugLogSource {
    std::wstring sourceFile; // source file of the shell's current macro
    int statementIndex = 0; // current statement index of the current macro frame
    const void* shell = nullptr;
};

// The report as it goes into the log: the time, the source file, the statement index, the
// shell's address, the message and the stack trace between its markers.
std::wstring FormatBugReport(const std::wstring& time, const BugLogSource& source,
    const std::wstring& message, const std::wstring& stackTrace);

// Appends a time-stamped report with a stack trace to logFile and shows it in a system-modal
// error box. The file is created readable by the user only, since reports name the user's
// files. A file that cannot be opened loses the report and the box is still shown; always
// returns true. Reports of concurrent callers are written one after the other.
bool WriteBugLog(
    const BugLogSource& source, const std::wstring& message, const std::wstring& logFile = kBugLogFileName);

} // namespace qor
