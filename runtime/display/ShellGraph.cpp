#include "runtime/display/ShellGraph.h"

#include <cmath>
#include <vector>

#include "base/KeywordTables.h"
#include "base/SimpleEval.h"
#include "platform/WideFormat.h"
#include "runtime/display/DisplayServices.h"
#include "runtime/display/GraphWindow.h"
#include "runtime/display/settings/GraphSettings.h"
#include "runtime/display/settings/MetaSegmentInfo.h"
#include "runtime/display/settings/SegmentInfo.h"
#include "runtime/items/ShellTable.h"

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
    EndSettingsEdit(m_bCommit != 0);
}

bool CShellGraph::PostToTarget(unsigned message, SGuiRequest& request)
{
    return m_pWnd && m_pWnd->PostRequest(message, request);
}

std::intptr_t CShellGraph::SendText(unsigned message, const std::wstring& text)
{
    Request().Arg(1).SetPointer(const_cast<std::wstring*>(&text));
    return SendRequest(message);
}

// ---- selections ---------------------------------------------------------------------------

int CShellGraph::GetSelection(SSPSelectionSettings& settings)
{
    if (!IsAttached())
        return 0;
    Request().Arg(1).SetPointer(&settings);
    SendRequest(UWM_GRAPH_GET_SELECTION);
    return 1;
}

int CShellGraph::SetSelection(const SSPSelectionSettings& settings)
{
    if (!IsAttached())
        return 0;
    Request().Arg(1).SetPointer(const_cast<SSPSelectionSettings*>(&settings));
    SendRequest(UWM_GRAPH_SET_SELECTION);
    return 1;
}

int CShellGraph::DeleteSelections(const std::wstring& selector, const std::wstring& name)
{
    if (!IsAttached())
        return 0;
    Request().Arg(1).SetPointer(const_cast<std::wstring*>(&selector));
    Request().Arg(2).SetPointer(const_cast<std::wstring*>(&name));
    SendRequest(UWM_GRAPH_DELETE_SELECTIONS);
    return 1;
}

int CShellGraph::ActivateSelection(const std::wstring& name)
{
    if (!IsAttached())
        return 0;
    SendText(UWM_GRAPH_ACTIVATE_SELECTION, name);
    return 1;
}

int CShellGraph::DeactivateSelection(const std::wstring& name)
{
    if (!IsAttached())
        return 0;
    SendText(UWM_GRAPH_DEACTIVATE_SELECTION, name);
    return 1;
}

int CShellGraph::ListMetaSegments(CShellTable& table)
{
    if (!IsAttached())
        return 0;
    Request().Arg(1).SetPointer(&table);
    return SendRequest(UWM_GRAPH_LIST_META_SEGMENTS) != 0 ? 1 : 0;
}

// ---- inputs and outputs -------------------------------------------------------------------

int CShellGraph::AddInput(int index)
{
    if (!IsAttached() || index < GetYInputCount())
        return 0;
    return SendText(UWM_GRAPH_ADD_INPUT, FormatW(L"Y%d", index)) != 0 ? 1 : 0;
}

int CShellGraph::AddInputs(int count)
{
    if (!IsAttached() || count < 1)
        return 0;
    std::vector<std::wstring> names;
    names.reserve(static_cast<std::size_t>(count) + 1);
    names.emplace_back(L"X");
    for (int i = 0; i < count; ++i)
        names.push_back(FormatW(L"Y%d", i));
    Request().Arg(1).SetInt(count + 1);
    Request().Arg(2).SetPointer(names.data());
    return SendRequest(UWM_GRAPH_ADD_INPUTS) != 0 ? 1 : 0;
}

int CShellGraph::GetYInputCount()
{
    if (!IsAttached())
        return 0;
    const auto count = static_cast<int>(SendRequest(UWM_GRAPH_GET_INPUT_COUNT));
    return count > 0 ? count - 1 : 0;
}

CSPIn* CShellGraph::GetXInput()
{
    if (!IsAttached())
        return nullptr;
    Request().Arg(1).SetInt(1);
    return reinterpret_cast<CSPIn*>(SendRequest(UWM_GRAPH_GET_INPUT));
}

CSPIn* CShellGraph::GetYInput(int n)
{
    if (!IsAttached() || n < 0)
        return nullptr;
    Request().Arg(1).SetInt(static_cast<std::int64_t>(n) + 2);
    return reinterpret_cast<CSPIn*>(SendRequest(UWM_GRAPH_GET_INPUT));
}

CSPOut* CShellGraph::GetOutputByName(const std::wstring& name)
{
    if (!IsAttached() || name.empty())
        return nullptr;
    const auto position = static_cast<int>(SendText(UWM_GRAPH_FIND_OUTPUT, name));
    if (position <= 0)
        return nullptr;
    Request().Arg(1).SetInt(position);
    return reinterpret_cast<CSPOut*>(SendRequest(UWM_GRAPH_GET_OUTPUT));
}

int CShellGraph::SetCreateOption(int value)
{
    if (!IsAttached())
        return 0;
    Request().Arg(1).SetInt(value);
    return SendRequest(UWM_GRAPH_SET_CREATE_OPTION) != 0 ? 1 : 0;
}

