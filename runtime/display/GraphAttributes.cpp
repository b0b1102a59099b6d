// The attributes and the description of a GRAPH item, read through the graph's proxy and its
// settings edit, and the graph's place in its display's layout.
#include <algorithm>

#include "base/number/SimpleEval.h"
#include "base/text/KeywordTables.h"
#include "platform/WideFormat.h"
#include "runtime/display/DisplayKind.h"
#include "runtime/display/DisplayServices.h"
#include "runtime/display/GraphTexts.h"
#include "runtime/display/GraphWindow.h"
#include "runtime/display/LayoutGraphs.h"
#include "runtime/display/ShellGraph.h"
#include "runtime/display/settings/GraphSettings.h"
#include "runtime/display/settings/MetaSegmentInfo.h"
#include "runtime/items/ItemHost.h"
#include "runtime/items/ShellItem.h"

namespace qor {

namespace {

// The attributes in the order of the GraphAttributes keyword table.
enum EGraphAttribute {
    ATTR_FUNCTIONS,
    ATTR_DISPLAY,
    ATTR_INDEX,
    ATTR_INPUTS,
    ATTR_SEGMENTS,
    ATTR_RANGE,
    ATTR_ORIENTATION,
    ATTR_VIEW,
    ATTR_MODE,
    ATTR_CURSORMODE,
    ATTR_CURSORLIMIT,
    ATTR_ACTIVESPLITTER,
    // This and the next word are actions: GetGraphAttribute calls the proxy for them and leaves
    // the caller's text as it was.
    ATTR_DISABLEREDRAW,
    ATTR_ENABLEREDRAW,
};

// Sub-words of SEGMENTS that change a meta segment.
constexpr const wchar_t* kSegmentChanges[] = { L"select", L"deselect", L"coordinates", nullptr };

// The x, y (and, with a third axis in use, z) limits of the ranges or the views.
std::wstring FormatLimits(const SSPGraphSettings& s, bool views)
{
    // Every axis after the first brings its own leading space, so x from 0 to 10 and y from -1 to
    // 1 give "0 10 -1 1".
    std::wstring text;
    const int axes = s.spectralFunction ? 3 : 2;
    for (int axis = 0; axis < axes; ++axis) {
        const SAxisSettings& a = s.axes[static_cast<std::size_t>(axis)];
        text += FormatW(axis == 0 ? L"%.20lg %.20lg" : L" %.20lg %.20lg", views ? a.viewMin : a.rangeMin,
            views ? a.viewMax : a.rangeMax);
    }
    return text;
}

// The comparison is exact on purpose of no tolerance: setting a range or resetting a view copies
// the very same doubles into both pairs, so an unzoomed axis compares equal.
bool ViewDiffers(const SAxisSettings& a)
{
    return a.viewMin != a.rangeMin || a.viewMax != a.rangeMax;
}

const wchar_t* CursorLimitName(int mode)
{
    switch (mode) {
    case 1:
        return L"range";
    case 2:
        return L"view";
    default:
        return L"none";
    }
}

// The meta segment a word names: its number in the graph's list, else its name.
bool FindSegment(CShellGraph& proxy, const std::wstring& word, SMetaSegmentInfo& info, int& index)
{
    // A word that evaluates to an integer is taken as a number only, so a segment named "3" can't
    // be reached by that name here. A negative number fails without asking the proxy.
    int number = 0;
    if (!word.empty() && EvaluateInteger(word, number)) {
        index = number;
        return number >= 0 && proxy.GetMetaSegment(&info, index);
    }
    info.id = word;
    // With -1 the lookup goes by info.id. The index is passed by reference, and FormatSegments
    // later prints what it holds.
    index = -1;
    return proxy.GetMetaSegment(&info, index);
}

// A pair of numbers in ascending order; false when either word is no number.
bool ReadAscending(const std::wstring& first, const std::wstring& second, double& low, double& high)
{
    // Both words are read before the order is looked at, so "7 3" gives low 3 and high 7, and
    // equal numbers pass. When only the second word is bad, low has already been overwritten, so a
    // caller must drop its values on false.
    if (first.empty() || second.empty() || !EvaluateDouble(first, low) || !EvaluateDouble(second, high))
        return false;
    if (low > high)
        std::swap(low, high);
    return true;
}

// The number of words picks the form: the attribute alone gives the segment count, a segment word
// describes that segment, and a further word changes it. A change, an unknown segment or a bad
// word leaves text untouched.
void FormatSegments(CShellGraph& proxy, std::span<const std::wstring> words, std::wstring& text)
{
    if (words.size() < 2) {
        int count = 0;
        // A null info asks for the count, which comes back through the second argument.
        proxy.GetMetaSegment(nullptr, count);
        text = DecimalW(count);
        return;
    }
    SMetaSegmentInfo info;
    int index = -1;
    if (!FindSegment(proxy, words[1], info, index))
        return;
    if (words.size() < 3) {
        text = FormatW(L"%d %s %d %d %.20lg %.20lg %.20lg %.20lg", index, info.id.c_str(),
            info.activated ? 1 : 0, info.modified ? 1 : 0, info.x0, info.x1, info.y0, info.y1);
        return;
    }
    // The cases are positions in kSegmentChanges, so the two must be kept in the same order.
    switch (FindKeyword(words[2], kSegmentChanges, 0)) {
    case 0:
        info.activated = true;
        break;
    case 1:
        info.activated = false;
        break;
    case 2:
        // The x pair is required, the y pair is read only when both its words are there; a single
        // y word is ignored. Since info is a local copy, a bad y pair also drops the x limits
        // already read.
        if (words.size() < 5 || !ReadAscending(words[3], words[4], info.x0, info.x1))
            return;
        if (words.size() >= 7 && !ReadAscending(words[5], words[6], info.y0, info.y1))
            return;
        break;
    default:
        return;
    }
    // The whole record goes back, so the fields that the sub-word didn't touch return with the
    // values FindSegment read.
    proxy.SetMetaSegment(&info, 0);
}

std::wstring DisplayName(CItemHost& host, const CSPDisplay* display)
{
    std::wstring name = display ? host.GetItemName(display) : std::wstring();
    return name.empty() ? std::wstring(L"*") : name;
}

int LayoutIndex(const CSPDisplay* display, const CGraphWindow* graph)
{
    // The layout belongs to a temporary snapshot that lives until the end of this expression, long
    // enough for the search. Without a display the index is -1.
    return display ? FindLayoutGraphIndex(display->GetSnapshot().layout, graph) : -1;
}

} // namespace

// The caller must pass at least one word, since words[0] is read unchecked. An unknown attribute,
// an item that is no graph or a bad argument leaves text as it came in.
void GetGraphAttribute(
    CItemHost& host, std::wstring& text, std::span<const std::wstring> words, const SIdNode& node)
{
    auto* graph = ItemCast<CGraphWindow>(&node);
    const int attribute
        = FindAttributeKeyword(words[0], GetKeywordTable(KeywordTableId::GraphAttributes), true);
    if (attribute < 0 || !graph)
        return;
    CShellGraph proxy(graph);
    // Only the attributes read from the settings open the graph's settings edit.
    const bool fromSettings = attribute == ATTR_RANGE || attribute == ATTR_VIEW
        || attribute == ATTR_ORIENTATION || attribute == ATTR_MODE || attribute == ATTR_CURSORMODE
        || attribute == ATTR_CURSORLIMIT;
    // A null here means either that the attribute needs no settings or that no edit could be
    // opened, so the cases below test s before they use it.
    const SSPGraphSettings* s = fromSettings ? proxy.BeginSettingsEdit() : nullptr;
    switch (attribute) {
    case ATTR_FUNCTIONS:
        text = FormatFunctionCount(proxy);
        break;
    case ATTR_DISPLAY:
        text = DisplayName(host, FindGraphDisplay(host, graph));
        break;
    case ATTR_INDEX:
        text = DecimalW(LayoutIndex(FindGraphDisplay(host, graph), graph));
        break;
    case ATTR_INPUTS: {
        int n = 0;
        if (words.size() < 2)
            text = DecimalW(proxy.GetYInputCount());
        else if (!words[1].empty() && EvaluateInteger(words[1], n))
            text = FormatFunctionType(proxy, n);
        break;
    }
    case ATTR_SEGMENTS:
        FormatSegments(proxy, words, text);
        break;
    case ATTR_RANGE:
    case ATTR_VIEW:
        if (s)
            text = FormatLimits(*s, attribute == ATTR_VIEW);
        break;
    case ATTR_ORIENTATION:
        if (s)
            text = FormatW(L"%d %d", s->orientation, s->mirroring);
        break;
    case ATTR_MODE:
        // The overview outranks a narrowed view. Only x and y are compared, so a graph narrowed on
        // the z axis alone still reads "range".
        if (s)
            text = s->overview                                       ? L"overview"
                : ViewDiffers(s->axes[0]) || ViewDiffers(s->axes[1]) ? L"view"
                                                                     : L"range";
        break;
    case ATTR_CURSORMODE:
        // The second cursor counts 2 on top of the first: cursor1Shown at 1 with the second cursor
        // shown reads 3.
        if (s)
            text = DecimalW(s->cursor1Shown + (s->cursor2Shown ? 2 : 0));
        break;
    case ATTR_CURSORLIMIT:
        if (s)
            text = CursorLimitName(s->cursorStyle);
        break;
    case ATTR_ACTIVESPLITTER:
        text = DecimalW(proxy.GetActivePane(FindGraphDisplay(host, graph)));
        break;
    case ATTR_DISABLEREDRAW:
        proxy.SuspendRedraw();
        break;
    case ATTR_ENABLEREDRAW:
        proxy.ResumeRedraw();
        break;
    default:
        break;
    }
}

void DescribeGraph(CItemHost& host, std::wstring& text, const SIdNode& node)
{
    auto* graph = ItemCast<CGraphWindow>(&node);
    CShellGraph proxy(graph);
    // The edit is opened only to be read; nothing is changed and no commit flag is set.
    const SSPGraphSettings* s = proxy.BeginSettingsEdit();
    const CSPDisplay* display = FindGraphDisplay(host, graph);
    int segments = 0;
    proxy.GetMetaSegment(nullptr, segments);
    // These zeros are what the text shows as limits when no edit could be opened.
    double x[2] = {}, y[2] = {};
    if (s) {
        const SAxisSettings& ax = s->axes[0];
        const SAxisSettings& ay = s->axes[1];
        // The limits printed are those in effect: with range 0 to 10 and view 2 to 5, an overview
        // gives x=0..10 and otherwise x=2..5.
        x[0] = s->overview ? ax.rangeMin : ax.viewMin;
        x[1] = s->overview ? ax.rangeMax : ax.viewMax;
        y[0] = s->overview ? ay.rangeMin : ay.viewMin;
        y[1] = s->overview ? ay.rangeMax : ay.viewMax;
    }
    // The strings behind the c_str() pointers are temporaries that live until this statement ends,
    // so the pointers hold for the whole FormatW call.
    text = FormatW(
        L"function=%s, display=%s, index=%d, inputs=%d, segments=%d, x=%.20lg..%.20lg, y=%.20lg..%.20lg",
        FormatFunctionType(proxy, 0).c_str(), DisplayName(host, display).c_str(), LayoutIndex(display, graph),
        proxy.GetYInputCount(), segments, x[0], x[1], y[0], y[1]);
}

} // namespace qor
