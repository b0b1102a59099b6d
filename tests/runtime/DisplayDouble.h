// Stand-ins for the display windows of the graph library, for the tests of the request
// proxies, the DISPLAY command and the DISPLAY and GRAPH kinds: a display whose requests are
// answered on a thread of its own (as the GUI thread answers them), graphs that record their
// requests, and a display service that starts such displays.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#include "runtime/display/DialogRequests.h"
#include "runtime/display/DisplayRequestTypes.h"
#include "runtime/display/DisplayService.h"
#include "runtime/display/DisplayServices.h"
#include "runtime/display/DisplaySettings.h"
#include "runtime/display/GraphRequestTypes.h"
#include "runtime/display/GraphWindow.h"
#include "runtime/display/GuiRequest.h"
#include "runtime/display/settings/GraphSettings.h"

namespace qor::test {

// One request as its handler saw it: its members numbered in the order the request lists them,
// and copies of what they point to.
struct SRequestRecord {
    unsigned message = 0;
    std::array<std::int64_t, 8> slots {};
    std::array<double, 8> doubles {};
    // ADD_POPUP: the item texts and the title (hasTitle false for a null title).
    std::vector<std::wstring> items;
    std::wstring title;
    bool hasTitle = false;
    // ADD_TOOLBAR: the record's fields and the command ids.
    int toolBarId = -1;
    int toolBarCount = -1;
    std::vector<int> commands;
    // Graph ADD_INPUTS: the input names.
    std::vector<std::wstring> names;
    // Dialog requests: the item record, the text of argument 3 (SET_DIALOG_ITEMS, the bitmap
    // file) or 2 (the context menu's name), the text of argument 4 (the bitmap's tool tip),
    // the font.
    std::optional<SDialogItemInfo> item;
    std::optional<std::wstring> text;
    std::optional<std::wstring> text2;
    std::optional<LogFont> font;
    std::thread::id thread;

    // DELETE_GRAPH, SET_ACTIVE_GRAPH: the graph; CONNECT_DIALOG_ITEM: the source.
    const void* pointer = nullptr;

