// PWD, DRIVE, SYSINFO, TIME, TSET and TGET: facts about the machine and the clock. DRIVE
// answers for file systems: a path names the file system that holds it (its device from the
// kernel's mount table and its sizes from statvfs); the list without arguments holds the
// mount points.
#include <pwd.h>
#include <sys/statvfs.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <ctime>
#include <fstream>
#include <new>
#include <string>
#include <vector>

#include "base/codes/ErrorCodes.h"
#include "base/number/SimpleEval.h"
#include "base/text/TextUtils.h"
#include "interp/commands/CmdMachine.h"
#include "interp/shell/Shell.h"
#include "platform/Sync.h"
#include "platform/Text.h"
#include "platform/WideFormat.h"

namespace qor {

namespace {

// One line of the kernel's mount table, both fields already decoded, so the folder can be compared
// with real paths and handed to statvfs.
struct SMount {
    std::string device;
    std::string folder;
};

// The kernel writes blanks, tabs, newlines and backslashes in mount-table fields as octal
// escapes.
std::string DecodeMountField(const std::string& field)
{
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        // An escape needs three more characters after the backslash; a shorter tail, or one with a
        // non-octal digit, is copied as it stands. "\040" gives 32, a blank, and the index then
        // skips the three digits.
        if (field[i] == '\\' && i + 3 < field.size()) {
            const std::string digits = field.substr(i + 1, 3);
            if (digits.size() == 3 && digits.find_first_not_of("01234567") == std::string::npos) {
                out += static_cast<char>(std::stoi(digits, nullptr, 8));
                i += 3;
                continue;
            }
        }
        out += field[i];
    }
    return out;
}

std::vector<SMount> ReadMountTable()
{
    std::vector<SMount> mounts;
    std::ifstream table("/proc/self/mounts");
    std::string device, folder, rest;
    // Splitting at blanks works because blanks inside a field are still escaped here, so decoding
    // must come after it. The getline drops the remaining fields of the line. A table that cannot
    // be opened gives an empty list.
    while (table >> device >> folder && std::getline(table, rest))
        mounts.push_back({ DecodeMountField(device), DecodeMountField(folder) });
    return mounts;
}

// The mount whose folder is the longest leading part of path (the last mounted wins).
const SMount* FindMount(const std::vector<SMount>& mounts, const std::string& path)
{
    const SMount* best = nullptr;
    for (const SMount& mount : mounts) {
        const std::string& folder = mount.folder;
        // The character after the prefix must end the path or be a slash: with mounts "/" and
        // "/home", the path "/homework" belongs to "/". The root is tested apart because its own
        // slash is the separator.
        const bool inside = folder == "/"
            || (path.compare(0, folder.size(), folder) == 0
                && (path.size() == folder.size() || path[folder.size()] == '/'));
        // With >=, a later mount on the same folder replaces the earlier one that it hides.
        if (inside && (!best || folder.size() >= best->folder.size()))
            best = &mount;
    }
    return best;
}

// "kbytes", "mbytes", "gbytes" by prefix, else 0 to 2; -1 for any other word.
int SelectUnit(const std::wstring& word)
{
    static const wchar_t* const kUnits[] = { L"KBYTES", L"MBYTES", L"GBYTES" };
    const std::wstring upper = UpperText(word);
    // An empty word would be a prefix of every unit, so it must not reach the loop. "k" gives 0
    // and "MB" gives 1.
    if (!upper.empty()) {
        for (int i = 0; i < 3; ++i) {
            if (std::wstring_view(kUnits[i]).starts_with(upper))
                return i;
        }
    }
    int index = -1;
    if (EvaluateInteger(word, index) && index >= 0 && index <= 2)
        return index;
    return -1;
}

int DriveFailure(int error, bool soft)
{
    // With the soft option, a code that is not already a warning becomes kDriveNotAvailable.
    const int code = MapErrno(error, false, kSystemCallFailed);
    if (soft && !IsWarningCode(code))
        return kDriveNotAvailable;
    return code;
}

std::wstring ListMountPoints()
{
    std::wstring list;
    for (const SMount& mount : ReadMountTable()) {
        struct statvfs info { };
        // Pseudo file systems such as proc report no blocks and are left out, as are folders that
        // statvfs cannot query. Each name is followed by a blank, the last one too.
        if (::statvfs(mount.folder.c_str(), &info) == 0 && info.f_blocks > 0)
            list += FromUtf8(mount.folder) + L' ';
    }
    return list;
}

// A file system by a path in it; a word that is not a path must at least look like a drive
// letter, and drive letters name no file system here.
int DescribeFileSystem(SCommandCall& call, bool soft)
{
    const std::wstring& word = call.argv[0].text;
    if (word.empty() || (word[0] != L'/' && !(UpperChar(word[0]) >= L'A' && UpperChar(word[0]) <= L'Z')))
        return kInvalidDriveLetter;
    int unit = 0;
    // The unit is checked before the file system is queried, so a bad unit is reported even for a
    // drive letter or a missing path.
    if (call.argc() >= 2) {
        unit = SelectUnit(call.argv[1].text);
        if (unit < 0)
            return kBadSizeUnit;
    }
    if (word[0] != L'/')
        return DriveFailure(ENOENT, soft);
    const std::string path = ToUtf8(word);
    struct statvfs info { };
    if (::statvfs(path.c_str(), &info) != 0)
        return DriveFailure(errno, soft);
    char resolved[PATH_MAX];
    const std::vector<SMount> mounts = ReadMountTable();
    // Symbolic links are resolved first, since the mount of the link's target is wanted, not that
    // of the link. The result points into mounts, which must stay alive while it is used.
    const SMount* mount = FindMount(mounts, ::realpath(path.c_str(), resolved) ? resolved : path);
    call.result = mount ? FromUtf8(mount->device) : std::wstring();
    if (call.result.empty())
        call.result = word;
    if (call.argc() >= 2) {
        static const double kFactors[] = { 1.0, 0.001, 0.000001 };
        // Sizes arrive in units of 1024 bytes and are shown in decimal units, hence 1.024. 2621440
        // blocks of 4096 bytes are 10485760 such units, shown as 10737418.240 kbytes or 10.737
        // gbytes.
        const double scale = kFactors[unit] * 1.024;
        auto size = [&](unsigned long long blocks) {
            return static_cast<double>((blocks * info.f_frsize) >> 10) * scale;
        };
        // Total, free, and free for unprivileged users, in that order.
        call.result
            += FormatW(L" ; %.3f %.3f %.3f", size(info.f_blocks), size(info.f_bfree), size(info.f_bavail));
    }
    return 0;
}

std::wstring HostName()
{
    char name[256] = {};
    // The zeroed last byte is kept out of the call, so a truncated name is still terminated.
    if (::gethostname(name, sizeof name - 1) != 0 || !name[0])
        return L"*";
    return FromUtf8(name);
}

std::wstring UserName()
{
    std::vector<char> buffer(16384);
    struct passwd entry { };
    struct passwd* found = nullptr;
    // A missing entry also returns 0, with found left null. The name lies in buffer and is
    // converted before that goes away.
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found
        && found->pw_name)
        return FromUtf8(found->pw_name);
    if (const char* user = ::getenv("USER"); user && *user)
        return FromUtf8(user);
    return L"*";
}

