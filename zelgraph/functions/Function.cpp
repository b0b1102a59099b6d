/*
 * Runs a function's calculation on a shared worker and keeps the GUI thread from waiting for it
 * when settings change. StartCalculation marks the calculation pending and queues a task that
 * holds the function lock through Recalculate, applies the changes that setters left meanwhile,
 * lets the lock go and only then reports to the pane. ApplyOrDefer and that task meet under the
 * small deferred lock, which decides whether a change runs at once or is kept. Posted window
 * messages carry the results back.
 */
#include "zelgraph/functions/Function.h"

#include <QCoreApplication>
#include <QObject>
#include <QThread>

#include <utility>

#include "base/text/TextUtils.h"
#include "zelgraph/data/DataSet.h"
#include "zelgraph/display/SPDisplayFrame.h"
#include "zelgraph/window/GOCursorWnd.h"
#include "zelgraph/window/WindowMessage.h"

namespace qor {

namespace {

bool IsGuiThread()
{
    // Without an application object the answer is false, so ApplyOrDefer then takes the path that
    // waits for the lock.
    const QCoreApplication* application = QCoreApplication::instance();
    return application && QThread::currentThread() == application->thread();
}

} // namespace

CFunction::CFunction(std::wstring name, bool zoomable)
    : CLockedCoordinateObject(zoomable, m_functionLock)
    , m_name(std::move(name))
    , m_tasks(WorkerPool::Shared())
{
}

CFunction::~CFunction()
{
    WaitForWorker();
}

void CFunction::WaitForWorker()
{
    m_tasks.Cancel();
}

void CFunction::Recalculate()
{
    EndRecalculation(false);
}

bool CFunction::PrepareOutput(CGdiDC& /*screen*/, const RECT& /*rect*/)
{
    if (m_calculating.load())
        return false;
    // The lock is released again on return, so the answer describes this moment only. The mutex is
    // recursive, so a caller that already holds it also gets true.
    const std::unique_lock function(m_functionLock, std::try_to_lock);
    return function.owns_lock();
}

void CFunction::SetRect(const RECT& rect)
{
    std::lock_guard lock(Lock());
    // The flag is only raised here, never lowered: a change followed by a draw with an equal
    // rectangle is still reported until TakeRectChanged clears it.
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
        // Set under the lock so that a second call returns above. It stays set when the display
        // turns out to be closing, which keeps later calls from trying again.
        m_calculating.store(true);
        m_window = OwnerWindow();
        display = GetDisplay();
    }
    // A closing display starts nothing; the function keeps its waiting text until it goes.
    if (IsDisplayClosing(display))
        return;
    // Raised before the draw returns, so that a display that begins to close right after it
    // waits for this calculation; lowered when the task ends or is dropped.
    auto busy = std::make_shared<CDisplayBusy>(display);
    const bool queued = m_tasks.Post([this, busy] {
        std::unique_lock function(m_functionLock);
        // EndRecalculation compares this id with its own thread to tell a call made inside the
        // task from a calculation made at once by a draw.
        m_worker = std::this_thread::get_id();
        Recalculate();
        bool changed = false;
        bool ended = false;
        bool invalidate = false;
        QObject* window = nullptr;
        for (;;) {
            std::vector<std::function<void()>> changes;
            {
                // Let go under the small lock: a setter either finds the function lock still
                // held and leaves its change here to be seen now, or finds it free.
                std::lock_guard deferred(m_deferredLock);
                if (m_deferred.empty()) {
                    m_worker = {};
                    // The end request and the window are copied to locals while the function lock
                    // is held, because after the unlock another thread may change the members.
                    ended = std::exchange(m_endPending, false);
                    invalidate = m_endInvalidate;
                    window = m_window;
                    function.unlock();
                    break;
                }
                changes.swap(m_deferred);
            }
            // The changes run with the function lock held but the small lock free, so a GUI-thread
            // setter can still add one; the next round of the loop picks it up.
            for (auto& change : changes)
                change();
            changed = true;
        }
        if (ended)
            FinishCalculation(invalidate || changed, window);
        else if (changed && window)
            PostWindowMessage(window, WM_PAINT, 0, 0);
    });
    // No worker to be had: the next paint tries again.
    if (!queued)
        m_calculating.store(false);
}

void CFunction::ApplyOrDefer(std::function<void()> change)
{
    if (!IsGuiThread()) {
        const auto function = HoldFunction();
        change();
        return;
    }
    std::unique_lock function(m_functionLock, std::defer_lock);
    {
        std::lock_guard deferred(m_deferredLock);
        // Trying the lock while holding the small lock cannot deadlock with the task, which takes
        // them in the opposite order, because try_lock never blocks.
        if (!function.try_lock()) {
            m_deferred.push_back(std::move(change));
        }
    }
    if (!function.owns_lock()) {
        // A running calculation repaints when it lets the lock go; another holder does not,
        // so the next paint applies the change.
        if (!m_calculating.load())
            if (QObject* window = OwnerWindow())
                PostWindowMessage(window, WM_PAINT, 0, 0);
        return;
    }
    // Older kept changes go first: with A and B waiting and C arriving now, the order is A, B, C,
    // so the latest setting wins.
    ApplyDeferred();
    change();
}

bool CFunction::ApplyDeferred() const
{
    bool applied = false;
    // Repeats until a pass finds the list empty, since changes may be added while the swapped-out
    // ones run.
    for (;;) {
        std::vector<std::function<void()>> changes;
        {
            std::lock_guard deferred(m_deferredLock);
            changes.swap(m_deferred);
        }
        if (changes.empty())
            return applied;
        for (auto& change : changes)
            change();
        applied = true;
    }
}

std::unique_lock<std::recursive_mutex> CFunction::HoldFunction() const
{
    std::unique_lock function(m_functionLock);
    ApplyDeferred();
    return function;
}

void CFunction::EndRecalculation(bool invalidate)
{
    // On the worker the end is only noted, and the task carries it out after unlocking. Elsewhere
    // it is carried out at once, while the caller may still hold the lock.
    if (m_worker == std::this_thread::get_id()) {
        m_endPending = true;
        m_endInvalidate = invalidate;
        return;
    }
    FinishCalculation(invalidate, m_window);
}

void CFunction::FinishCalculation(bool invalidate, QObject* window)
{
    // Cleared before any message is posted, so the repaint does not find the calculation still
    // marked as pending.
    m_calculating.store(false);
    if (!window)
        return;
    if (invalidate)
        PostWindowMessage(window, WM_PAINT, 0, 0);
    CDataSet* dataSet = GetDataSet();
    if (dataSet && dataSet->GetSourceItem() && dataSet->TakeSourceChanged(true))
        PostWindowMessage(window, MakeMessage(UWM_GRAPH_DATA_DRAWN, 0, 0, dataSet->GetName()));
}

void CFunction::WriteWaitingText(CGdiDC& dc, const RECT& rect, const wchar_t* text)
{
    const SIZE size = dc.GetTextExtent(text);
    // Centred by the text's own width: in a rectangle from 0 to 400, a text 100 wide starts at 200
    // - 50 = 150.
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
