// Result codes of shell operations, commands and item commands (named in ErrorCode.h): their
// message texts, the translation of system errors into codes, and the switch that gates the
// internal-error boxes.
// Everything here except the runtime-error switch is constant and may be called from any thread.
#pragma once

#include <cstdint>
#include <string>

#include "base/codes/ErrorCode.h"

namespace qor {

// The text of the code's low 15 bits; never null, and the caller must not free it.
const wchar_t* GetErrorMessageText(int code);
// Assigns the code's text to text and returns it.
std::wstring& GetErrorText(int code, std::wstring& text);

// True for 0, for any code with bit 0x8000 set, and for the fixed set of codes that count
// as warnings on their own (a search that found nothing, a statement without effect).
bool IsWarningCode(int code);
// A statement fails (program-check box, debugger break on error) only when this is true.
bool IsErrorCode(int code);

// The code for a Windows error number; unlisted numbers give defaultCode. With soft set the
// result carries bit 0x8000, the default included. System calls here report errno values;
// MapErrno maps those.
int MapWin32Error(std::uint32_t win32Error, bool soft, int defaultCode);
// The same for an errno value: each errno that corresponds to one of the Windows errors
// listed for MapWin32Error gives that error's code; every other value gives defaultCode.
int MapErrno(int error, bool soft, int defaultCode);

// Causes of a file exception, numbered as scripts and logs have always seen them.
enum class FileExceptionCause {
    none = 0,
    genericException = 1,
    fileNotFound = 2,
    badPath = 3,
    tooManyOpenFiles = 4,
    accessDenied = 5,
    invalidFile = 6,
    removeCurrentDir = 7,
    directoryFull = 8,
    badSeek = 9,
    hardIO = 10,
    sharingViolation = 11,
    lockViolation = 12,
    diskFull = 13,
    endOfFile = 14,
};

// The code for the cause of a file exception.
int MapFileExceptionCause(FileExceptionCause cause);
// The cause a failed file operation reports for its errno value, so that the file layer can
// raise its exceptions with the causes callers expect.
FileExceptionCause FileExceptionCauseFromErrno(int error);

// The process-wide switch of the internal-error boxes: off at start, and nothing in the
// script language turns it on. Any thread may read or clear it.
bool ReportRuntimeErrors();
void SetReportRuntimeErrors(bool on);

// Reports an internal consistency error. While the switch is on, shows text (which ends with
// kRuntimeErrorSuppressSentence) in a system-modal Yes/No error box; the answer No turns the
// switch off. Returns true when the box was shown. The calling thread waits for the answer.
bool ReportRuntimeError(const std::wstring& text);
// The same box shown whatever the switch says (an item destroyed while locked); No still
// turns the switch off.
void ShowRuntimeErrorBox(const std::wstring& text);

// The last sentence of every internal-error text that offers to stop further reports.
inline constexpr const wchar_t* kRuntimeErrorSuppressSentence
    = L"Answering \"No\" will suppress future runtime error reporting.";

} // namespace qor
