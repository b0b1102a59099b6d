/*
 * Keeps the cached image of a spectrum drawing behind the function lock.
 */
#include "zelgraph/functions/SpecFunction.h"

#include "zelgraph/data/SpecDataSet.h"

namespace qor {

CSpecFunction::CSpecFunction(std::wstring name, CSpecDataSet& dataSet, bool zoomable)
    : CFunction(std::move(name), zoomable)
    , m_dataSet(dataSet)
{
}

CSpecFunction::~CSpecFunction()
{
    // The worker must have ended before the image and the data set reference go out of use.
    WaitForWorker();
}

CDataSet* CSpecFunction::GetDataSet() const
{
    return &m_dataSet;
}

void CSpecFunction::Reset()
{
    std::lock_guard lock(GetFunctionLock());
    m_image.reset();
}

bool CSpecFunction::HasImage() const
{
    std::lock_guard lock(GetFunctionLock());
    return m_image != nullptr;
}

} // namespace qor