    std::int64_t Arg(int n) const { return slots[static_cast<std::size_t>(n - 1)]; }
};

// The typed graph requests, each handed to f when the block carries it; false for none.
template <class... R> struct TRequestTypes {
    template <class F> static bool Visit(const SGuiRequest& block, F&& f)
    {
        const auto one = [&]<class T>(T* request) {
            if (request)
                f(*request);
            return request != nullptr;
        };
        return (one(block.Body<R>()) || ...);
    }
};
using GraphRequestTypes = TRequestTypes<SGraphGetSelection, SGraphSetSelection, SGraphDeleteSelections,
    SGraphActivateSelection, SGraphDeactivateSelection, SGraphListMetaSegments, SGraphAddInput,
    SGraphAddInputs, SGraphRemoveInput, SGraphRemoveInputAt, SGraphRemoveAllInputs, SGraphGetInputCount,
    SGraphFindInput, SGraphGetInput, SGraphAddOutput, SGraphRemoveOutput, SGraphRemoveOutputEntry,
    SGraphGetOutputCount, SGraphFindOutput, SGraphGetOutput, SGraphSetCreateOption, SGraphAddFunction,
    SGraphRemoveFunction, SGraphBeginSettings, SGraphEndSettings, SGraphSetPopupItems,
    SGraphSetPopupItemState, SGraphAddSegment, SGraphDeleteSegments, SGraphAddMarker, SGraphDeleteMarkers,
    SGraphSetMetaSegment, SGraphDeleteMetaSegment, SGraphDeleteMetaSegments, SGraphGetMetaSegment,
    SGraphSetTitle, SGraphSetCursorPosition, SGraphSetPlayCursor, SGraphHidePlayCursor, SGraphCopy,
    SGraphPrint, SGraphSaveImage, SGraphSuspendRedraw, SGraphResumeRedraw, SGraphSetNoCopyPrint>;

// A graph request's members in the record, numbered in the order the request lists them
// (texts and records: whether one was given, and its copy).
inline void RecordGraphRequest(SRequestRecord& r, const auto& request)
{
    using R = std::remove_cvref_t<decltype(request)>;
    auto& slots = r.slots;
    if constexpr (std::is_same_v<R, SGraphAddInputs>) {
        r.names.assign(request.names.begin(), request.names.end());
        slots[0] = static_cast<std::int64_t>(request.names.size());
    } else if constexpr (std::is_same_v<R, SGraphGetInput> || std::is_same_v<R, SGraphGetOutput>)
        slots[0] = request.number;
    else if constexpr (std::is_same_v<R, SGraphSetCreateOption>)
        slots[0] = request.value;
    else if constexpr (std::is_same_v<R, SGraphAddFunction>) {
        r.text = request.name;
        slots = { 1, request.type, request.firstInput, request.secondInput };
    } else if constexpr (std::is_same_v<R, SGraphEndSettings>)
        slots[0] = request.commit ? 1 : 0;
    else if constexpr (std::is_same_v<R, SGraphSetNoCopyPrint>)
        slots[0] = request.leaveOut ? 1 : 0;
    else if constexpr (std::is_same_v<R, SGraphSetPopupItems>) {
        if (request.items)
            r.items = *request.items;
        slots[0] = request.items ? 1 : 0;
    } else if constexpr (std::is_same_v<R, SGraphSetPopupItemState>)
        slots = { request.item, request.enable, request.check };
    else if constexpr (std::is_same_v<R, SGraphAddSegment> || std::is_same_v<R, SGraphAddMarker>)
        slots = { request.info ? 1 : 0, request.paneMask };
    else if constexpr (std::is_same_v<R, SGraphSetMetaSegment>)
        slots = { request.info ? 1 : 0, request.batch };
    else if constexpr (std::is_same_v<R, SGraphGetMetaSegment>)
        slots = { request.info ? 1 : 0, request.index };
    else if constexpr (std::is_same_v<R, SGraphSetCursorPosition>) {
        slots = { request.cursor, 0, 0, request.activation };
        r.doubles = { 0, request.x, request.y };
    } else if constexpr (std::is_same_v<R, SGraphSetPlayCursor>) {
        slots = { 0, 0, request.paneMask };
        r.doubles = { request.x, request.y };
    } else if constexpr (std::is_same_v<R, SGraphCopy>)
        slots[0] = request.colorMode;
    else if constexpr (std::is_same_v<R, SGraphPrint>)
        slots = { 0, request.colorMode };
    else if constexpr (std::is_same_v<R, SGraphSaveImage>) {
        r.text = request.fileName;
        slots = { 1, request.colorMode, request.imageOption };
    }
}

using DisplayRequestTypes = TRequestTypes<SDisplayCreateGraph, SDisplayDeleteGraph, SDisplayBeginLayout,
    SDisplayEndLayout, SDisplayBeginSettings, SDisplayEndSettings, SDisplaySetPlacement, SDisplayShow,
    SDisplaySetShowState, SDisplayCenter, SDisplayEnable, SDisplayGetActiveGraph, SDisplaySetActiveGraph,
    SDisplayCopy, SDisplayPrint, SDisplaySaveImage, SDisplayAddToolBar, SDisplayDeleteToolBar,
    SDisplayHideToolBar, SDisplayShowToolBar, SDisplaySetToolBarButton, SDisplayAddPopup,
    SDisplayDeletePopups, SDisplaySetPopupItem, SDisplaySetDialogState, SDisplaySetDialogFont,
    SDisplaySetDialogLayout, SDisplayAddDialogPopup, SDisplaySetDialogPopupItem, SDisplayDeleteDialogPopups,
    SDisplaySetDialogContextMenu, SDisplayCreateDialogItem, SDisplaySetDialogItems,
    SDisplaySetDialogItemBitmap, SDisplaySetDialogFocus, SDisplayGetDialogFocus, SDisplayConnectDialogItem,
    SDisplayStartListEdit, SDisplayEditCommand>;

// A display request's members in the record, numbered in the order the request lists them
// (texts and records: whether one was given, and its copy).
inline void RecordDisplayRequest(SRequestRecord& r, const auto& request)
{
    using R = std::remove_cvref_t<decltype(request)>;
    auto& slots = r.slots;
    if constexpr (std::is_same_v<R, SDisplayCreateGraph>)
        slots = { request.cell, request.place, request.flags };
    else if constexpr (std::is_same_v<R, SDisplayDeleteGraph> || std::is_same_v<R, SDisplaySetActiveGraph>) {
        // The tables of the tests name the graph by its address.
        r.pointer = request.graph;
        slots[0] = static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(request.graph));
    } else if constexpr (std::is_same_v<R, SDisplayEndLayout> || std::is_same_v<R, SDisplayEndSettings>)
        slots[0] = request.commit ? 1 : 0;
    else if constexpr (std::is_same_v<R, SDisplaySetPlacement>)
        slots
            = { request.placement.x, request.placement.y, request.placement.width, request.placement.height };
    else if constexpr (std::is_same_v<R, SDisplayShow>)
        slots = { request.command, request.enable, request.foreground };
    else if constexpr (std::is_same_v<R, SDisplaySetShowState>)
        slots[0] = request.command;
    else if constexpr (std::is_same_v<R, SDisplayCopy>)
        slots[0] = request.colorMode;
    else if constexpr (std::is_same_v<R, SDisplayPrint>)
        slots = { 0, request.colorMode };
    else if constexpr (std::is_same_v<R, SDisplaySaveImage>) {
        r.text = request.fileName;
        slots = { 1, request.colorMode, request.imageOption };
    } else if constexpr (std::is_same_v<R, SDisplayAddToolBar>) {
        r.toolBarId = request.id;
        r.title = request.title;
        r.toolBarCount = static_cast<int>(request.commands.size());
        r.commands.assign(request.commands.begin(), request.commands.end());
    } else if constexpr (
        std::is_same_v<R,
            SDisplayDeleteToolBar> || std::is_same_v<R, SDisplayHideToolBar> || std::is_same_v<R, SDisplayShowToolBar>)
        slots[0] = request.id;
    else if constexpr (std::is_same_v<R, SDisplaySetToolBarButton>)
        slots = { request.command, request.enable, request.check, request.checkStyle };
    else if constexpr (std::is_same_v<R, SDisplayAddPopup> || std::is_same_v<R, SDisplayAddDialogPopup>) {
        if (request.items)
            r.items = *request.items;
        const std::wstring* title = nullptr;
        if constexpr (std::is_same_v<R, SDisplayAddPopup>)
            title = request.title;
        else
            title = request.name;
        if (title) {
            r.title = *title;
            r.hasTitle = true;
        }
    } else if constexpr (std::is_same_v<R,
                             SDisplaySetPopupItem> || std::is_same_v<R, SDisplaySetDialogPopupItem>)
        slots = { request.item, request.enable, request.check };
    else if constexpr (std::is_same_v<R, SDisplaySetDialogState>)
        slots = { request.force, request.state };
    else if constexpr (std::is_same_v<R, SDisplaySetDialogFont>) {
        slots[0] = request.id;
        if (request.font)
            r.font = *request.font;
    } else if constexpr (std::is_same_v<R, SDisplaySetDialogLayout>)
        r.doubles = { request.left, request.top, request.right, request.bottom };
    else if constexpr (std::is_same_v<R, SDisplaySetDialogContextMenu>) {
        slots = { request.byName ? 1 : 0, request.index };
        if (request.byName && request.name)
            r.text = *request.name;
    } else if constexpr (std::is_same_v<R, SDisplayCreateDialogItem>) {
        if (request.info)
            r.item = *request.info;
    } else if constexpr (std::is_same_v<R, SDisplaySetDialogItems>) {
        slots = { request.items, request.state, request.text ? 1 : 0, request.direction,
            request.textColorFlag, request.textColor, request.backColorFlag, request.backColor };
        r.doubles = { 0, 0, 0, 0, request.top, request.left, request.width, request.height };
        if (request.text)
            r.text = *request.text;
    } else if constexpr (std::is_same_v<R, SDisplaySetDialogItemBitmap>) {
        slots = { request.id, request.byName ? 1 : 0, request.artwork };
        if (request.byName && request.file)
            r.text = *request.file;
        if (request.tip)
            r.text2 = *request.tip;
    } else if constexpr (std::is_same_v<R, SDisplaySetDialogFocus>)
        slots[0] = request.id;
    else if constexpr (std::is_same_v<R, SDisplayGetDialogFocus>)
        slots[0] = request.focus;
    else if constexpr (std::is_same_v<R, SDisplayConnectDialogItem>) {
        slots = { request.id, request.source ? 1 : 0, request.flag };
        r.pointer = request.source;
    } else if constexpr (std::is_same_v<R, SDisplayStartListEdit>)
        slots = { request.id, request.row, request.column, request.force };
    else if constexpr (std::is_same_v<R, SDisplayEditCommand>)
        slots = { request.id, request.command, request.argument };
}