// ---- functions and settings ---------------------------------------------------------------

int CShellGraph::AddFunction(int n, int type)
{
    if (!IsAttached())
        return 0;
    const std::wstring name = FormatW(L"Y%d", n);
    Request().Arg(1).SetPointer(const_cast<std::wstring*>(&name));
    Request().Arg(2).SetInt(type);
    Request().Arg(3).SetInt(TakesXInput(type) ? 1 : static_cast<std::int64_t>(n) + 2);
    Request().Arg(4).SetInt(TakesXInput(type) ? static_cast<std::int64_t>(n) + 2 : 0);
    return static_cast<int>(SendRequest(UWM_GRAPH_ADD_FUNCTION));
}

int CShellGraph::RemoveFunction(int n)
{
    if (!IsAttached())
        return 0;
    return static_cast<int>(SendText(UWM_GRAPH_REMOVE_FUNCTION, FormatW(L"Y%d", n)));
}

SSPGraphSettings* CShellGraph::BeginSettingsEdit()
{
    if (IsAttached() && !m_pSettingsEdit)
        m_pSettingsEdit = reinterpret_cast<SSPGraphSettings*>(SendRequest(UWM_GRAPH_BEGIN_SETTINGS));
    return m_pSettingsEdit;
}

int CShellGraph::EndSettingsEdit(bool commit)
{
    if (!IsAttached() || !m_pSettingsEdit)
        return 0;
    m_pSettingsEdit = nullptr;
    Request().Arg(1).SetInt(commit ? 1 : 0);
    SendRequest(UWM_GRAPH_END_SETTINGS);
    return 1;
}

SSPFunctionParams* CShellGraph::GetFunctionParams(int n)
{
    SSPGraphSettings* settings = BeginSettingsEdit();
    return settings ? settings->FindFunctionParams(FormatW(L"Y%d", n)) : nullptr;
}

// ---- context menu -------------------------------------------------------------------------

void CShellGraph::AddPopup(std::span<const tARGV_EX> words)
{
    if (IsAttached())
        AddPopupFromArgs(UWM_GRAPH_SET_POPUP_ITEMS, nullptr, words);
}

void CShellGraph::AddPopupFromTable(CShellTable& table)
{
    if (IsAttached())
        AddPopupFromTableRows(UWM_GRAPH_SET_POPUP_ITEMS, nullptr, table);
}

void CShellGraph::ClearPopup()
{
    if (!IsAttached())
        return;
    Request().Arg(1).SetPointer(nullptr);
    Request().Arg(2).SetPointer(nullptr);
    SendRequest(UWM_GRAPH_SET_POPUP_ITEMS);
}

void CShellGraph::SetPopupItems(std::span<const tARGV_EX> words, std::span<const tARGV_EX> options)
{
    if (IsAttached())
        SetPopupItemStates(UWM_GRAPH_SET_POPUP_ITEM_STATE, words, options);
}

// ---- segments, markers and meta segments --------------------------------------------------

int CShellGraph::AddSegment(const std::wstring& text, double begin, double end, double value, int flags)
{
    if (!IsAttached())
        return 0;
    const SSegmentInfo info { begin, end, value, text, flags };
    Request().Arg(1).SetPointer(const_cast<SSegmentInfo*>(&info));
    Request().Arg(2).SetInt(-1);
    return SendRequest(UWM_GRAPH_ADD_SEGMENT) != 0 ? 1 : 0;
}

int CShellGraph::DeleteSegments()
{
    if (!IsAttached())
        return 0;
    return SendRequest(UWM_GRAPH_DELETE_SEGMENTS) != 0 ? 1 : 0;
}

int CShellGraph::AddMarker(const std::wstring& text, double first, double second, int flags)
{
    if (!IsAttached())
        return 0;
    const SMarkerInfo info { first, second, text, flags };
    Request().Arg(1).SetPointer(const_cast<SMarkerInfo*>(&info));
    Request().Arg(2).SetInt(-1);
    return SendRequest(UWM_GRAPH_ADD_MARKER) != 0 ? 1 : 0;
}

int CShellGraph::SetMetaSegment(const SMetaSegmentInfo* info, int flag)
{
    if (!IsAttached())
        return 0;
    if (info) {
        const SMetaSegmentInfo copy(*info);
        Request().Arg(1).SetPointer(const_cast<SMetaSegmentInfo*>(&copy));
        Request().Arg(2).SetInt(flag & 0xFF);
        return SendRequest(UWM_GRAPH_SET_META_SEGMENT) != 0 ? 1 : 0;
    }
    Request().Arg(1).SetPointer(nullptr);
    Request().Arg(2).SetInt(1);
    return SendRequest(UWM_GRAPH_SET_META_SEGMENT) != 0 ? 1 : 0;
}

int CShellGraph::DeleteMetaSegment(const std::wstring& name)
{
    if (!IsAttached())
        return 0;
    if (name.empty())
        SendRequest(UWM_GRAPH_DELETE_META_SEGMENTS);
    else
        SendText(UWM_GRAPH_DELETE_META_SEGMENT, name);
    return 1;
}

