/*
 * Holds the shared print setup and its mutex as function-local statics, each constructed on first
 * use.
 */
#include "base/drawing/PrintSetup.h"

namespace qor {

SPrintSetup* GetPrintSetup()
{
    static SPrintSetup setup;
    return &setup;
}

std::mutex& GetPrintSetupLock()
{
    static std::mutex lock;
    return lock;
}

SPrintSetup CopyPrintSetup()
{
    std::lock_guard lock(GetPrintSetupLock());
    return *GetPrintSetup();
}

} // namespace qor
