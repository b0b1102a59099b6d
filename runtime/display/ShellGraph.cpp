/*
 * Runs operations on a graph window as blocking requests and fills axis labels and ticks from
 * tables. Inputs go by number: Y input n has the name Y followed by n and the position n + 2,
 * behind the X input at position 1, and functions are named after their Y input. Settings are
 * changed in a copy that BeginSettingsEdit fetches once and EndSettingsEdit gives back;
 * GetFunctionParams and SetTitle open that edit themselves when needed. The scale table functions
 * send no request and write straight into the settings they are given.
 */
#include "runtime/display/ShellGraph.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/number/SimpleEval.h"
#include "base/text/KeywordTables.h"
#include "platform/Memory.h"
#include "platform/WideFormat.h"
#include "runtime/display/DisplayServices.h"
#include "runtime/display/GraphRequestTypes.h"
#include "runtime/display/GraphWindow.h"
#include "runtime/display/settings/GraphSettings.h"
#include "runtime/display/settings/MetaSegmentInfo.h"
#include "runtime/display/settings/SegmentInfo.h"
#include "runtime/items/ShellTable.h"
#include "runtime/spu/SPIn.h"

namespace qor {

namespace {

// Function types fed by the X input as well as their own.
bool TakesXInput(int type)
{
    // A scatter cloud takes its x vectors from X and its y vectors from its Y input, as an x/y
    // curve does (the graph binds both).
    return type == kFunctionXY || type == kFunctionSpectrogram || type == kFunctionWaterfall
        || type == kFunctionScatter;
}

// Kinds of scale table rows.
enum ScaleRowKind { ROW_LABEL, ROW_MAJOR_TICK, ROW_MINOR_TICK, ROW_MAJOR_GRID, ROW_MINOR_GRID, ROW_KINDS };

// Gives the row kind for a word of the table, or -1 for an empty word or one that starts with an
// asterisk. The keyword table's answer is used as a ScaleRowKind unchanged, so the order of its
// keywords and of the enum must stay the same.
int ScaleRowKindOf(const std::wstring& text)
{
    if (text.empty() || text.front() == L'*')
        return -1;
    return GetKeywordTable(KeywordTableId::ScaleLabelColumns).FindOrIndex(text, 0, true);
}

} // namespace

CShellGraph::CShellGraph(CGraphWindow* graph)
    : m_pWnd(graph)
{
}

CShellGraph::~CShellGraph()
{
    // Ended here because the base destructor can no longer reach this class's PostToTarget. The
    // commit flag decides whether the changes are applied or dropped.
    EndSettingsEdit(m_bCommit != 0);
}

bool CShellGraph::PostToTarget(unsigned message, SGuiRequest& request)
{
    return m_pWnd && m_pWnd->PostRequest(message, request);
}

// ---- selections ---------------------------------------------------------------------------

int CShellGraph::GetSelection(SSPSelectionSettings& settings)
{
    if (!IsAttached())
        return 0;
    SGraphGetSelection request { &settings };
    Send(request);
    // 1 says just that the proxy has a window. The handler's own result is not looked at, nor is
    // it in the set, delete, activate and deactivate methods below.
    return 1;
}

int CShellGraph::SetSelection(const SSPSelectionSettings& settings)
{
    if (!IsAttached())
        return 0;
    SGraphSetSelection request { &settings };
    Send(request);
    return 1;
}

int CShellGraph::DeleteSelections(const std::wstring& selector, const std::wstring& name)
{
    if (!IsAttached())
        return 0;
    SGraphDeleteSelections request { selector, name };
    Send(request);
    return 1;
}

int CShellGraph::ActivateSelection(const std::wstring& name)
{
    if (!IsAttached())
        return 0;
    SGraphActivateSelection request { name };
    Send(request);
    return 1;
}

int CShellGraph::DeactivateSelection(const std::wstring& name)
{
    if (!IsAttached())
        return 0;
    SGraphDeactivateSelection request { name };
    Send(request);
    return 1;
}

int CShellGraph::ListMetaSegments(CShellTable& table)
{
    if (!IsAttached())
        return 0;
    SGraphListMetaSegments request { &table };
    return Send(request) != 0 ? 1 : 0;
}

// ---- inputs and outputs -------------------------------------------------------------------

int CShellGraph::AddInput(int index)
{
    // The Y inputs count from 0, so the count is the first free number. With Y0 to Y2 present the
    // count is 3: index 2 is refused and index 3 asks for Y3.
    if (!IsAttached() || index < GetYInputCount())
        return 0;
    SGraphAddInput request { FormatW(L"Y%d", index) };
    return Send(request) != 0 ? 1 : 0;
}

bool CShellGraph::InputsFitInMemory(int count)
{
    // What one input costs at most: its name three times (in the request's list, in the graph's
    // entry and in its index of names, each "Y" and up to ten digits on the heap), the index's
    // node links and bucket, the entry's port pointer and the port itself.
    constexpr std::uint64_t kNameBytes = sizeof(std::wstring) + 12 * sizeof(wchar_t);
    constexpr std::uint64_t kInputBytes
        = 3 * kNameBytes + 4 * sizeof(void*) + sizeof(std::unique_ptr<CSPIn>) + sizeof(CSPIn);
    // One is added for the X input. The count is widened to 64 bits before the addition so that
    // the largest int does not overflow, and negative counts are refused first because the cast
    // would turn them into huge ones.
    return count >= 0 && FitsInMemory(static_cast<std::uint64_t>(count) + 1, kInputBytes);
}

int CShellGraph::AddInputs(int count)
{
    // The memory test is repeated here for callers that did not make it themselves; it precedes
    // the list of names, which already takes memory for each input.
    if (!IsAttached() || count < 1 || !InputsFitInMemory(count))
        return 0;
    std::vector<std::wstring> names;
    names.reserve(static_cast<std::size_t>(count) + 1);
    // X must come first, as the position arithmetic of the other methods counts on it. A count of
    // 3 sends X, Y0, Y1, Y2 at positions 1 to 4.
    names.emplace_back(L"X");
    for (int i = 0; i < count; ++i)
        names.push_back(FormatW(L"Y%d", i));
    SGraphAddInputs request { names };
    return Send(request) != 0 ? 1 : 0;
}

int CShellGraph::GetYInputCount()
{
    if (!IsAttached())
        return 0;
    SGraphGetInputCount request;
    const int count = Send(request);
    // The handler's count includes the X input, so four inputs give 3. A graph without inputs
    // gives 0 and not -1.
    return count > 0 ? count - 1 : 0;
}

CSPIn* CShellGraph::GetXInput()
{
    if (!IsAttached())
        return nullptr;
    SGraphGetInput request { 1 };
    return Send(request);
}

CSPIn* CShellGraph::GetYInput(int n)
{
    if (!IsAttached() || n < 0)
        return nullptr;
    // Positions start at 1 and the first is X, so Y0 is at 2 and Y3 at 5.
    SGraphGetInput request { n + 2 };
    return Send(request);
}

CSPOut* CShellGraph::GetOutputByName(const std::wstring& name)
{
    if (!IsAttached() || name.empty())
        return nullptr;
    SGraphFindOutput find { name };
    // Takes two requests, the first to turn the name into a position and the second to fetch the
    // output there. A result of 0 means no such output, and it is also what Send leaves when the
    // window is gone.
    const int position = Send(find);
    if (position <= 0)
        return nullptr;
    SGraphGetOutput request { position };
    return Send(request);
}

int CShellGraph::SetCreateOption(int value)
{
    if (!IsAttached())
        return 0;
    SGraphSetCreateOption request { value };
    return Send(request) != 0 ? 1 : 0;
}

// ---- functions and settings ---------------------------------------------------------------

int CShellGraph::AddFunction(int n, int type)
{
    if (!IsAttached())
        return 0;
    // The last two values are input positions. For n = 3 a type that takes X gets 1 and 5, the X
    // input and then Y3; another type gets 5 and 0, where 0 stands for no second input.
    SGraphAddFunction request { FormatW(L"Y%d", n), type, TakesXInput(type) ? 1 : n + 2,
        TakesXInput(type) ? n + 2 : 0 };
    return Send(request);
}

int CShellGraph::RemoveFunction(int n)
{
    if (!IsAttached())
        return 0;
    // The name has to be built exactly as in AddFunction, since it is all that identifies the
    // function here.
    SGraphRemoveFunction request { FormatW(L"Y%d", n) };
    return Send(request);
}

SSPGraphSettings* CShellGraph::BeginSettingsEdit()
{
    // The kept pointer marks the edit as open, so repeated calls work on the same copy and earlier
    // changes are not lost.
    if (IsAttached() && !m_pSettingsEdit) {
        SGraphBeginSettings request;
        m_pSettingsEdit = Send(request);
    }
    return m_pSettingsEdit;
}

int CShellGraph::EndSettingsEdit(bool commit)
{
    if (!IsAttached() || !m_pSettingsEdit)
        return 0;
    // Forgotten before the request is sent, so the destructor does not end the same edit twice and
    // the next BeginSettingsEdit fetches a new copy.
    m_pSettingsEdit = nullptr;
    SGraphEndSettings request { commit };
    Send(request);
    return 1;
}

SSPFunctionParams* CShellGraph::GetFunctionParams(int n)
{
    // Opens the settings edit as a side effect and leaves it open; EndSettingsEdit or the
    // destructor has to close it.
    SSPGraphSettings* settings = BeginSettingsEdit();
    return settings ? settings->FindFunctionParams(FormatW(L"Y%d", n)) : nullptr;
}

// ---- context menu -------------------------------------------------------------------------

void CShellGraph::AddPopup(std::span<const tARGV_EX> words)
{
    if (!IsAttached())
        return;
    std::vector<std::wstring> items;
    items.reserve(words.size());
    for (const tARGV_EX& word : words)
        items.push_back(word.text);
    SGraphSetPopupItems request { &items };
    Send(request);
}

void CShellGraph::AddPopupFromTable(CShellTable& table)
{
    if (!IsAttached())
        return;
    // ReadPopupTable has released the table's lock when it returns, so the lock is not held while
    // the window's thread is waited for.
    const std::vector<std::wstring> items = ReadPopupTable(table);
    SGraphSetPopupItems request { &items };
    Send(request);
}

void CShellGraph::ClearPopup()
{
    if (!IsAttached())
        return;
    // The same request as for filling the menu, but sent without a list of items.
    SGraphSetPopupItems request;
    Send(request);
}

void CShellGraph::SetPopupItems(std::span<const tARGV_EX> words, std::span<const tARGV_EX> options)
{
    if (!IsAttached())
        return;
    // Words 3 and 5 with option D give two requests, for item 3 and item 5, both with enable 0 and
    // check -1.
    const SPopupItemStates states = ReadPopupItemStates(words, options);
    for (const int item : states.items) {
        SGraphSetPopupItemState request { item, states.enable, states.check };
        Send(request);
    }
}

// ---- segments, markers and meta segments --------------------------------------------------

int CShellGraph::AddSegment(const std::wstring& text, double begin, double end, double value, int flags)
{
    if (!IsAttached())
        return 0;
    // Lives on this stack and is merely lent to the handler through a pointer, which stays valid
    // because Send waits for the reply. The marker below is passed in the same way.
    const SSegmentInfo info { begin, end, value, text, flags };
    SGraphAddSegment request { &info, -1 };
    return Send(request) != 0 ? 1 : 0;
}

int CShellGraph::DeleteSegments()
{
    if (!IsAttached())
        return 0;
    SGraphDeleteSegments request;
    return Send(request) != 0 ? 1 : 0;
}

int CShellGraph::AddMarker(const std::wstring& text, double first, double second, int flags)
{
    if (!IsAttached())
        return 0;
    const SMarkerInfo info { first, second, text, flags };
    SGraphAddMarker request { &info, -1 };
    return Send(request) != 0 ? 1 : 0;
}

int CShellGraph::SetMetaSegment(const SMetaSegmentInfo* info, int flag)
{
    if (!IsAttached())
        return 0;
    // With info, a copy is sent and the flag is cut to its low byte, so 0x101 becomes 1. Without
    // info, the flag argument is ignored and 1 is sent with a null pointer.
    if (info) {
        const SMetaSegmentInfo copy(*info);
        SGraphSetMetaSegment request { &copy, flag & 0xFF };
        return Send(request) != 0 ? 1 : 0;
    }
    SGraphSetMetaSegment request { nullptr, 1 };
    return Send(request) != 0 ? 1 : 0;
}

int CShellGraph::DeleteMetaSegment(const std::wstring& name)
{
    if (!IsAttached())
        return 0;
    // An empty name selects a different request, one that carries no name. Either way the
    // handler's answer is not passed on.
    if (name.empty()) {
        SGraphDeleteMetaSegments request;
        Send(request);
    } else {
        SGraphDeleteMetaSegment request { name };
        Send(request);
    }
    return 1;
}

int CShellGraph::GetMetaSegment(SMetaSegmentInfo* info, int& index)
{
    if (!IsAttached())
        return 0;
    // The request is a named variable because the handler may change its index field, which is
    // read back after Send. The caller's index is overwritten even when the result is 0.
    SGraphGetMetaSegment request { info, index };
    const int result = Send(request);
    index = request.index;
    return result != 0 ? 1 : 0;
}

// ---- title, cursors, redraw ----------------------------------------------------------------

int CShellGraph::SetTitle(std::span<const tARGV_EX> words, bool send)
{
    SSPGraphSettings* settings = BeginSettingsEdit();
    if (!settings)
        return 0;
    const std::wstring first = words.empty() ? std::wstring() : words[0].text;
    // Up to two words make the title, one per line: A and B give A, a line break and B. Without
    // words the title becomes empty.
    settings->titleText = words.size() < 2 ? first : first + L'\n' + words[1].text;
    // The title is now in the settings copy, which takes effect when the edit is committed. With
    // send it also goes to the window at once.
    if (send) {
        SGraphSetTitle request { settings->titleText };
        Send(request);
    }
    return 1;
}

int CShellGraph::SetCursorPosition(int cursor, double x, double y, int activation)
{
    if (!IsAttached())
        return 0;
    SGraphSetCursorPosition request { cursor, x, y, activation };
    return Send(request) != 0 ? 1 : 0;
}

int CShellGraph::SetPlayCursor(double x, double y)
{
    if (!IsAttached())
        return 0;
    SGraphSetPlayCursor request { x, y, -1 };
    return Send(request) != 0 ? 1 : 0;
}

int CShellGraph::HidePlayCursor()
{
    if (!IsAttached())
        return 0;
    SGraphHidePlayCursor request;
    return Send(request) != 0 ? 1 : 0;
}

int CShellGraph::SuspendRedraw()
{
    if (!IsAttached())
        return 0;
    // The proxy does not remember the suspension and its destructor does not lift it, so the
    // caller has to see to ResumeRedraw itself.
    SGraphSuspendRedraw request;
    Send(request);
    return 1;
}

int CShellGraph::ResumeRedraw()
{
    if (!IsAttached())
        return 0;
    SGraphResumeRedraw request;
    Send(request);
    return 1;
}

int CShellGraph::CopyPrintSave(std::span<const tARGV_EX> words, std::span<const tARGV_EX> options)
{
    // Checked before the base method runs, because reading the options changes the shared print
    // setup and may open the print dialog even with no graph to print.
    if (!IsAttached())
        return 0;
    return CShellDisplayItem::CopyPrintSave<SGraphCopy, SGraphPrint, SGraphSaveImage>(words, options);
}

CItemObject* CShellGraph::GetTargetObject() const
{
    return m_pWnd;
}

int CShellGraph::GetActivePane(const CSPDisplay* display) const
{
    // Read from the display's snapshot without a request; -1 when the graph or the display is
    // missing.
    return m_pWnd && display ? display->GetSnapshot().ActivePaneOf(m_pWnd) : -1;
}

bool CShellGraph::SetNoCopyPrintItem(bool flag, bool& previous)
{
    SGraphSetNoCopyPrint request { flag };
    // No test for a window is needed: Send leaves the result at 0 when detached, and that returns
    // false with previous untouched. Otherwise 2 means the flag was set before, another value that
    // it was clear.
    const int answer = Send(request);
    if (answer == 0)
        return false;
    previous = answer == 2;
    return true;
}

// ---- scale tables -------------------------------------------------------------------------

std::wstring FormatScaleLabel(double value)
{
    // Zero must be handled first, since its logarithm is minus infinity and cannot be converted to
    // an int.
    if (value == 0)
        return L"0";
    // As many decimals as the magnitude needs: none from 1 up, one more per decade below.
    const int decade = static_cast<int>(std::floor(std::log10(std::fabs(value))));
    // 0.05 has the logarithm -1.3, which rounds down to -2 and gives two decimals; 250 gives 2 and
    // so no decimals.
    const int decimals = decade <= 0 ? -decade : 0;
    // The inner call builds the format itself, %0.2f for two decimals, and the outer one applies
    // it. The inner string is a temporary that lives until the outer call is done.
    return FormatW(FormatW(L"%s%d.%df", L"%", 0, decimals).c_str(), value);
}

// Collects the table's rows by kind and then hands each collection to its list in one go. Column 0
// holds the position, column 1 the kind and column 2 the label text. A null list is left out. The
// function takes no lock, so the caller has to hold the table for the whole call.
void ReadScaleLabelTable(const CShellTable& table, SScaleLabelList* labels, SScaleTickList* majorTicks,
    SScaleTickList* minorTicks, SScaleTickList* majorGrid, SScaleTickList* minorGrid, double minimum,
    double maximum)
{
    std::vector<std::wstring> texts;
    std::vector<double> positions[ROW_KINDS];
    std::wstring kindText;
    for (int entry = -1; table.NextEntry(entry);) {
        double value = 0;
        // Written as a negated inclusion so that a NaN is skipped too: it fails both comparisons.
        // Both ends of the range belong to it.
        if (!table.GetNumber(entry, 0, value) || !(value >= minimum && value <= maximum))
            continue;
        // Cleared so that a row whose kind cannot be read does not inherit the kind of the row
        // before; it stays empty and is skipped.
        kindText.clear();
        table.GetText(entry, 1, kindText);
        const int kind = ScaleRowKindOf(kindText);
        // Also keeps the index within the positions array, whatever the keyword table returned.
        if (kind < 0 || kind >= ROW_KINDS)
            continue;
        positions[kind].push_back(value);
        if (kind != ROW_LABEL)
            continue;
        std::wstring text;
        table.GetText(entry, 2, text);
        // Each label row adds one text and one position, so both lists stay the same length. A row
        // without text shows its value instead.
        texts.push_back(text.empty() ? FormatScaleLabel(value) : text);
    }
    if (labels)
        labels->SetLabels(minimum, maximum, texts, positions[ROW_LABEL]);
    // Indexed by ScaleRowKind, so the order must follow the enum; the first slot stands for the
    // labels handled above. Lists are set even when no row of their kind was found, with no values
    // then.
    SScaleTickList* const lists[] = { nullptr, majorTicks, minorTicks, majorGrid, minorGrid };
    for (int kind = ROW_MAJOR_TICK; kind < ROW_KINDS; ++kind)
        if (lists[kind])
            lists[kind]->SetValues(minimum, maximum, positions[kind]);
}

namespace {

bool SetScaleLabels(SSPGraphSettings* settings, CShellTable* table, int axis)
{
    if (!settings || !table)
        return false;
    // The range comes from the same settings copy, so a new axis range has to be stored there
    // before the table is read, or rows are filtered by the old one.
    const SAxisSettings& range = settings->axes[static_cast<std::size_t>(axis)];
    // Axes 0 and 1 have grid lists. For axis 2 null is passed instead, and grid rows in its table
    // have no effect.
    const bool grids = axis < 2;
    // Held until the function returns, so the table cannot change between the rows.
    CShellItemLock hold(*table);
    ReadScaleLabelTable(*table, &settings->labels[static_cast<std::size_t>(axis)],
        &settings->majorTicks[static_cast<std::size_t>(axis)],
        &settings->minorTicks[static_cast<std::size_t>(axis)],
        grids ? &settings->gridMajorTicks[static_cast<std::size_t>(axis)] : nullptr,
        grids ? &settings->gridMinorTicks[static_cast<std::size_t>(axis)] : nullptr, range.rangeMin,
        range.rangeMax);
    return true;
}

} // namespace

bool CShellGraph::SetXScaleLabels(SSPGraphSettings* settings, CShellTable* table)
{
    // The axis number, 0 for x, 1 for y and 2 for z, is all that differs between these three.
    // False means that the settings or the table were null.
    return SetScaleLabels(settings, table, 0);
}

bool CShellGraph::SetYScaleLabels(SSPGraphSettings* settings, CShellTable* table)
{
    return SetScaleLabels(settings, table, 1);
}

bool CShellGraph::SetZScaleLabels(SSPGraphSettings* settings, CShellTable* table)
{
    return SetScaleLabels(settings, table, 2);
}

} // namespace qor