// The record of a display request as its handler saw it.
inline SRequestRecord RecordRequest(unsigned message, const SGuiRequest& request)
{
    SRequestRecord record;
    record.message = message;
    record.thread = std::this_thread::get_id();
    DisplayRequestTypes::Visit(request, [&](const auto& typed) { RecordDisplayRequest(record, typed); });
    return record;
}

// A graph that records its requests and answers them at once: the settings edit with its one
// settings record, the inputs and outputs with none (null), every other request with 1.
class CGraphDouble final : public CGraphWindow {
public:
    CGraphDouble() { settings.SetDefaults(); }
    bool PostRequest(unsigned message, SGuiRequest& request) override
    {
        SRequestRecord record;
        record.message = message;
        record.thread = std::this_thread::get_id();
        GraphRequestTypes::Visit(request, [&](auto& typed) {
            RecordGraphRequest(record, typed);
            using Result = decltype(typed.result);
            if constexpr (std::is_same_v<Result, SSPGraphSettings*>)
                typed.result = &settings;
            else if constexpr (std::is_pointer_v<Result>)
                typed.result = nullptr;
            else
                typed.result = 1;
        });
        {
            std::lock_guard lock(m_lock);
            m_records.push_back(std::move(record));
        }
        request.m_event.Set();
        return true;
    }
    // Written by the commands' edits.
    SSPGraphSettings settings { true };
    std::vector<SRequestRecord> Records() const
    {
        std::lock_guard lock(m_lock);
        return m_records;
    }

private:
    mutable std::mutex m_lock;
    std::vector<SRequestRecord> m_records;
};

