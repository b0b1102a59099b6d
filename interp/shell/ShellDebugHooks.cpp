/*
 * Keeps one debugger factory behind a mutex and builds a shell's debugger from it. Both statics
 * are made on first use, so installing a factory during static initialisation works too.
 */
#include "interp/shell/ShellDebugHooks.h"

#include <mutex>

namespace qor {

namespace {

std::mutex& FactoryMutex()
{
    static std::mutex mutex;
    return mutex;
}

ShellDebuggerFactory& Factory()
{
    static ShellDebuggerFactory factory;
    return factory;
}

} // namespace

void SetShellDebuggerFactory(ShellDebuggerFactory factory)
{
    const std::lock_guard hold(FactoryMutex());
    Factory() = std::move(factory);
}

std::unique_ptr<CShellDebugHooks> MakeShellDebugger(CShell& shell)
{
    ShellDebuggerFactory factory;
    {
        // Only the copy is made under the mutex; the factory runs after its release and may itself
        // install another.
        const std::lock_guard hold(FactoryMutex());
        factory = Factory();
    }
    return factory ? factory(shell) : nullptr;
}

} // namespace qor
