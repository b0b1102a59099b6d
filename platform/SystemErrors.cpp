#include "platform/SystemErrors.h"

#include <cerrno>

namespace qor {

namespace {

// errno values and the Windows error each one stands for here.
struct ErrnoRow {
    int error;
    std::uint32_t win32Error;
};

constexpr ErrnoRow kErrnoErrors[] = {
    { ENOENT, 2 }, // ERROR_FILE_NOT_FOUND
    { ENOTDIR, 3 }, // ERROR_PATH_NOT_FOUND: a folder of the path is not a folder
    { EACCES, 5 }, // ERROR_ACCESS_DENIED
    { EPERM, 5 }, // ERROR_ACCESS_DENIED
    { EROFS, 19 }, // ERROR_WRITE_PROTECT
    { ENOMEDIUM, 21 }, // ERROR_NOT_READY: no medium in the drive
    { ETXTBSY, 32 }, // ERROR_SHARING_VIOLATION: the file is in use by a running program
    { ENOLCK, 167 }, // ERROR_LOCK_FAILED
    { ENOTSUP, 50 }, // ERROR_NOT_SUPPORTED (EOPNOTSUPP has the same value)
    { ENODEV, 55 }, // ERROR_DEV_NOT_EXIST
    { EEXIST, 80 }, // ERROR_FILE_EXISTS
    { ENOSPC, 112 }, // ERROR_DISK_FULL
    { EDQUOT, 112 }, // ERROR_DISK_FULL
    { EBUSY, 170 }, // ERROR_BUSY
    { ENETDOWN, 1222 }, // ERROR_NO_NETWORK
    { ENETUNREACH, 1222 }, // ERROR_NO_NETWORK
    { ENOTCONN, 2250 }, // ERROR_NOT_CONNECTED: a network mount whose connection is gone
};

} // namespace

std::uint32_t Win32ErrorFromErrno(int error)
{
    for (const ErrnoRow& row : kErrnoErrors) {
        if (row.error == error)
            return row.win32Error;
    }
    return 0;
}

} // namespace qor
