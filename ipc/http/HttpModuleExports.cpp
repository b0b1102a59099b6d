// The HTTP module's one exported function (the module is built with hidden symbols).
#include "ipc/http/HttpModule.h"
#include "ipc/http/RestWorkers.h"
#include "ipc/http/UpdateRequests.h"

extern "C" __attribute__((visibility("default"))) const qor::SHttpModule* QorHttpModule()
{
    static const qor::SHttpModule module {
        qor::IsValidRestUrl,
        qor::RestGetThread,
        qor::RestPostThread,
        qor::StartRestGet,
        qor::StartRestPost,
        qor::CancelRestWorkers,
        qor::FetchUpdateReplies,
    };
    return &module;
}
