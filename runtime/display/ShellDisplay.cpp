/*
 * Turns calls on a display window into typed requests that the window's thread answers while the
 * caller waits. The methods that build their own requests first check that a window is attached,
 * then pass the request to Send of the base class, which returns the handler's result. The layout
 * and settings copies are fetched when an edit begins and their pointers kept, so later calls
 * share one copy until EndEdits gives both back, at the latest from the destructor. Placement is
 * read from the snapshot and the title is set by a direct call, both without a request.
 */
#include "runtime/display/ShellDisplay.h"

#include <new>
#include <vector>

#include "base/number/SimpleEval.h"
#include "platform/WideFormat.h"
#include "runtime/display/DisplayRequestTypes.h"
#include "runtime/display/GraphWindow.h"
#include "runtime/display/ShellGraph.h"

namespace qor {

namespace {

// The number a word gives, or fallback when it does not evaluate.
int IntegerOr(std::span<const tARGV_EX> words, std::size_t n, int fallback)
{
    int value = 0;
    // n counts from 1, so word 1 is words[0]. The range is tested before the element is read:
    // asking for word 4 of three gives the fallback.
    if (n < 1 || n > words.size() || words[n - 1].text.empty() || !EvaluateInteger(words[n - 1].text, value))
        return fallback;
    return value;
}

} // namespace

CShellDisplay::CShellDisplay(CSPDisplay* display)
    : m_pWnd(display)
{
}

CShellDisplay::~CShellDisplay()
{
    // The edits have to end here and not in the base destructor, where PostToTarget is pure
    // virtual again and no request could be sent.
    EndEdits(m_bCommit != 0);
}

bool CShellDisplay::PostToTarget(unsigned message, SGuiRequest& request)
{
    return m_pWnd && m_pWnd->PostRequest(message, request);
}

CItemObject* CShellDisplay::GetTargetObject() const
{
    return m_pWnd;
}

SDisplaySnapshot CShellDisplay::GetSnapshot() const
{
    return m_pWnd ? m_pWnd->GetSnapshot() : SDisplaySnapshot {};
}

CGraphWindow* CShellDisplay::CreateGraph(
    int inputCount, int createOption, int cell, int place, int creationFlags)
{
    // Inputs that memory cannot hold refuse the graph before its window is made.
    if (!IsAttached() || !CShellGraph::InputsFitInMemory(inputCount))
        return nullptr;
    CGraphWindow* graph = Send(SDisplayCreateGraph { cell, place, creationFlags });
    if (!graph)
        return nullptr;
    // A graph whose inputs could not be made (memory ran out for them) is taken away again,
    // so that a refused creation leaves the display as it was.
    bool inputsMade = false;
    try {
        // AddInputs answers 0 for a count below 1, so a count of 0 also ends in the deletion
        // below.
        inputsMade = CShellGraph(graph).AddInputs(inputCount) != 0;
    } catch (const std::bad_alloc&) {
        inputsMade = false;
    }
    if (!inputsMade) {
        DeleteGraph(graph);
        return nullptr;
    }
    CShellGraph(graph).SetCreateOption(createOption);
    return graph;
}

void CShellDisplay::DeleteGraph(CGraphWindow* graph)
{
    if (!IsAttached())
        return;
    Send(SDisplayDeleteGraph { graph });
}

SDisplayLayout* CShellDisplay::BeginLayoutEdit()
{
    // A pointer that is set marks an open edit, so a second call returns the same copy without a
    // request. A null answer leaves the mark clear and the next call asks again.
    if (IsAttached() && !m_pLayoutEdit)
        m_pLayoutEdit = Send(SDisplayBeginLayout {});
    return m_pLayoutEdit;
}

SDisplaySettings* CShellDisplay::BeginSettingsEdit()
{
    if (IsAttached() && !m_pSettingsEdit)
        m_pSettingsEdit = Send(SDisplayBeginSettings {});
    return m_pSettingsEdit;
}

SDisplayLayout* CShellDisplay::ChangeLayout()
{
    SDisplayLayout* layout = BeginLayoutEdit();
    // The destructor hands this one flag to EndEdits for both edits, so a settings edit still open
    // then is committed along with the layout.
    if (layout)
        m_bCommit = 1;
    return layout;
}

int CShellDisplay::EndEdits(bool commit)
{
    if (!IsAttached())
        return 0;
    if (m_pLayoutEdit) {
        // Cleared before the request goes out, so that a copy given back is no longer handed out
        // and a second EndEdits, such as the destructor's after an explicit call, sends nothing.
        m_pLayoutEdit = nullptr;
        Send(SDisplayEndLayout { commit });
    }
    if (m_pSettingsEdit) {
        m_pSettingsEdit = nullptr;
        Send(SDisplayEndSettings { commit });
    }
    return 1;
}

void CShellDisplay::SetPlacement(std::span<const tARGV_EX> words)
{
    if (!IsAttached() || words.empty())
        return;
    // Starts from the current placement because the request carries all four values, including
    // those the words leave alone.
    SDisplayPlacement placement = GetSnapshot().placement;
    placement.x = IntegerOr(words, 1, placement.x);
    placement.y = IntegerOr(words, 2, placement.y);
    // The fallback of -1 lies below the limit of 20, so one test covers a missing word and a size
    // that is too small. Words 10 20 300 5 set x, y and width 300 and keep the old height.
    const int width = IntegerOr(words, 3, -1);
    if (width >= 20)
        placement.width = width;
    const int height = IntegerOr(words, 4, -1);
    if (height >= 20)
        placement.height = height;
    AccessPlacement(placement, true);
}

void CShellDisplay::AccessPlacement(SDisplayPlacement& placement, bool set)
{
    if (!IsAttached())
        return;
    if (!set) {
        placement = GetSnapshot().placement;
        return;
    }
    Send(SDisplaySetPlacement { placement });
}

void CShellDisplay::Center()
{
    if (IsAttached())
        Send(SDisplayCenter {});
}

void CShellDisplay::Show(int windowState, int foreground)
{
    if (!IsAttached() || windowState < WINDOWSTATE_NOWINDOW || windowState > WINDOWSTATE_ENABLED)
        return;
    constexpr int kHide = 0;
    constexpr int kShow = 5;
    // The two flags are independent: state 1 hides the window but enables it, state 2 shows it
    // disabled.
    const bool shown = windowState >= WINDOWSTATE_VISIBLE;
    const bool enabled = windowState == WINDOWSTATE_HIDDEN || windowState == WINDOWSTATE_ENABLED;
    Send(SDisplayShow { shown ? kShow : kHide, enabled ? 1 : 0, foreground });
}

void CShellDisplay::SetShowState(int state)
{
    // MINIMIZED, RESTORED, MAXIMIZED, SHOW as show commands.
    static constexpr int kShowCommands[] = { 6, 9, 3, 5 };
    // The state is the index into the four commands above, so it must be checked first. State 0
    // sends 6 and state 3 sends 5.
    if (!IsAttached() || state < SHOWSTATE_MINIMIZED || state > SHOWSTATE_SHOW)
        return;
    Send(SDisplaySetShowState { kShowCommands[state] });
}

CGraphWindow* CShellDisplay::ActivateGraph(CGraphWindow* graph)
{
    if (!IsAttached())
        return nullptr;
    // Two requests in sequence: Send returns after the first was answered, so the query sees its
    // effect. A null graph changes nothing and just asks.
    if (graph)
        Send(SDisplaySetActiveGraph { graph });
    return Send(SDisplayGetActiveGraph {});
}

void CShellDisplay::AddToolBar(int id, const std::wstring& title, std::span<const int> commandIds)
{
    if (!IsAttached())
        return;
    Send(SDisplayAddToolBar { id, title, commandIds });
}

void CShellDisplay::DeleteToolBar(int id)
{
    if (!IsAttached())
        return;
    Send(SDisplayDeleteToolBar { id });
}

void CShellDisplay::ShowToolBar(int id, bool visible)
{
    if (!IsAttached())
        return;
    if (visible)
        Send(SDisplayShowToolBar { id });
    else
        Send(SDisplayHideToolBar { id });
}

void CShellDisplay::SetToolBarButton(int commandId, int enable, int check, int checkStyle)
{
    if (!IsAttached())
        return;
    Send(SDisplaySetToolBarButton { commandId, enable, check, checkStyle });
}

void CShellDisplay::AddPopup(const std::wstring& title, std::span<const tARGV_EX> words)
{
    if (!IsAttached())
        return;
    // The request holds pointers to this local list and to the title. That works because Send does
    // not return before the handler has answered.
    std::vector<std::wstring> items;
    items.reserve(words.size());
    for (const tARGV_EX& word : words)
        items.push_back(word.text);
    Send(SDisplayAddPopup { &items, &title });
}

void CShellDisplay::AddPopupFromTable(const std::wstring& title, CShellTable& table)
{
    if (!IsAttached())
        return;
    // The table is locked while it is read, not while the request waits.
    const std::vector<std::wstring> items = ReadPopupTable(table);
    Send(SDisplayAddPopup { &items, &title });
}

void CShellDisplay::DeletePopups()
{
    if (IsAttached())
        Send(SDisplayDeletePopups {});
}

void CShellDisplay::SetPopupItems(std::span<const tARGV_EX> words, std::span<const tARGV_EX> options)
{
    if (!IsAttached())
        return;
    // Without an enable or check option the item list comes back empty and the loop sends nothing.
    // Otherwise each item costs one request, with -1 for the state that was not given.
    const SPopupItemStates states = ReadPopupItemStates(words, options);
    for (const int item : states.items)
        Send(SDisplaySetPopupItem { item, states.enable, states.check });
}

int CShellDisplay::SetDialogState(int force, int state)
{
    if (!IsAttached())
        return 0;
    return Send(SDisplaySetDialogState { force, state });
}

int CShellDisplay::CopyPrintSave(std::span<const tARGV_EX> words, std::span<const tARGV_EX> options)
{
    return CShellDisplayItem::CopyPrintSave<SDisplayCopy, SDisplayPrint, SDisplaySaveImage>(words, options);
}

bool CShellDisplay::SetWindowTitle(const std::wstring& title)
{
    return IsAttached() && m_pWnd->SetWindowTitle(title);
}

} // namespace qor