int CShellGraph::GetMetaSegment(SMetaSegmentInfo* info, int& index)
{
    if (!IsAttached())
        return 0;
    Request().Arg(1).SetPointer(info);
    Request().Arg(2).SetInt(index);
    const std::intptr_t result = SendRequest(UWM_GRAPH_GET_META_SEGMENT);
    index = Request().Arg(2).Int();
    return result != 0 ? 1 : 0;
}

// ---- title, cursors, redraw ----------------------------------------------------------------

int CShellGraph::SetTitle(std::span<const tARGV_EX> words, bool send)
{
    SSPGraphSettings* settings = BeginSettingsEdit();
    if (!settings)
        return 0;
    const std::wstring first = words.empty() ? std::wstring() : words[0].text;
    settings->titleText = words.size() < 2 ? first : first + L'\n' + words[1].text;
    if (send)
        SendText(UWM_GRAPH_SET_TITLE, settings->titleText);
    return 1;
}

int CShellGraph::SetCursorPosition(int cursor, double x, double y, int activation)
{
    if (!IsAttached())
        return 0;
    Request().Arg(1).SetInt(cursor);
    Request().Arg(2).SetDouble(x);
    Request().Arg(3).SetDouble(y);
    Request().Arg(4).SetInt(activation);
    return SendRequest(UWM_GRAPH_SET_CURSOR_POSITION) != 0 ? 1 : 0;
}

int CShellGraph::SetPlayCursor(double x, double y)
{
    if (!IsAttached())
        return 0;
    Request().Arg(1).SetDouble(x);
    Request().Arg(2).SetDouble(y);
    Request().Arg(3).SetInt(-1);
    return SendRequest(UWM_GRAPH_SET_PLAY_CURSOR) != 0 ? 1 : 0;
}

int CShellGraph::HidePlayCursor()
{
    if (!IsAttached())
        return 0;
    return SendRequest(UWM_GRAPH_HIDE_PLAY_CURSOR) != 0 ? 1 : 0;
}

int CShellGraph::SuspendRedraw()
{
    if (!IsAttached())
        return 0;
    SendRequest(UWM_GRAPH_SUSPEND_REDRAW);
    return 1;
}

int CShellGraph::ResumeRedraw()
{
    if (!IsAttached())
        return 0;
    SendRequest(UWM_GRAPH_RESUME_REDRAW);
    return 1;
}

int CShellGraph::CopyPrintSave(std::span<const tARGV_EX> words, std::span<const tARGV_EX> options)
{
    return IsAttached() ? CShellDisplayItem::CopyPrintSave(UWM_GRAPH_COPY, words, options) : 0;
}

CItemObject* CShellGraph::GetTargetObject() const
{
    return m_pWnd;
}

int CShellGraph::GetActivePane(const CSPDisplay* display) const
{
    return m_pWnd && display ? display->GetSnapshot().ActivePaneOf(m_pWnd) : -1;
}

bool CShellGraph::SetNoCopyPrintItem(bool flag, bool& previous)
{
    Request().Arg(1).SetInt(flag ? 1 : 0);
    const std::intptr_t answer = SendRequest(UWM_GRAPH_SET_NO_COPY_PRINT);
    if (answer == 0)
        return false;
    previous = answer == 2;
    return true;
}

// ---- scale tables -------------------------------------------------------------------------

std::wstring FormatScaleLabel(double value)
{
    if (value == 0)
        return L"0";
    // As many decimals as the magnitude needs: none from 1 up, one more per decade below.
    const int decade = static_cast<int>(std::floor(std::log10(std::fabs(value))));
    const int decimals = decade <= 0 ? -decade : 0;
    return FormatW(FormatW(L"%s%d.%df", L"%", 0, decimals).c_str(), value);
}

void ReadScaleLabelTable(const CShellTable& table, SScaleLabelList* labels, SScaleTickList* majorTicks,
    SScaleTickList* minorTicks, SScaleTickList* majorGrid, SScaleTickList* minorGrid, double minimum,
    double maximum)
{
    std::vector<std::wstring> texts;
    std::vector<double> positions[ROW_KINDS];
    std::wstring kindText;
    for (int entry = -1; table.NextEntry(entry);) {
        double value = 0;
        if (!table.GetNumber(entry, 0, value) || !(value >= minimum && value <= maximum))
            continue;
        kindText.clear();
        table.GetText(entry, 1, kindText);
        const int kind = ScaleRowKindOf(kindText);
        if (kind < 0 || kind >= ROW_KINDS)
            continue;
        positions[kind].push_back(value);
        if (kind != ROW_LABEL)
            continue;
        std::wstring text;
        table.GetText(entry, 2, text);
        texts.push_back(text.empty() ? FormatScaleLabel(value) : text);
    }
    if (labels)
        labels->SetLabels(minimum, maximum, texts, positions[ROW_LABEL]);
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
    const SAxisSettings& range = settings->axes[static_cast<std::size_t>(axis)];
    const bool grids = axis < 2;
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
