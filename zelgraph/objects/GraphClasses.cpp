#include "zelgraph/objects/GraphClasses.h"

#include <atomic>

namespace qor {

namespace {
std::atomic<CGraphClassFactory*> g_factory {nullptr};
}

CGraphClassFactory* CGraphClassFactory::Instance()
{
    return g_factory.load();
}

CGraphClassFactory* CGraphClassFactory::Install(CGraphClassFactory* factory)
{
    return g_factory.exchange(factory);
}

} // namespace qor