std::wstring SystemVersion()
{
    struct utsname names { };
    if (::uname(&names) != 0)
        return L"Linux - version unknown";
    return FromUtf8(names.sysname) + L' ' + FromUtf8(names.release);
}

} // namespace

int CmdDrive(CShell&, SCommandCall& call)
{
    call.result.clear();
    try {
        if (call.argv.empty()) {
            call.result = ListMountPoints();
            return 0;
        }
        const bool soft = HasOption(call.optv, L"sS");
        return DescribeFileSystem(call, soft);
    } catch (const std::bad_alloc&) {
        // Drops a result that was only partly built when memory ran out.
        call.result.clear();
        return kOutOfMemory;
    }
}

int CmdSysinfo(CShell&, SCommandCall& call)
{
    // The process id as eight hexadecimal digits: 4660 gives 00001234.
    call.result = FormatW(L"%8.8lX", static_cast<unsigned long>(::getpid()));
    call.result += L';' + HostName() + L';' + UserName() + L';' + SystemVersion();
    return 0;
}

std::wstring FormatLocalTime(std::time_t now)
{
    std::tm local {};
    ::localtime_r(&now, &local);
    // tm_year counts from 1900 and tm_mon from 0, so 124, 2, 5 reads 2024.03.05.
    return FormatW(L"%.04d.%.02d.%.02d  %.02d.%.02d.%.02d", local.tm_year + 1900, local.tm_mon + 1,
        local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
}

long MinutesSinceOrigin(std::time_t now)
{
    std::tm origin {};
    origin.tm_year = 70;
    origin.tm_mon = 0;
    origin.tm_mday = 3;
    // Lets the library decide whether daylight saving time applied at the origin.
    origin.tm_isdst = -1;
    const std::time_t start = std::mktime(&origin);
    // Floor rounds down before the origin too: 90 seconds after it give 1, 30 seconds before it
    // give -1.
    return static_cast<long>(std::floor(std::difftime(now, start) / 60.0));
}

int CmdTime(CShell& shell, SCommandCall& call)
{
    if (call.variant == 1)
        shell.SetTimerStamp(GetTickCount());
    const std::time_t now = std::time(nullptr);
    // The presence of an argument selects the minutes; its text is not read.
    call.result = call.argv.empty() ? FormatLocalTime(now) : FormatW(L"%ld", MinutesSinceOrigin(now));
    return 0;
}

int CmdTget(CShell& shell, SCommandCall& call)
{
    // Unsigned subtraction stays right when the tick count wraps once: from 4294967290 to 10 is 16
    // ms.
    const std::uint32_t elapsed = GetTickCount() - shell.GetTimerStamp();
    const std::uint32_t shown
        = HasOption(call.optv, L"mM") ? elapsed : static_cast<std::uint32_t>((elapsed + 500ull) / 1000);
    call.result = FormatW(L"%u", shown);
    return 0;
}

} // namespace qor
