/*
 * Turns result codes into message texts and into a warning or error verdict, and turns system
 * failures into result codes by searching constant tables. An errno value can take two routes:
 * through its Windows error number, or through a FileExceptionCause that a second table turns into
 * a code. The routes can differ for similar failures: Windows error 3, a path not found, gives
 * 410, while the cause badPath gives 279. The only state that changes is the atomic switch for the
 * internal-error boxes, which the reporting functions at the end share.
 */
#include "base/codes/ErrorCodes.h"

#include <algorithm>
#include <atomic>
#include <cerrno>

#include "base/codes/ErrorMessages.h"
#include "platform/SystemErrors.h"
#include "platform/UserPrompt.h"

namespace qor {

namespace {

// Codes that are warnings without the soft bit: a search that found nothing, a
// statement without effect and the like.
constexpr std::array<int, 17> kWarningCodes
    = { 0, 129, 136, 194, 280, 281, 290, 292, 297, 299, 301, 304, 305, 306, 318, 456, 464 };

// A row holds its code without the soft bit; MapWin32Error adds that bit on request.
struct Win32ErrorRow {
    std::uint32_t win32Error;
    int code;
};

// The search takes the first row that matches, so each Windows error number must stand here once;
// the order of the rows has no other effect.
constexpr Win32ErrorRow kWin32Errors[] = {
    { 2, 46 }, // ERROR_FILE_NOT_FOUND
    { 3, 410 }, // ERROR_PATH_NOT_FOUND
    { 5, 47 }, // ERROR_ACCESS_DENIED
    { 15, 413 }, // ERROR_INVALID_DRIVE
    { 19, 388 }, // ERROR_WRITE_PROTECT
    { 20, 414 }, // ERROR_BAD_UNIT
    { 21, 48 }, // ERROR_NOT_READY
    { 32, 49 }, // ERROR_SHARING_VIOLATION
    { 33, 387 }, // ERROR_LOCK_VIOLATION
    { 36, 386 }, // ERROR_SHARING_BUFFER_EXCEEDED
    { 38, 50 }, // ERROR_HANDLE_EOF
    { 50, 251 }, // ERROR_NOT_SUPPORTED
    { 53, 411 }, // ERROR_BAD_NETPATH
    { 55, 412 }, // ERROR_DEV_NOT_EXIST
    { 65, 390 }, // ERROR_NETWORK_ACCESS_DENIED
    { 80, 51 }, // ERROR_FILE_EXISTS
    { 110, 52 }, // ERROR_OPEN_FAILED
    { 112, 53 }, // ERROR_DISK_FULL
    { 123, 54 }, // ERROR_INVALID_NAME
    { 160, 4 }, // ERROR_BAD_ARGUMENTS
    { 167, 389 }, // ERROR_LOCK_FAILED
    { 170, 55 }, // ERROR_BUSY
    { 234, 250 }, // ERROR_MORE_DATA
    { 1200, 248 }, // ERROR_BAD_DEVICE
    { 1201, 249 }, // ERROR_CONNECTION_UNAVAIL
    { 1203, 415 }, // ERROR_NO_NET_OR_BAD_PATH
    { 1222, 252 }, // ERROR_NO_NETWORK
    { 2250, 416 }, // ERROR_NOT_CONNECTED
};

struct FileExceptionRow {
    FileExceptionCause cause;
    int code;
};

// Several causes share a code, so the cause cannot be recovered from it: tooManyOpenFiles, badSeek
// and hardIO all give 48. A cause without a row, such as invalidFile, ends as
// kUnexpectedException.
constexpr FileExceptionRow kFileExceptionCodes[] = {
    { FileExceptionCause::fileNotFound, 46 },
    { FileExceptionCause::badPath, 279 },
    { FileExceptionCause::tooManyOpenFiles, 48 },
    { FileExceptionCause::badSeek, 48 },
    { FileExceptionCause::hardIO, 48 },
    { FileExceptionCause::accessDenied, 47 },
    { FileExceptionCause::directoryFull, 53 },
    { FileExceptionCause::diskFull, 53 },
    { FileExceptionCause::sharingViolation, 49 },
    { FileExceptionCause::lockViolation, 387 },
    { FileExceptionCause::endOfFile, 50 },
};

struct ErrnoCauseRow {
    int error;
    FileExceptionCause cause;
};

// Folds many errno values into few causes: ENOSPC, EDQUOT and EFBIG all become diskFull, hence
// code 53. EEXIST counts as accessDenied and so gives 47 by this route, whereas Windows error 80
// gives 51.
constexpr ErrnoCauseRow kErrnoCauses[] = {
    { ENOENT, FileExceptionCause::fileNotFound },
    { ENOTDIR, FileExceptionCause::badPath },
    { ENAMETOOLONG, FileExceptionCause::badPath },
    { ELOOP, FileExceptionCause::badPath },
    { EMFILE, FileExceptionCause::tooManyOpenFiles },
    { ENFILE, FileExceptionCause::tooManyOpenFiles },
    { EACCES, FileExceptionCause::accessDenied },
    { EPERM, FileExceptionCause::accessDenied },
    { EROFS, FileExceptionCause::accessDenied },
    { EEXIST, FileExceptionCause::accessDenied },
    { EISDIR, FileExceptionCause::accessDenied },
    { ESPIPE, FileExceptionCause::badSeek },
    { EIO, FileExceptionCause::hardIO },
    { ENXIO, FileExceptionCause::hardIO },
    { ENODEV, FileExceptionCause::hardIO },
    { ENOMEDIUM, FileExceptionCause::hardIO },
    { ETXTBSY, FileExceptionCause::sharingViolation },
    { EBUSY, FileExceptionCause::sharingViolation },
    // A lock of another open description on the file (a whole-file save refused).
    { EWOULDBLOCK, FileExceptionCause::sharingViolation },
    { ENOLCK, FileExceptionCause::lockViolation },
    { EDEADLK, FileExceptionCause::lockViolation },
    { ENOSPC, FileExceptionCause::diskFull },
    { EDQUOT, FileExceptionCause::diskFull },
    { EFBIG, FileExceptionCause::diskFull },
};

// Atomic, so that a No answered on one thread stops the reports of other threads without a lock.
std::atomic<bool> g_reportRuntimeErrors { false };

void AskRuntimeErrorBox(const std::wstring& text)
{
    PromptRequest request;
    request.text = text;
    request.caption = L"QOR";
    request.buttons = PromptButtons::YesNo;
    request.icon = PromptIcon::Error;
    request.systemModal = true;
    // Only No changes the switch. Any other answer leaves it as it was, so a box shown while the
    // switch is off does not turn it on.
    if (UserPrompt::Instance().Ask(request) == PromptAnswer::No)
        g_reportRuntimeErrors.store(false);
}

// With soft false the code passes through unchanged, so a default that already carries the bit
// keeps it.
int WithSoftBit(int code, bool soft)
{
    return soft ? (code | kWarningBit) : code;
}

} // namespace

const wchar_t* GetErrorMessageText(int code)
{
    // The soft bit is dropped first, so a soft code has the same text as its plain one: 0x802E
    // becomes 46 and reads entry 45 of the table. The bit alone leaves 0 and gives the success
    // text.
    const int proper = code & kCodeMask;
    if (proper == 0)
        return kSuccessMessage;
    if (proper <= kErrorMessageCount)
        return kErrorMessages[proper - 1];
    return kUnknownCodeMessage;
}

std::wstring& GetErrorText(int code, std::wstring& text)
{
    text = GetErrorMessageText(code);
    return text;
}

bool IsWarningCode(int code)
{
    if ((code & kWarningBit) != 0)
        return true;
    // The list is compared with the whole code, which works because codes with the soft bit have
    // already returned. Thus 0 and 129 are warnings by the list, 0x802E by its bit, and plain 46
    // is an error.
    return std::find(kWarningCodes.begin(), kWarningCodes.end(), code) != kWarningCodes.end();
}

bool IsErrorCode(int code)
{
    return !IsWarningCode(code);
}

int MapWin32Error(std::uint32_t win32Error, bool soft, int defaultCode)
{
    for (const Win32ErrorRow& row : kWin32Errors) {
        if (row.win32Error == win32Error)
            return WithSoftBit(row.code, soft);
    }
    return WithSoftBit(defaultCode, soft);
}

int MapErrno(int error, bool soft, int defaultCode)
{
    const std::uint32_t win32Error = Win32ErrorFromErrno(error);
    // Zero means that the errno has no Windows counterpart; the default then gets the soft bit
    // just as a mapped code would.
    return win32Error ? MapWin32Error(win32Error, soft, defaultCode) : WithSoftBit(defaultCode, soft);
}

int MapFileExceptionCause(FileExceptionCause cause)
{
    for (const FileExceptionRow& row : kFileExceptionCodes) {
        if (row.cause == cause)
            return row.code;
    }
    return kUnexpectedException;
}

FileExceptionCause FileExceptionCauseFromErrno(int error)
{
    for (const ErrnoCauseRow& row : kErrnoCauses) {
        if (row.error == error)
            return row.cause;
    }
    // This cause has no row in kFileExceptionCodes, so an unlisted errno passed on to
    // MapFileExceptionCause gives kUnexpectedException.
    return FileExceptionCause::genericException;
}

bool ReportRuntimeErrors()
{
    return g_reportRuntimeErrors.load();
}

void SetReportRuntimeErrors(bool on)
{
    g_reportRuntimeErrors.store(on);
}

bool ReportRuntimeError(const std::wstring& text)
{
    // With the switch off the text is dropped and the caller learns of it only through the false
    // result.
    if (!g_reportRuntimeErrors.load())
        return false;
    AskRuntimeErrorBox(text);
    return true;
}

void ShowRuntimeErrorBox(const std::wstring& text)
{
    AskRuntimeErrorBox(text);
}

} // namespace qor
