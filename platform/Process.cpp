#include "platform/Process.h"

#include "platform/Text.h"

#include <cerrno>
#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace qor {

namespace {

class FileActions {
public:
    FileActions() { m_ok = posix_spawn_file_actions_init(&m_actions) == 0; }
    ~FileActions()
    {
        if (m_ok)
            posix_spawn_file_actions_destroy(&m_actions);
    }
    FileActions(const FileActions&) = delete;
    FileActions& operator=(const FileActions&) = delete;
    bool Ok() const { return m_ok; }
    posix_spawn_file_actions_t* Get() { return &m_actions; }

private:
    posix_spawn_file_actions_t m_actions;
    bool m_ok;
};

class SpawnAttributes {
public:
    SpawnAttributes() { m_ok = posix_spawnattr_init(&m_attributes) == 0; }
    ~SpawnAttributes()
    {
        if (m_ok)
            posix_spawnattr_destroy(&m_attributes);
    }
    SpawnAttributes(const SpawnAttributes&) = delete;
    SpawnAttributes& operator=(const SpawnAttributes&) = delete;
    bool Ok() const { return m_ok; }
    posix_spawnattr_t* Get() { return &m_attributes; }

private:
    posix_spawnattr_t m_attributes;
    bool m_ok;
};

int ExitCodeOf(int status)
{
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return -1;
}

// Waits for the child; -1 when it cannot be waited for (someone else reaped it).
int WaitForChild(pid_t pid)
{
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    return ExitCodeOf(status);
}

} // namespace

SpawnResult SpawnProcess(const std::vector<std::wstring>& argv, bool wait, const std::wstring& workingFolder)
{
    SpawnResult result;
    if (argv.empty() || argv[0].empty()) {
        result.error = EINVAL;
        return result;
    }

    // An argument with a NUL character would be cut short silently; refuse it instead.
    std::vector<std::string> arguments;
    arguments.reserve(argv.size());
    for (const std::wstring& arg : argv) {
        if (arg.find(L'\0') != std::wstring::npos) {
            result.error = EINVAL;
            return result;
        }
        arguments.push_back(ToUtf8(arg));
    }
    std::vector<char*> pointers;
    pointers.reserve(arguments.size() + 1);
    for (std::string& arg : arguments)
        pointers.push_back(arg.data());
    pointers.push_back(nullptr);

    FileActions actions;
    SpawnAttributes attributes;
    if (!actions.Ok() || !attributes.Ok()) {
        result.error = ENOMEM;
        return result;
    }
    if (!workingFolder.empty()) {
        const int rc = posix_spawn_file_actions_addchdir_np(actions.Get(), ToUtf8(workingFolder).c_str());
        if (rc != 0) {
            result.error = rc;
            return result;
        }
    }
    // The child starts with no blocked signals and with SIGPIPE at its default, whatever our
    // threads block or ignore (a program reading a closed pipe must end as usual).
    sigset_t none;
    sigemptyset(&none);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigmask(attributes.Get(), &none);
    posix_spawnattr_setsigdefault(attributes.Get(), &defaults);
    posix_spawnattr_setflags(attributes.Get(), POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, pointers[0], actions.Get(), attributes.Get(), pointers.data(), environ);
    if (rc != 0) {
        result.error = rc;
        return result;
    }
    result.started = true;
    result.pid = pid;
    if (wait) {
        result.exitCode = WaitForChild(pid);
    } else {
        // Nobody waits for a program started without waiting; reap it when it ends so that
        // it does not stay behind as a zombie. Without a thread to spare it stays a zombie,
        // which is no reason to report a started program as failed.
        try {
            std::thread([pid] { WaitForChild(pid); }).detach();
        } catch (const std::system_error&) {
        }
    }
    return result;
}

std::wstring CommandInterpreter()
{
    return L"/bin/sh";
}

} // namespace qor
