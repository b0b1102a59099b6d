#include "app/FontConfigWarmUp.h"

#include <dlfcn.h>

#include <system_error>

namespace qor {

CFontConfigWarmUp::CFontConfigWarmUp()
{
    // Looked up rather than linked: the library is there as a dependency of Qt's, and a Qt
    // without it has nothing to read ahead.
    using Init = int (*)();
    const auto init = reinterpret_cast<Init>(dlsym(RTLD_DEFAULT, "FcInit"));
    if (!init)
        return;
    try {
        m_thread = std::make_unique<Thread>([init](Thread&) { return init(); }, false);
    } catch (const std::system_error&) {
        // No thread: the font database reads the configuration itself.
    }
}

void CFontConfigWarmUp::Wait()
{
    if (m_thread)
        m_thread->Join();
}

} // namespace qor
