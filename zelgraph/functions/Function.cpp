#include "zelgraph/functions/Function.h"

#include <QObject>
#include <future>
#include <system_error>

#include "base/TextUtils.h"
#include "zelgraph/data/DataSet.h"
#include "zelgraph/display/SPDisplayFrame.h"
#include "zelgraph/window/GOCursorWnd.h"
#include "zelgraph/window/WindowMessage.h"

namespace qor {

CFunction::CFunction(std::wstring name, bool zoomable)
    : CLockedCoordinateObject(zoomable, m_functionLock)
    , m_name(std::move(name))
{
}

CFunction::~CFunction()
{
    WaitForWorker();
}

void CFunction::WaitForWorker()
{
    if (m_worker.joinable() && m_worker.get_id() != std::this_thread::get_id())
        m_worker.join();
}

void CFunction::Recalculate()
{
    EndRecalculation(false);
}

void CFunction::SetRect(const RECT& rect)
{
    std::lock_guard lock(Lock());
    if (rect.left != m_rect.left || rect.top != m_rect.top || rect.right != m_rect.right
        || rect.bottom != m_rect.bottom)
        m_rectChanged = true;
    m_rect = rect;
}

bool CFunction::TakeRectChanged(bool clear)
{
    std::lock_guard lock(Lock());
    const bool changed = m_rectChanged;
    if (clear)
        m_rectChanged = false;
    return changed;
}

QObject* CFunction::OwnerWindow() const
{
    return dynamic_cast<QObject*>(GetOwner());
}

void CFunction::SetReportWindow()
{
    m_window = OwnerWindow();
}

void CFunction::StartCalculation()
{
    CSPDisplay* display = nullptr;
    {
        std::lock_guard lock(m_functionLock);
        if (m_calculating.load())
            return;
        m_calculating.store(true);
        m_window = OwnerWindow();
        display = GetDisplay();
    }
    // A closing display starts nothing; the function keeps its waiting text until it goes.
    if (IsDisplayClosing(display))
        return;
    // The last worker has ended its calculation; its thread only has to finish.
    WaitForWorker();
    std::promise<void> started;
    std::future<void> ready = started.get_future();
    try {
        m_worker = std::thread([this, display, &started] {
            std::lock_guard hold(m_functionLock);
            // Raised before the starter goes on, so that a display that begins to close
            // right after the draw waits for this calculation.
            const CDisplayBusy busy(display);
            started.set_value();
            Recalculate();
        });
    } catch (const std::system_error&) {
        // No thread now: the next paint tries again.
        m_calculating.store(false);
        return;
    }
    ready.wait();
}

void CFunction::EndRecalculation(bool invalidate)
{
    m_calculating.store(false);
    if (!m_window)
        return;
    if (invalidate)
        PostWindowMessage(m_window, WM_PAINT, 0, 0);
    CDataSet* dataSet = GetDataSet();
    if (dataSet && dataSet->GetSourceItem() && dataSet->TakeSourceChanged(true))
        PostWindowMessage(m_window, MakeMessage(UWM_GRAPH_DATA_DRAWN, 0, 0, dataSet->GetName()));
}

void CFunction::WriteWaitingText(CGdiDC& dc, const RECT& rect, const wchar_t* text)
{
    const SIZE size = dc.GetTextExtent(text);
    const int x = rect.left + (rect.right - rect.left) / 2 - size.cx / 2;
    const int y = rect.top + (rect.bottom - rect.top) / 2;
    dc.SetTextColor(0);
    dc.TextOut(x, y, text);
}

CFunction* FindFunctionByName(
    const std::vector<std::unique_ptr<CFunction>>& list, const std::wstring& name, bool caseSensitive)
{
    for (const auto& function : list)
        if (caseSensitive ? function->GetName() == name : EqualNoCase(function->GetName(), name))
            return function.get();
    return nullptr;
}

} // namespace qor
