// CFunction: the drawable curve or image of one data set in a graph pane, with its own x, y
// and z views. Expensive images are computed by a task on the process's small pool of
// workers (WorkerPool::Shared) while the pane shows a waiting text:
//
// - A screen draw that finds the image stale queues the task (StartCalculation) and returns
//   kFunctionIncomplete; so does a draw that finds the function lock held by a running task
//   (it never waits for it on the GUI thread). The pane paints again.
// - The display's busy counter is raised when the task is queued and lowered when it ends
//   (or is dropped), so the display's window outlives it. The task holds the function lock
//   for the whole calculation and computes into arrays only: the pane's repaint and
//   UWM_GRAPH_DATA_DRAWN are posted.
// - Setters on the GUI thread only try the function lock (ApplyOrDefer): while a task holds
//   it the change is kept and applied when the task lets the lock go, and the pane repaints.
// - No task is queued while the display is closing; a function's queued task is dropped when
//   the function goes, and a running one is waited for.
// - A picture drawn for output (an image file, a page, the clipboard) is drawn once every
//   function of it is ready (PrepareOutput: nothing queued or running, the lock free), which
//   the request that asked for it waits for without holding up the GUI thread (CPictureWait);
//   the output draw then computes what it needs at once.
//
// Lock order: graph-object lock → function lock → data-set lock → swap-file locks. The
// worker never takes the graph-object lock.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/WorkerPool.h"

#include "zelgraph/objects/GraphObject.h"
#include "zelgraph/objects/LockedCoordinate.h"

class QObject;

namespace qor {

class CDataSet;
class CSpecPalette;
struct SSPFunctionParams;

// Returned by a screen draw whose image is still being calculated.
inline constexpr int kFunctionIncomplete = 1;

// The waiting texts: while calculating, and the spectrogram's while it calculates again.
inline constexpr const wchar_t* kCalculatingText = L"... calculating graphics ...";
inline constexpr const wchar_t* kCalculatingStillText = L"... calculating graphics still ...";

class CFunction : public CGraphObject, public CLockedCoordinateObject {
public:
    CFunction(std::wstring name, bool zoomable);
    // Drops a queued calculation and waits for a running one.
    ~CFunction() override;

    // Equal to its data set's name; it never changes.
    const std::wstring& GetName() const { return m_name; }

    // The apply pass's setters of the function's type (colours, style, palette).
    virtual void ApplyParams(const SSPFunctionParams& params) = 0;
    // The palette of a function drawn with one (spectrograms), or null.
    virtual CSpecPalette* GetPalette() const { return nullptr; }
    // Takes the palette after its colours or range changed. Functions without a palette have
    // nothing to take.
    virtual void TakePalette(CSpecPalette& /*palette*/) { }
    // The data set it draws, or null.
    virtual CDataSet* GetDataSet() const { return nullptr; }

    // Computes the image, under the function lock (held by the caller: the worker, or a
    // draw that computes at once). The base only ends the calculation.
    virtual void Recalculate();

    // The GUI thread, before the function is drawn for output: true when its output draw
    // finds what it needs at once, with no calculation of it queued or running and its lock
    // free (no worker takes it then until the GUI thread queues another calculation). A
    // function whose output draw shows what its screen draw keeps first draws for the screen
    // into screen over rect (the pane's client rectangle), which queues what is missing.
    virtual bool PrepareOutput(CGdiDC& screen, const RECT& rect);

    // Under the graph-object lock: the drawing rectangle of the last draw.
    void SetRect(const RECT& rect);
    bool TakeRectChanged(bool clear);
    bool IsCalculating() const { return m_calculating.load(); }
    std::recursive_mutex& GetFunctionLock() const { return m_functionLock; }

protected:
    // The GUI thread, holding no function lock: marks a calculation pending and, unless the
    // display is closing, raises the display's busy counter and queues the calculation on
    // the shared workers. It never waits. Nothing when one is already pending.
    void StartCalculation();
    // Runs change under the function lock. On the GUI thread the lock is only tried: when it
    // is held (a calculation runs) the change is kept, in order with others, and applied by
    // whoever lets the lock go next or by the next draw; the pane then repaints. Elsewhere
    // it waits for the lock.
    void ApplyOrDefer(std::function<void()> change);
    // Under the function lock: applies the changes kept by ApplyOrDefer, oldest first; whether
    // there were any. Draws and getters call it once they hold the lock.
    bool ApplyDeferred() const;
    // The function lock, taken (waiting for it) with the kept changes applied.
    std::unique_lock<std::recursive_mutex> HoldFunction() const;
    // The end of every recalculation, under the function lock: nothing pending any more;
    // the pane repaints (unless invalidate is false) and, when the data set's source item
    // changed since the last report, the pane passes DATASETLOADED on. On the worker this
    // happens once the worker has let the function lock go, so that the repaint finds it free.
    void EndRecalculation(bool invalidate);
    // The waiting text centred across and hanging below the middle of the rectangle.
    static void WriteWaitingText(CGdiDC& dc, const RECT& rect, const wchar_t* text);
    // A calculation made at once (printing, real-time data) reports to the owner's pane.
    void SetReportWindow();
    // Drops the function's queued calculation and waits for a running one; every subclass
    // destructor calls it first, so that no calculation runs on a half-destroyed function.
    void WaitForWorker();

private:
    // The pane window of the owner, or null.
    QObject* OwnerWindow() const;
    // Nothing pending any more; the pane repaints (when invalidate) and hears of new data.
    void FinishCalculation(bool invalidate, QObject* window);

    const std::wstring m_name;
    mutable std::recursive_mutex m_functionLock;
    std::atomic<bool> m_calculating { false };
    // Changes of GUI-thread setters that found the function lock held. The small lock is
    // held only to add or take them (never while a change runs), and by the calculation
    // while it lets the function lock go, so that no change is left behind.
    mutable std::mutex m_deferredLock;
    mutable std::vector<std::function<void()>> m_deferred;
    WorkerPool::TaskGroup m_tasks;
    // The pane the running or last calculation reports to.
    QObject* m_window = nullptr;
    // Under the function lock: the worker thread running this function's calculation, and
    // the end it asked for, carried out once it has let the lock go (a paint before that
    // would find the lock held, draw the waiting text and never be asked again).
    std::thread::id m_worker;
    bool m_endPending = false;
    bool m_endInvalidate = false;
    RECT m_rect {};
    bool m_rectChanged = false;
};

// The first function of the list with that name (compared exactly, or ignoring case); null
// when none.
CFunction* FindFunctionByName(
    const std::vector<std::unique_ptr<CFunction>>& list, const std::wstring& name, bool caseSensitive);

} // namespace qor