// A display whose requests wait in a queue for its own thread, which answers them as the
// display's handlers do for the records it keeps: the edit copies, placement, window state,
// the cells' graphs (made and deleted), the active graph and the title; every request is
// recorded. A display that is gone refuses posts.
class CDisplayDouble final : public CSPDisplay {
public:
    explicit CDisplayDouble(int cells = 0)
    {
        m_layout.m_nCells = cells;
        for (int i = 0; i < cells; ++i)
            m_layout.m_cells[static_cast<std::size_t>(i)].m_dEnd = (i + 1.0) / cells;
        m_snapshot.Update([&](SDisplaySnapshot& s) {
            s.hasWindow = true;
            s.windowState = WINDOWSTATE_HIDDEN;
            s.placement = { 0, 0, 640, 480 };
            s.layout = m_layout;
        });
        m_thread = std::thread([this] { Run(); });
    }
    ~CDisplayDouble() override
    {
        {
            std::lock_guard lock(m_lock);
            m_stop = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }

    int GetStyle() const override { return m_snapshot.Read().flags; }
    int GetGraphContainerCount() const override { return (m_snapshot.Read().flags & 0xF) == 1 ? 0 : 1; }
    CSPDialog* GetDialog() const override { return dialog; }
    void SetShell(CShell* shell) override
    {
        std::lock_guard lock(m_lock);
        m_shells.push_back(shell);
    }
    int GetWindowState() const override { return m_snapshot.Read().windowState; }
    bool RequestShow(int, bool) override { return false; }
    bool PostRequest(unsigned message, SGuiRequest& request) override
    {
        std::lock_guard lock(m_lock);
        if (gone)
            return false;
        m_queue.push_back({ message, &request });
        m_wake.notify_all();
        return true;
    }
    SDisplaySnapshot GetSnapshot() const override { return m_snapshot.Read(); }
    bool SetWindowTitle(std::wstring title) override
    {
        if (gone)
            return false;
        m_snapshot.Update([&](SDisplaySnapshot& s) { s.title = std::move(title); });
        return true;
    }

    // Changes the snapshot as the window would.
    template <class F> void Update(F&& change) { m_snapshot.Update(std::forward<F>(change)); }
    // Replaces the live layout; only while no request is on its way.
    void SetLayout(const SDisplayLayout& layout)
    {
        m_layout = layout;
        m_snapshot.Update([&](SDisplaySnapshot& s) { s.layout = layout; });
    }

    std::vector<SRequestRecord> Records() const
    {
        std::lock_guard lock(m_lock);
        return m_records;
    }
    std::vector<unsigned> Messages() const
    {
        std::vector<unsigned> messages;
        for (const SRequestRecord& r : Records())
            messages.push_back(r.message);
        return messages;
    }
    void ClearRecords()
    {
        std::lock_guard lock(m_lock);
        m_records.clear();
    }
    std::vector<CShell*> Shells() const
    {
        std::lock_guard lock(m_lock);
        return m_shells;
    }
    // The live records (the handler thread is idle between requests).
    const SDisplayLayout& Layout() const { return m_layout; }
    const SDisplaySettings& Settings() const { return m_settings; }
    bool HasLayoutEdit() const { return m_layoutEdit != nullptr; }
    const std::vector<std::unique_ptr<CGraphDouble>>& Graphs() const { return m_graphs; }

    std::atomic<bool> gone { false };
    // How long the handler takes before it answers.
    std::chrono::milliseconds delay { 0 };
    // The answer of SET_DIALOG_STATE.
    int dialogStateResult = 0;
    CSPDialog* dialog = nullptr;
    // The answers of GET_DIALOG_FOCUS and CONNECT_DIALOG_ITEM.
    int focusAnswer = -1;
    int connectResult = 0;
    // The answer of SAVE_IMAGE: non-zero when the file was written.
    int saveResult = 1;

private:
    struct SQueued {
        unsigned message;
        SGuiRequest* request;
    };

    void Run()
    {
        for (;;) {
            SQueued next {};
            {
                std::unique_lock lock(m_lock);
                m_wake.wait(lock, [&] { return m_stop || !m_queue.empty(); });
                if (m_queue.empty())
                    return;
                next = m_queue.front();
                m_queue.pop_front();
            }
            if (delay.count() > 0)
                std::this_thread::sleep_for(delay);
            SRequestRecord record = RecordRequest(next.message, *next.request);
            DisplayRequestTypes::Visit(*next.request, [&](auto& typed) { Handle(typed); });
            {
                std::lock_guard lock(m_lock);
                m_records.push_back(std::move(record));
            }
            m_snapshot.Update([&](SDisplaySnapshot& s) { s.layout = m_layout; });
            next.request->m_event.Set();
        }
    }

    // The display's answer to each request; the zero value to those it does not act on.
    template <class R> void Handle(R& r)
    {
        if constexpr (std::is_same_v<R, SDisplayBeginLayout>) {
            if (!m_layoutEdit)
                m_layoutEdit = std::make_unique<SDisplayLayout>(m_layout);
            r.result = m_layoutEdit.get();
        } else if constexpr (std::is_same_v<R, SDisplayEndLayout>) {
            if (m_layoutEdit && r.commit) {
                m_layout = *m_layoutEdit;
                m_layoutEdit.reset();
            }
        } else if constexpr (std::is_same_v<R, SDisplayBeginSettings>) {
            if (!m_settingsEdit)
                m_settingsEdit = std::make_unique<SDisplaySettings>(m_settings);
            r.result = m_settingsEdit.get();
        } else if constexpr (std::is_same_v<R, SDisplayEndSettings>) {
            if (m_settingsEdit && r.commit) {
                m_settings = *m_settingsEdit;
                m_settingsEdit.reset();
            }
        } else if constexpr (std::is_same_v<R, SDisplaySetPlacement>) {
            m_snapshot.Update([&](SDisplaySnapshot& s) { s.placement = r.placement; });
        } else if constexpr (std::is_same_v<R, SDisplayShow>) {
            const int state = WindowStateIndex(r.command != 0, r.enable != 0);
            m_snapshot.Update([&](SDisplaySnapshot& s) { s.windowState = state; });
        } else if constexpr (std::is_same_v<R, SDisplayCreateGraph>) {
            r.result = CreateGraph(r.cell, r.place);
        } else if constexpr (std::is_same_v<R, SDisplayDeleteGraph>) {
            DeleteGraph(r.graph);
        } else if constexpr (std::is_same_v<R, SDisplaySetActiveGraph>) {
            m_active = r.graph;
            m_snapshot.Update([&](SDisplaySnapshot& s) { s.activeGraph = m_active; });
        } else if constexpr (std::is_same_v<R, SDisplayGetActiveGraph>) {
            r.result = m_active;
        } else if constexpr (std::is_same_v<R, SDisplaySetDialogState>) {
            r.result = dialogStateResult;
            // The dialog requests that the double's dialog answers itself.
        } else if constexpr (std::is_same_v<R, SDisplayCreateDialogItem>) {
            r.result = dialog && dialog->CreateItem(*r.info) ? 0 : 1;
        } else if constexpr (std::is_same_v<R, SDisplaySetDialogItems>) {
            r.result = dialog ? ApplyDialogItems(*dialog, r) : 0;
        } else if constexpr (std::is_same_v<R, SDisplayGetDialogFocus>) {
            r.focus = focusAnswer;
        } else if constexpr (std::is_same_v<R, SDisplayConnectDialogItem>) {
            r.result = connectResult;
        } else if constexpr (std::is_same_v<R, SDisplaySaveImage>) {
            r.result = saveResult;
        }
    }

    CGraphWindow* CreateGraph(int cell, int place)
    {
        if (cell < 0 || cell >= m_layout.m_nCells)
            return nullptr;
        SLayoutCell& c = m_layout.m_cells[static_cast<std::size_t>(cell)];
        CGraphWindow** slot = c.m_nKind == LAYOUTCELL_PAIR ? (place == 0 ? &c.m_pLeft
                                      : place == 1                       ? &c.m_pRight
                                                                         : nullptr)
                                                           : (place == 0 ? &c.m_pGraph : nullptr);
        if (!slot)
            return nullptr;
        m_graphs.push_back(std::make_unique<CGraphDouble>());
        *slot = m_graphs.back().get();
        return *slot;
    }

    void DeleteGraph(CGraphWindow* graph)
    {
        for (SLayoutCell& c : m_layout.m_cells)
            for (CGraphWindow** slot : { &c.m_pGraph, &c.m_pLeft, &c.m_pRight })
                if (*slot == graph)
                    *slot = nullptr;
    }

    mutable std::mutex m_lock;
    std::condition_variable m_wake;
    std::deque<SQueued> m_queue;
    bool m_stop = false;
    std::vector<SRequestRecord> m_records;
    std::vector<CShell*> m_shells;
    CDisplaySnapshot m_snapshot;
    // Touched by the handler thread only while a request is handled.
    SDisplayLayout m_layout;
    std::unique_ptr<SDisplayLayout> m_layoutEdit;
    SDisplaySettings m_settings;
    std::unique_ptr<SDisplaySettings> m_settingsEdit;
    CGraphWindow* m_active = nullptr;
    std::vector<std::unique_ptr<CGraphDouble>> m_graphs;
    std::thread m_thread;
};

// A display service that starts display doubles with the layout of NEW and records what
// it is asked.
class CDisplayServiceDouble final : public CDisplayService {
public:
    CDisplayServiceDouble() { m_previous = CDisplayService::Install(this); }
    ~CDisplayServiceDouble() override { CDisplayService::Install(m_previous); }

    CSPDisplay* StartDisplay(const SDisplayStartParams& params, CShell* shell) override
    {
        if (refuse)
            return nullptr;
        started.push_back(params);
        displays.push_back(std::make_unique<CDisplayDouble>());
        CDisplayDouble* display = displays.back().get();
        display->Update([&](SDisplaySnapshot& s) { s.flags = params.flags; });
        display->SetWindowTitle(params.title);
        display->SetShell(shell);
        return display;
    }
    void EndDisplay(CSPDisplay* display) override { ended.push_back(display); }

    bool refuse = false;
    std::vector<SDisplayStartParams> started;
    std::vector<std::unique_ptr<CDisplayDouble>> displays;
    std::vector<CSPDisplay*> ended;

private:
    CDisplayService* m_previous = nullptr;
};

} // namespace qor::test
