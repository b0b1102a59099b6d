// The GRAPH keywords of markers, segments and meta segments: AddMarker in its four forms
// (a meta segment from a parameter table or from words, a marker, a segment), DelMarker and
// MarkerMap. Tables are copied under their lock and released before any request is sent.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "base/codes/ErrorCodes.h"
#include "base/drawing/FontDescription.h"
#include "base/text/ToolBarTexts.h"
#include "runtime/display/DisplayParsers.h"
#include "runtime/display/GraphCall.h"
#include "runtime/display/ShellGraph.h"
#include "runtime/display/settings/MetaSegmentInfo.h"
#include "runtime/items/ItemHost.h"
#include "runtime/items/ShellTable.h"

namespace qor::graphcmd {

namespace {

// The "given" bits of a meta segment record that travel in its copy mask. A record's upper
// edge y0 is its y maximum and its lower edge y1 its y minimum; each bound given carries the
// copy bit of the edge it sets.
constexpr std::uint32_t kGivenCaption = 0x2;
constexpr unsigned kStatisticBits = MS_STAT_MIN | MS_STAT_MAX | MS_STAT_MEAN | MS_STAT_MEDIAN
    | MS_STAT_LOWER_QUARTILE | MS_STAT_UPPER_QUARTILE;
// All eight panes.
constexpr unsigned kAllPanes = 0xFF;

// One entry of a parameter table: its "parameter", "number" and "string" cells.
struct SParameterRow {
    int entry = 0;
    std::wstring name;
    bool hasNumber = false;
    double number = 0;
    std::wstring text;
};

// The entries of an extended table with the fields "parameter", "number" and "string" (a
// missing field reads as an empty cell), copied under the table's lock.
std::vector<SParameterRow> ReadParameterRows(CShellTable& table)
{
    std::vector<SParameterRow> rows;
    CShellItemLock hold(table);
    const int name = table.FindField(L"parameter");
    const int number = table.FindField(L"number");
    const int text = table.FindField(L"string");
    for (int entry = -1; table.NextEntry(entry);) {
        SParameterRow row;
        row.entry = entry;
        if (name >= 0)
            table.GetText(entry, name, row.name);
        if (number >= 0)
            row.hasNumber = table.GetNumber(entry, number, row.number);
        if (text >= 0)
            table.GetText(entry, text, row.text);
        rows.push_back(std::move(row));
    }
    return rows;
}

// The pane-list options: C starts empty and adds, M adds, E starts from all panes and
// toggles, T toggles.
enum class PaneListMode { Clear, Merge, Exclusive, Toggle };

PaneListMode ReadPaneListMode(const SGraphCall& c)
{
    int index = -1;
    if (!FindOptionIndex(c.options, L"cCmMeEtT", &index))
        return PaneListMode::Merge;
    return std::array { PaneListMode::Clear, PaneListMode::Merge, PaneListMode::Exclusive,
        PaneListMode::Toggle }[static_cast<std::size_t>(index / 2)];
}

void StartPaneMask(PaneListMode mode, unsigned& mask)
{
    if (mode == PaneListMode::Clear)
        mask = 0;
    else if (mode == PaneListMode::Exclusive)
        mask = kAllPanes;
}

// Pane number 1 to 8 (others are ignored) into the mask by the mode.
void ApplyPaneNumber(PaneListMode mode, std::wstring_view word, unsigned& mask)
{
    int pane = 0;
    if (!ReadInteger(word, pane) || pane < 1 || pane > 8)
        return;
    const unsigned bit = 1u << (pane - 1);
    if (mode == PaneListMode::Clear || mode == PaneListMode::Merge)
        mask |= bit;
    else
        mask ^= bit;
}

// A new record: the meta-segment defaults of the settings (screen colours), a button in all
// panes, one pixel wide.
SMetaSegmentInfo FreshRecord(const SSPGraphSettings& e, const std::wstring& id, bool active)
{
    SMetaSegmentInfo r;
    r.id = id;
    r.font = e.paneFont;
    r.lineColor = e.extraColors[0];
    r.fillColor = e.extraColors[2];
    r.textColor = e.extraColors[4];
    r.mode = MS_MODE_BUTTON;
    r.lineWidth = 1;
    r.paneMask = ~0u;
    r.activated = active;
    r.invertWhenActive = true;
    return r;
}

// The record of that name: with option U the graph's stored one when there is one (S and D
// then set or clear its activation), else a fresh record active with S. Its "given" bits are
// cleared.
SMetaSegmentInfo StartRecord(const SGraphCall& c, const std::wstring& id)
{
    SMetaSegmentInfo r;
    r.id = id;
    int index = -1;
    if (c.Has(L"Uu") && c.proxy.GetMetaSegment(&r, index)) {
        if (c.Has(L"Ss"))
            r.activated = true;
        else if (c.Has(L"Dd"))
            r.activated = false;
    } else {
        r = FreshRecord(c.edit, id, c.Has(L"Ss"));
    }
    r.m_changeMask = 0;
    r.m_copyMask = 0;
    r.flags &= ~kStatisticBits;
    return r;
}

// Mode words; false for another word (nothing changes).
bool ApplyModeWord(std::wstring_view word, SMetaSegmentInfo& r)
{
    static constexpr const wchar_t* kWords[] = { L"Static", L"Button", L"MButton", L"MHButton", L"MVButton",
        L"Window", L"HWindow", L"Horizontal", L"VWindow", L"Vertical" };
    struct SModeOfWord {
        int mode;
        unsigned lock; // the lock bits set; with clear, the others are cleared
        bool clear;
    };
    static constexpr SModeOfWord kModes[] = { { MS_MODE_STATIC, 0, false }, { MS_MODE_BUTTON, 0, false },
        { MS_MODE_MOVABLE, 0, false }, { MS_MODE_MOVABLE, MS_LOCK_Y, false },
        { MS_MODE_MOVABLE, MS_LOCK_X, false }, { MS_MODE_RESIZABLE, 0, true },
        { MS_MODE_RESIZABLE, MS_LOCK_Y, true }, { MS_MODE_RESIZABLE, MS_LOCK_Y, true },
        { MS_MODE_RESIZABLE, MS_LOCK_X, true }, { MS_MODE_RESIZABLE, MS_LOCK_X, true } };
    const int index = FindWordIndex(word, kWords, 0);
    if (index < 0)
        return false;
    const SModeOfWord& m = kModes[index];
    r.mode = m.mode;
    if (m.clear)
        r.flags &= ~MS_LOCK_MASK;
    r.flags |= m.lock;
    return true;
}

// Style words (the word form knows the first three); false for another word.
bool ApplyStyleWord(std::wstring_view word, bool withWhiskers, SMetaSegmentInfo& r)
{
    static constexpr const wchar_t* kWords[] = { L"box", L"bar", L"none", L"boxandwhiskers" };
    static constexpr unsigned kStyles[] = { MS_STYLE_BOX, MS_STYLE_BAR, MS_STYLE_NONE, MS_STYLE_WHISKERS };
    const int index = FindWordIndex(word, kWords, 0);
    if (index < 0 || (index == 3 && !withWhiskers))
        return false;
    r.flags = (r.flags & ~MS_STYLE_MASK) | kStyles[index];
    return true;
}

// A word of list choosing bits within mask; another word changes nothing.
void ApplyBitsWord(std::wstring_view word, std::initializer_list<const wchar_t*> list,
    std::initializer_list<unsigned> bits, unsigned mask, unsigned& flags)
{
    const int index = FindWordIndex(word, list, 0);
    if (index >= 0)
        flags = (flags & ~mask) | bits.begin()[index];
}

void ApplyFillMode(std::wstring_view word, SMetaSegmentInfo& r)
{
    ApplyBitsWord(word, { L"Transparent", L"Filled" }, { 0u, MS_FILLED }, MS_FILLED, r.flags);
}

void ApplyHorizontalAlignment(std::wstring_view word, SMetaSegmentInfo& r)
{
    ApplyBitsWord(word, { L"Center", L"Left", L"Right" }, { 0u, MS_TEXT_LEFT, MS_TEXT_RIGHT },
        MS_TEXT_LEFT | MS_TEXT_RIGHT, r.flags);
}

void ApplyVerticalAlignment(std::wstring_view word, SMetaSegmentInfo& r)
{
    ApplyBitsWord(word, { L"Center", L"Top", L"Bottom" }, { 0u, MS_TEXT_TOP, MS_TEXT_BOTTOM },
        MS_TEXT_TOP | MS_TEXT_BOTTOM, r.flags);
}

// A fill colour, else a tool bar button of the chosen name list, else a picture file.
void ApplyFillColor(const SGraphCall& c, std::wstring_view word, SMetaSegmentInfo& r)
{
    COLORREF color = 0;
    int button = 0;
    if (ParseColorValue(word, color)) {
        r.fillColor = static_cast<int>(color);
        r.bitmapId = 0;
        r.pictureFile.clear();
    } else if (FindToolbarButton(word, !c.Has(L"Bb"), button)) {
        r.bitmapId = button;
        r.pictureFile.clear();
    } else {
        r.bitmapId = 0;
        r.pictureFile = std::wstring(word);
    }
}

// A value bound of the record with its "given" bit.
void SetBound(double value, double& field, std::uint32_t bit, SMetaSegmentInfo& r)
{
    field = value;
    r.m_copyMask |= bit;
}

// Bounds in order (left below right, top above bottom) and the record sent with the batch
// flag; 321 or 322 for bounds of no width.
int SendRecord(const SGraphCall& c, SMetaSegmentInfo& r)
{
    if (r.x0 == r.x1)
        return kBadLeftRight;
    if (r.y0 == r.y1)
        return kBadTopBottom;
    if (r.x0 > r.x1)
        std::swap(r.x0, r.x1);
    if (r.y0 < r.y1)
        std::swap(r.y0, r.y1);
    c.proxy.SetMetaSegment(&r, c.Has(L"Rr") ? 1 : 0);
    return 0;
}

// ---- form 1: a parameter table ------------------------------------------------------------

enum EParameter {
    P_ID,
    P_XMIN,
    P_XMAX,
    P_YMIN,
    P_YMAX,
    P_CAPTION,
    P_MODE,
    P_STYLE,
    P_LINEWIDTH,
    P_LINECOLOR,
    P_FILLMODE,
    P_FILLCOLOR,
    P_HALIGN,
    P_VALIGN,
    P_TEXTCOLOR,
    P_SPLITTERS,
    P_VALUEAXIS,
    P_MIN, // ... to P_MIN + 5: the six statistics
    P_UNIT = P_MIN + kMetaSegmentStatistics,
    P_INVERTSELECTED,
    P_MODIFYKEYS,
    P_FONT,
};

constexpr const wchar_t* kParameters[] = { L"id", L"xmin", L"xmax", L"ymin", L"ymax", L"caption", L"mode",
    L"style", L"linewidth", L"linecolor", L"fillmode", L"fillcolor", L"halign", L"valign", L"textcolor",
    L"splitters", L"valueaxis", L"min", L"max", L"mean", L"median", L"iqrmin", L"iqrmax", L"unit",
    L"invertSelected", L"modifyKeys", L"font" };

// One row into the record; false for a row that is refused.
bool ApplyParameterRow(const SGraphCall& c, const SParameterRow& row, PaneListMode panes, SMetaSegmentInfo& r)
{
    const int parameter = FindKeyword(row.name, kParameters, 0);
    const std::wstring& text = row.text;
    switch (parameter) {
    case P_ID:
        break;
    case P_XMIN:
    case P_XMAX:
    case P_YMIN:
    case P_YMAX: {
        double* const bounds[] = { &r.x0, &r.x1, &r.y1, &r.y0 };
        constexpr std::uint32_t kBits[] = { MS_COPY_X0, MS_COPY_X1, MS_COPY_Y1, MS_COPY_Y0 };
        if (row.hasNumber)
            SetBound(row.number, *bounds[parameter - P_XMIN], kBits[parameter - P_XMIN], r);
        break;
    }
    case P_CAPTION:
        r.caption = text;
        r.m_copyMask |= kGivenCaption;
        break;
    case P_MODE:
        ApplyModeWord(text, r);
        break;
    case P_STYLE:
        return ApplyStyleWord(text, true, r);
    case P_LINEWIDTH:
        r.lineWidth = row.hasNumber && std::isfinite(row.number) && std::abs(row.number) < 1e9
            ? static_cast<int>(row.number)
            : 1;
        break;
    case P_LINECOLOR:
        ReadColor(text, r.lineColor);
        break;
    case P_TEXTCOLOR:
        ReadColor(text, r.textColor);
        break;
    case P_FILLMODE:
        ApplyFillMode(text, r);
        break;
    case P_FILLCOLOR:
        ApplyFillColor(c, text, r);
        break;
    case P_HALIGN:
        ApplyHorizontalAlignment(text, r);
        break;
    case P_VALIGN:
        ApplyVerticalAlignment(text, r);
        break;
    case P_SPLITTERS:
        for (std::size_t at = 0; at < text.size();) {
            const std::size_t end = std::min(text.find_first_of(L" \t", at), text.size());
            if (end > at)
                ApplyPaneNumber(panes, std::wstring_view(text).substr(at, end - at), r.paneMask);
            at = end + 1;
        }
        break;
    case P_VALUEAXIS:
        ApplyBitsWord(text, { L"x", L"y" }, { 0u, MS_VALUE_AXIS_Y }, MS_VALUE_AXIS_Y, r.flags);
        break;
    case P_UNIT:
        r.unit = text;
        break;
    case P_INVERTSELECTED:
        if (const int value = FindWordIndex(text, { L"false", L"true" }, 0); value >= 0)
            r.invertWhenActive = value == 1;
        break;
    case P_MODIFYKEYS: {
        constexpr int kKeys[] = { MK_CONTROL_KEY, MK_SHIFT_KEY, MK_CONTROL_KEY | MK_SHIFT_KEY, 0 };
        if (const int keys = FindWordIndex(text, { L"Control", L"Shift", L"ControlShift", L"None" }, 0);
            keys >= 0)
            r.modifyKeys = kKeys[keys];
        break;
    }
    case P_FONT:
        ParseFont(text, r.font);
        break;
    default:
        if (parameter >= P_MIN && parameter < P_UNIT) {
            const int statistic = parameter - P_MIN;
            if (row.hasNumber) {
                r.statistics[static_cast<std::size_t>(statistic)] = row.number;
                r.flags |= StatisticBit(statistic);
            }
            break;
        }
        return false;
    }
    return true;
}

int MetaSegmentFromTable(const SGraphCall& c, CShellTable& table)
{
    const std::vector<SParameterRow> rows = ReadParameterRows(table);
    if (rows.empty() && c.Has(L"Rr")) {
        c.proxy.SetMetaSegment(nullptr, 0);
        return 0;
    }
    const auto id = std::find_if(
        rows.begin(), rows.end(), [](const SParameterRow& row) { return EqualNoCase(row.name, L"id"); });
    if (id == rows.end())
        return kMarkerTableNoId;
    SMetaSegmentInfo r = StartRecord(c, id->text);
    const PaneListMode panes = ReadPaneListMode(c);
    StartPaneMask(panes, r.paneMask);
    for (const SParameterRow& row : rows) {
        if (row.name.empty())
            continue;
        if (!ApplyParameterRow(c, row, panes, r))
            return kBadArgument1 + row.entry;
    }
    return SendRecord(c, r);
}

// ---- form 2: words ------------------------------------------------------------------------

int MetaSegmentFromWords(const SGraphCall& c)
{
    if (c.Count() < 1 || c.Arg(1).empty()) {
        if (!c.Has(L"Rr"))
            return kTooFewArguments;
        c.proxy.SetMetaSegment(nullptr, 0);
        return 0;
    }
    SMetaSegmentInfo r = StartRecord(c, std::wstring(c.Arg(1)));
    if (c.Given(2)) {
        r.caption = std::wstring(c.Arg(2));
        r.m_copyMask |= kGivenCaption;
    }
    // xmin, xmax, ymin, ymax.
    double* const bounds[] = { &r.x0, &r.x1, &r.y1, &r.y0 };
    constexpr std::uint32_t kBits[] = { MS_COPY_X0, MS_COPY_X1, MS_COPY_Y1, MS_COPY_Y0 };
    for (int k = 0; k < 4; ++k) {
        double value = 0;
        if (c.Given(3 + k) && ReadNumber(c.Arg(3 + k), value))
            SetBound(value, *bounds[k], kBits[k], r);
    }
    if (c.Given(7))
        ApplyModeWord(c.Arg(7), r);
    if (c.Given(8))
        ApplyStyleWord(c.Arg(8), false, r);
    int width = 0;
    if (c.Given(9) && ReadInteger(c.Arg(9), width) && width >= 0)
        r.lineWidth = width;
    ReadColor(c.Arg(10), r.lineColor);
    if (c.Given(11))
        ApplyFillMode(c.Arg(11), r);
    if (c.Given(12))
        ApplyFillColor(c, c.Arg(12), r);
    if (c.Given(13))
        ApplyHorizontalAlignment(c.Arg(13), r);
    if (c.Given(14))
        ApplyVerticalAlignment(c.Arg(14), r);
    ReadColor(c.Arg(15), r.textColor);
    const PaneListMode panes = ReadPaneListMode(c);
    StartPaneMask(panes, r.paneMask);
    for (int k = 16; k <= c.Count(); ++k)
        ApplyPaneNumber(panes, c.Arg(k), r.paneMask);
    return SendRecord(c, r);
}

// ---- forms 3 and 4: a marker, a segment ---------------------------------------------------------

int Marker(const SGraphCall& c)
{
    double first = 0;
    double second = 0;
    if (!ReadNumber(c.Arg(2), first))
        return kBadArgument4;
    if (!ReadNumber(c.Arg(3), second))
        return kBadArgument5;
    int flags = c.Has(L"Ll") ? 0 : c.Has(L"Rr") ? 1 : c.Has(L"Bb") ? 4 : 2;
    if (c.Has(L"Uu"))
        flags |= 0x8;
    else if (c.Has(L"Dd"))
        flags |= 0x10;
    else if (c.Has(L"Mm"))
        flags |= 0x20;
    c.proxy.AddMarker(std::wstring(c.Arg(1)), first, second, flags);
    return 0;
}

int Segment(const SGraphCall& c)
{
    double begin = 0;
    double end = 0;
    double value = 0;
    if (!ReadNumber(c.Arg(2), begin))
        return kBadArgument4;
    if (!ReadNumber(c.Arg(3), end) || begin > end)
        return kBadArgument5;
    if (!ReadNumber(c.Arg(4), value))
        return kBadArgument6;
    int flags = c.Has(L"Ll") ? 0 : c.Has(L"Rr") ? 2 : 1;
    if (!c.Has(L"Hh"))
        flags |= 0x8;
    if (!c.Has(L"Vv"))
        flags |= 0x4;
    if (c.Has(L"Nn"))
        flags |= 0x10;
    c.proxy.AddSegment(std::wstring(c.Arg(1)), begin, end, value, flags);
    return 0;
}

int AddMarkerForms(const SGraphCall& c)
{
    if (!c.Has(L"Xx")) {
        if (c.Count() == 1) {
            auto* table = FindItem<CShellTable>(c.host, c.Arg(1));
            if (table && table->IsExtended())
                return MetaSegmentFromTable(c, *table);
            return MetaSegmentFromWords(c);
        }
        if (c.Count() == 3)
            return Marker(c);
        if (c.Count() >= 4)
            return Segment(c);
        return kBadArgument4;
    }
    return MetaSegmentFromWords(c);
}

// ---- MarkerMap ----------------------------------------------------------------------------

// A value limited to [low, high]; NaN gives low.
int LimitToInt(double value, int low, int high)
{
    if (!(value >= low))
        return low;
    if (value >= high)
        return high;
    return static_cast<int>(value);
}

// Fields 0 to count - 1 of every entry (a cell that is no number reads 0), copied under the
// table's lock; false when the first numericFields fields are not numeric or the table has no
// entries.
bool ReadNumberRows(
    CShellTable& table, int numericFields, int count, std::vector<std::array<double, 4>>& rows)
{
    CShellItemLock hold(table);
    if (!table.AreNumericFields(0, numericFields) || table.GetNumEntries() < 1)
        return false;
    for (int entry = -1; table.NextEntry(entry);) {
        std::array<double, 4> row {};
        for (int f = 0; f < count; ++f) {
            double value = 0;
            if (table.GetNumber(entry, f, value))
                row[static_cast<std::size_t>(f)] = value;
        }
        rows.push_back(row);
    }
    return true;
}

int MarkerMapForms(const SGraphCall& c)
{
    if (c.Count() < 4)
        return kTooFewArguments;
    int start = 0;
    if (!ReadInteger(c.Arg(2), start) || start < 0)
        return kBadArgument4;
    std::vector<std::array<double, 4>> classes;
    std::vector<std::array<double, 4>> colors;
    std::vector<std::array<double, 4>> bounds;
    auto* classTable = FindItem<CShellTable>(c.host, c.Arg(3));
    if (!classTable || !ReadNumberRows(*classTable, 1, 1, classes))
        return kBadArgument5;
    auto* colorTable = FindItem<CShellTable>(c.host, c.Arg(4));
    if (!colorTable || !ReadNumberRows(*colorTable, 1, 3, colors))
        return kBadArgument6;
    const bool withBounds = c.Count() >= 5;
    if (withBounds) {
        auto* boundsTable = FindItem<CShellTable>(c.host, c.Arg(5));
        if (!boundsTable || !ReadNumberRows(*boundsTable, 3, 4, bounds) || bounds.size() != classes.size())
            return kBadArgument7;
    }
    const std::wstring prefix(c.Arg(1));
    const int lastColor = static_cast<int>(colors.size()) - 1;
    for (std::size_t i = 0; i < classes.size(); ++i) {
        SMetaSegmentInfo r;
        r.id = prefix + std::to_wstring(static_cast<long long>(start) + static_cast<long long>(i));
        int index = -1;
        if (!c.proxy.GetMetaSegment(&r, index)) {
            if (!withBounds)
                continue;
            r = FreshRecord(c.edit, r.id, c.Has(L"Ss"));
            r.mode = MS_MODE_STATIC;
            r.flags = MS_FILLED;
        }
        r.m_changeMask = 0;
        r.m_copyMask = 0;
        if (withBounds) {
            const auto& b = bounds[i];
            SetBound(b[0], r.x0, MS_COPY_X0, r);
            SetBound(b[1], r.x1, MS_COPY_X1, r);
            SetBound(b[2], r.y1, MS_COPY_Y1, r);
            SetBound(b[3], r.y0, MS_COPY_Y0, r);
        }
        const auto& rgb = colors[static_cast<std::size_t>(LimitToInt(classes[i][0], 0, lastColor))];
        r.lineColor = r.fillColor = LimitToInt(rgb[0], 0, 255) + 256 * LimitToInt(rgb[1], 0, 255)
            + 65536 * LimitToInt(rgb[2], 0, 255);
        if (r.x1 > r.x0 && r.y0 > r.y1)
            c.proxy.SetMetaSegment(&r, 0);
    }
    c.proxy.SetMetaSegment(nullptr, 0);
    return 0;
}

} // namespace

int AddMarker(const SGraphCall& c)
{
    return Soft(AddMarkerForms(c), c.Has(L"Ii"));
}

int DelMarker(const SGraphCall& c)
{
    if (c.Has(L"Xx"))
        c.proxy.DeleteMetaSegment(std::wstring(c.Arg(1)));
    else
        c.proxy.DeleteSegments();
    return 0;
}

int MarkerMap(const SGraphCall& c)
{
    return Soft(MarkerMapForms(c), c.Has(L"Ii"));
}

} // namespace qor::graphcmd
