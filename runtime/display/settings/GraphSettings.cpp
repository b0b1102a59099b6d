/*
 * Implements defaults, copying, field-by-field assignment and comparison for the graph record and
 * its function records. SetDefaults, CopyFrom, Assign and IsEqual all walk one static field table,
 * so they agree on which fields exist. The function records and the zoomable flag lie outside that
 * table; CopyFrom, Assign and IsEqual treat them separately. Assign finds function records by
 * name, lets each take its values through its virtual Assign, and folds their change masks into
 * the graph's. A function record takes the base fields first, then its own fields if the other
 * record is of the same kind.
 */
#include "runtime/display/settings/GraphSettings.h"

#include <algorithm>
#include <variant>

#include "base/shell/IdList.h"

namespace qor {

// ---- the field table of the graph record ---------------------------------------------------

namespace {

// Describes one graph field of type T. The getter returns a mutable reference so that one function
// serves both reading and writing, which is why it needs a non-const record.
template <class T> struct Field {
    T& (*get)(SSPGraphSettings&);
    std::uint32_t code;
    T defaultValue;
};

using AnyField = std::variant<Field<int>, Field<double>, Field<bool>, Field<std::wstring>, Field<LogFont>,
    Field<LOGPEN>, Field<SScaleTickList>, Field<SScaleLabelList>, Field<SSPSelectionSettings>>;

// The lambda captures nothing, so it converts to the plain function pointer in Field; any index in
// member must therefore be a constant. Braces do not shield commas in a macro argument, so a value
// such as a LOGPEN with several members must be wrapped in parentheses.
#define QOR_FIELD(T, member, code, value)                                                                    \
    Field<T>                                                                                                 \
    {                                                                                                        \
        [](SSPGraphSettings& s) -> T& { return s.member; }, code, value                                      \
    }

// The axis group (range, ticks, inversion, view, number format) of axis a.
#define QOR_AXIS(a, lo, hi)                                                                                  \
    QOR_FIELD(double, axes[a].rangeMin, 0x810, lo), QOR_FIELD(double, axes[a].rangeMax, 0x810, hi),          \
        QOR_FIELD(double, axes[a].tickOrigin, 0x800, 0.0), QOR_FIELD(double, axes[a].tickStep, 0x800, 1.0),  \
        QOR_FIELD(bool, axes[a].inverted, 0x800, false), QOR_FIELD(double, axes[a].viewMin, 0x810, lo),      \
        QOR_FIELD(double, axes[a].viewMax, 0x810, hi),                                                       \
        QOR_FIELD(std::wstring, axes[a].numberFormat, 0x40, std::wstring())

// Every field of the graph record in assignment order, with its change code and default.
const std::vector<AnyField>& GraphFields()
{
    // The font and the empty string are declared before the table because its entries copy them as
    // defaults. All three are built once, on the first call.
    static const LogFont font = DefaultGraphFont();
    static const std::wstring none;
    // A member added to the record needs an entry here, or it is not defaulted, copied, assigned
    // or compared. Codes combine the kChange bits: 0x84 is scales (0x80) plus layout (0x4), and
    // 0x41000 is selection (0x40000) plus panes (0x1000). An entry with code 0 names no such bit.
    static const std::vector<AnyField> fields = {
        // Background and title.
        QOR_FIELD(int, frameBackground[0], 0x2010, 0x000000),
        QOR_FIELD(int, frameBackground[1], 0x2000, 0xFFFFFF),
        // Both screen backgrounds redraw the graph: nothing else repaints what they fill.
        QOR_FIELD(int, plotBackground[0], 0x1010, 0x000000),
        QOR_FIELD(int, plotBackground[1], 0x1000, 0xFFFFFF),
        QOR_FIELD(int, marginTopBottom, 0x4, 1),
        QOR_FIELD(int, marginLeftRight, 0x4, 1),
        QOR_FIELD(int, titleShown, 0x4, 0),
        QOR_FIELD(std::wstring, titleText, 0, none),
        QOR_FIELD(LogFont, titleFont, 0x4, font),
        QOR_FIELD(int, titleColor[0], 0, 0xFFFFFF),
        QOR_FIELD(int, titleColor[1], 0, 0x000000),
        QOR_FIELD(int, legendShown, 0x4, 0),
        QOR_FIELD(LogFont, legendFont, 0x4, font),
        QOR_FIELD(int, legendColor[0], 0, 0xFFFFFF),
        QOR_FIELD(int, legendColor[1], 0, 0x000000),
        // Axis titles and tick labels.
        QOR_FIELD(int, titlePositions[0], 0x4, 5),
        QOR_FIELD(int, titlePositions[1], 0x4, 10),
        QOR_FIELD(int, titlePositions[2], 0x4, 0),
        QOR_FIELD(std::wstring, titleTexts[0], 0, none),
        QOR_FIELD(std::wstring, titleTexts[1], 0, none),
        QOR_FIELD(std::wstring, titleTexts[2], 0, none),
        QOR_FIELD(LogFont, axisTitleFont, 0x4, font),
        QOR_FIELD(int, axisTitleColor[0], 0, 0xFFFFFF),
        QOR_FIELD(int, axisTitleColor[1], 0, 0x000000),
        QOR_FIELD(int, labelPositions[0], 0x44, 5),
        QOR_FIELD(int, labelPositions[1], 0x44, 10),
        QOR_FIELD(int, labelPositions[2], 0x44, 0),
        QOR_FIELD(int, unitShown[0], 0x1040, 1),
        QOR_FIELD(int, unitShown[1], 0x1040, 1),
        QOR_FIELD(int, unitShown[2], 0x1040, 0),
        QOR_FIELD(std::wstring, units[0], 0x1040, none),
        QOR_FIELD(std::wstring, units[1], 0x1040, none),
        QOR_FIELD(std::wstring, units[2], 0x1040, none),
        QOR_FIELD(LogFont, labelFont, 0x44, font),
        QOR_FIELD(int, labelColor[0], 0x44, 0xFFFFFF),
        QOR_FIELD(int, labelColor[1], 0x40, 0x000000),
        QOR_FIELD(bool, paneOption, 0x1040, false),
        // Scales.
        QOR_FIELD(int, scalePositions[0], 0x84, 5),
        QOR_FIELD(int, scalePositions[1], 0x84, 10),
        QOR_FIELD(int, scalePositions[2], 0x10084, 0),
        QOR_FIELD(int, minorDivisions[0], 0x80, 5),
        QOR_FIELD(int, minorDivisions[1], 0x80, 5),
        QOR_FIELD(int, minorDivisions[2], 0x80, 5),
        QOR_FIELD(int, majorTickLength, 0x84, 7),
        QOR_FIELD(int, minorTickLength, 0x84, 3),
        QOR_FIELD(LOGPEN, scalePen, 0x80, (LOGPEN { PS_SOLID, { 1, 0 }, 0xFFFFFF })),
        QOR_FIELD(int, scalePrintColor, 0x80, 0x000000),
        QOR_FIELD(SScaleLabelList, labels[0], 0x40, SScaleLabelList {}),
        QOR_FIELD(SScaleLabelList, labels[1], 0x40, SScaleLabelList {}),
        QOR_FIELD(SScaleLabelList, labels[2], 0x40, SScaleLabelList {}),
        QOR_FIELD(SScaleTickList, majorTicks[0], 0x80, SScaleTickList {}),
        QOR_FIELD(SScaleTickList, minorTicks[0], 0x80, SScaleTickList {}),
        QOR_FIELD(SScaleTickList, majorTicks[1], 0x80, SScaleTickList {}),
        QOR_FIELD(SScaleTickList, minorTicks[1], 0x80, SScaleTickList {}),
        QOR_FIELD(SScaleTickList, majorTicks[2], 0x80, SScaleTickList {}),
        QOR_FIELD(SScaleTickList, minorTicks[2], 0x80, SScaleTickList {}),
        // Grids, depth, segments, markers.
        QOR_FIELD(int, labelWidthGroup, 0x4, -1),
        QOR_FIELD(int, gridMask, 0x100, 15),
        QOR_FIELD(LOGPEN, gridPen, 0x100, (LOGPEN { PS_DOT, { 1, 0 }, 0x7F7F7F })),
        QOR_FIELD(int, gridPrintColor, 0x100, 0x000000),
        QOR_FIELD(SScaleTickList, gridMajorTicks[0], 0x100, SScaleTickList {}),
        QOR_FIELD(SScaleTickList, gridMinorTicks[0], 0x100, SScaleTickList {}),
        QOR_FIELD(SScaleTickList, gridMajorTicks[1], 0x100, SScaleTickList {}),
        QOR_FIELD(SScaleTickList, gridMinorTicks[1], 0x100, SScaleTickList {}),
        QOR_FIELD(double, depthStepX, 0xC4, 0.5),
        QOR_FIELD(double, depthStepY, 0xC4, 0.5),
        QOR_FIELD(int, segmentsShown, 0x200, 1),
        QOR_FIELD(int, segmentOption, 0x200, 1),
        QOR_FIELD(LogFont, segmentFont, 0x200, font),
        QOR_FIELD(int, segmentColor[0], 0x200, 0x0000FF),
        QOR_FIELD(int, segmentColor[1], 0x200, 0x000000),
        QOR_FIELD(int, markersShown, 0x400, 1),
        QOR_FIELD(LogFont, markerFont, 0x400, font),
        QOR_FIELD(int, markerColor[0], 0x400, 0x0000FF),
        QOR_FIELD(int, markerColor[1], 0x400, 0x000000),
        QOR_FIELD(LogFont, paneFont, 0x1000, font),
        QOR_FIELD(int, extraColors[0], 0, 0x0000FF),
        QOR_FIELD(int, extraColors[1], 0, 0x000000),
        QOR_FIELD(int, extraColors[2], 0, 0x000000),
        QOR_FIELD(int, extraColors[3], 0, 0xFFFFFF),
        QOR_FIELD(int, extraColors[4], 0, 0x0000FF),
        QOR_FIELD(int, extraColors[5], 0, 0x000000),
        QOR_FIELD(SSPSelectionSettings, selection, 0x41000, SSPSelectionSettings {}),
        // Coordinates.
        QOR_AXIS(0, 0.0, 20.0),
        QOR_AXIS(1, -1.0, 1.0),
        QOR_FIELD(bool, spectralFunction, 0x800, false),
        QOR_AXIS(2, 0.0, 10.0),
        // Remaining fields (the overview's default depends on the zoomable flag).
        QOR_FIELD(bool, overview, 0x810, false),
        QOR_FIELD(int, orientation, 0x824, 0),
        QOR_FIELD(int, mirroring, 0x820, 0),
        QOR_FIELD(int, paneMask, 0x10004, 1),
        QOR_FIELD(int, layoutGap, 0x4, 5),
        QOR_FIELD(int, cursor1Shown, 0x1000, 0),
        QOR_FIELD(int, cursor2Shown, 0x1000, 0),
        QOR_FIELD(int, cursorPairMode, 0x1000, 0),
        QOR_FIELD(int, cursorPairOption, 0x1000, 0),
        QOR_FIELD(int, cursorFunction, 0, -1),
        QOR_FIELD(int, coupledCursors, 0, 1),
        QOR_FIELD(int, paneCursorOption, 0x1000, 1),
        QOR_FIELD(int, cursorColor[0], 0x1000, 0x0000FF),
        QOR_FIELD(int, cursorColor[1], 0x1000, 0x000000),
        QOR_FIELD(int, cursorSecondColor[0], 0x1000, 0x800080),
        QOR_FIELD(int, cursorSecondColor[1], 0x1000, 0x000000),
        QOR_FIELD(int, cursorStyle, 0x1000, 2),
        QOR_FIELD(bool, cursorFlag, 0x1000, true),
        QOR_FIELD(int, playCursorStyle, 0x1000, 0),
        QOR_FIELD(int, playCursorColor, 0x1000, 0x008000),
        QOR_FIELD(int, playCursorFollowsY, 0x1000, 0),
        QOR_FIELD(int, paneKeyMode, 0x1000, 0),
    };
    return fields;
}

#undef QOR_AXIS
#undef QOR_FIELD

// Equal when assigning b onto a copy of a changes no field.
bool SameFunctionParams(const SSPFunctionParams& a, const SSPFunctionParams& b)
{
    // The kinds must match before the trial assignment, because assigning from another kind takes
    // only the base fields and would miss the rest.
    if (a.GetTypeId() != b.GetTypeId() || a.m_changeMask != b.m_changeMask || a.m_copyMask != b.m_copyMask)
        return false;
    // The trial runs on a clone, so neither compared record is altered. What Assign skips is not
    // compared either: two spectrograms with colorCount 16 that differ only in palette entry 20
    // count as equal.
    std::unique_ptr<SSPFunctionParams> copy = a.Clone();
    copy->Assign(b);
    return (copy->m_changeMask & kChangeAny) == 0;
}

} // namespace

// Leaves the fields at their member initializers, not at the table's defaults: paneMask is 0 here
// and 1 after SetDefaults.
SSPGraphSettings::SSPGraphSettings(bool zoomableGraph)
    : zoomable(zoomableGraph)
{
}

SSPGraphSettings::SSPGraphSettings(bool zoomableGraph, const SSPGraphSettings& other)
    : SSPGraphSettings(zoomableGraph)
{
    // Assigning onto a fresh record leaves the change mask describing how the other record differs
    // from the member initializers, unlike the copy constructor, which makes a plain copy.
    Assign(other);
    // Assign has just taken the other record's flag, so the requested one is put back.
    zoomable = zoomableGraph;
}

// Written by hand because the function records are held by unique_ptr, which cannot be copied.
// SSPSettings is a virtual base, so this constructor must initialize it itself.
SSPGraphSettings::SSPGraphSettings(const SSPGraphSettings& other)
    : SSPSettings(other)
    , SSPBaseGraphSettings(other)
{
    CopyFrom(other);
}

SSPGraphSettings& SSPGraphSettings::operator=(const SSPGraphSettings& other)
{
    // Self-assignment has to be skipped: CopyFrom clears the function records before it reads the
    // source's, so they would be lost.
    if (&other != this) {
        // The masks are taken over as they are; Assign works out a new change mask instead.
        m_changeMask = other.m_changeMask;
        m_copyMask = other.m_copyMask;
        CopyFrom(other);
    }
    return *this;
}

void SSPGraphSettings::CopyFrom(const SSPGraphSettings& other)
{
    // The getters take a non-const record; the source is only read through them.
    auto& source = const_cast<SSPGraphSettings&>(other);
    for (const AnyField& field : GraphFields())
        std::visit([&](const auto& f) { f.get(*this) = f.get(source); }, field);
    // Destroys the old function records, so pointers obtained earlier from FindFunctionParams no
    // longer hold. The clones keep the source's order and kinds and belong to this record.
    functionParams.clear();
    for (const auto& params : other.functionParams)
        functionParams.push_back(params->Clone());
    zoomable = other.zoomable;
}

void SSPGraphSettings::SetDefaults()
{
    // Writes the values directly, without collecting change codes. Function records and the
    // zoomable flag keep what they had.
    for (const AnyField& field : GraphFields())
        std::visit([&](const auto& f) { f.get(*this) = f.defaultValue; }, field);
    // Must follow the loop, which sets overview to the table's fixed false. A graph that is not
    // zoomable ends with overview true.
    overview = !zoomable;
    m_changeMask = 0xFFFF;
    m_copyMask = 0xFFFF;
}

SSPGraphSettings& SSPGraphSettings::Assign(const SSPGraphSettings& other)
{
    // Returns before the mask is reset, so assigning a record to itself keeps its earlier change
    // mask.
    if (&other == this)
        return *this;
    AssignBase(other);
    // Cleared after the base assignment and before the fields, so that the mask tells only what
    // this call changed.
    m_changeMask = 0;
    auto& source = const_cast<SSPGraphSettings&>(other);
    // Each differing field adds its code. If only axes[0].rangeMax goes from 20 to 50 and
    // legendShown from 0 to 1, the codes 0x810 and 0x4 together give 0x814: coordinates, redraw
    // and layout.
    for (const AnyField& field : GraphFields())
        std::visit([&](const auto& f) { SetValue(f.get(*this), f.get(source), f.code); }, field);
    // This merges rather than replaces: function records that the other graph lacks stay here
    // untouched.
    for (const auto& params : other.functionParams) {
        SSPFunctionParams* mine = FindFunctionParams(params->name);
        if (mine) {
            // A record found by name keeps its own kind. If the other one is of a different kind,
            // only the base fields pass over.
            mine->Assign(*params);
        } else {
            // An unknown name is added at the end as a clone, which brings its masks along.
            functionParams.push_back(params->Clone());
            mine = functionParams.back().get();
        }
        // Lets the apply pass see function changes in the graph's mask. A waterfall record
        // assigned here adds 0x4000 even when its fields were already the same.
        m_changeMask |= mine->m_changeMask;
    }
    SetBool(zoomable, other.zoomable, 0);
    return *this;
}

bool SSPGraphSettings::IsEqual(const SSPGraphSettings& other) const
{
    if (&other == this)
        return true;
    // The equal sizes checked here are what allow the index loop below to read both lists.
    if (SSPSettings::IsDifferent(other) || zoomable != other.zoomable
        || functionParams.size() != other.functionParams.size())
        return false;
    auto& mine = const_cast<SSPGraphSettings&>(*this);
    auto& theirs = const_cast<SSPGraphSettings&>(other);
    for (const AnyField& field : GraphFields()) {
        // Compares with the field type's own operator ==, so doubles must match exactly, without a
        // tolerance.
        const bool same = std::visit([&](const auto& f) { return f.get(mine) == f.get(theirs); }, field);
        if (!same)
            return false;
    }
    // Records are compared by position, so the same functions in another order make the graphs
    // unequal.
    for (std::size_t i = 0; i < functionParams.size(); ++i)
        if (!SameFunctionParams(*functionParams[i], *other.functionParams[i]))
            return false;
    return true;
}

SSPFunctionParams* SSPGraphSettings::FindFunctionParams(std::wstring_view name) const
{
    // The first match in list order wins. The record stays owned by this graph; appending others
    // does not move it, since the list holds only pointers.
    for (const auto& params : functionParams)
        if (EqualIdNames(params->name, name))
            return params.get();
    return nullptr;
}

// ---- function records --------------------------------------------------------------------

SSPFunctionParams::SSPFunctionParams(std::wstring functionName, int paneNumber)
    : name(std::move(functionName))
    , pane(paneNumber)
{
}

void SSPFunctionParams::AssignBaseFields(const SSPFunctionParams& other)
{
    AssignBase(other);
    SetString(name, other.name, 0);
    SetInt(pane, other.pane, 0);
    SetBool(realTime, other.realTime, 0);
    SetInt(reserved, other.reserved, 0);
    SetValue(sourceItem, other.sourceItem, 0);
    // The one base field that asks for a redraw (0x10); the others pass code 0.
    SetBool(dataSetFlag, other.dataSetFlag, 0x10);
}

SSPFunctionParams& SSPFunctionParams::Assign(const SSPFunctionParams& other)
{
    if (&other != this)
        AssignBaseFields(other);
    return *this;
}

// Assigns the base fields; returns the other record as the same kind, or null when it is
// another kind (then only the base fields are taken).
template <class T> const T* AssignKind(T& self, const SSPFunctionParams& other)
{
    // Null here also tells the caller to skip the fields of the kind, as there is nothing to copy
    // from itself.
    if (&other == &self)
        return nullptr;
    // The qualified name bypasses virtual dispatch. A plain call would reach the kind's own
    // Assign, which calls this function again without end.
    self.SSPFunctionParams::Assign(other);
    return dynamic_cast<const T*>(&other);
}

SSPFunctionParams& SSPXYFunctionParams::Assign(const SSPFunctionParams& other)
{
    // Nothing in this kind carries a change code, not even the pen, whereas the parameter record's
    // pen asks for a redraw.
    if (const auto* o = AssignKind(*this, other)) {
        SetDouble(value, o->value, 0);
        SetInt(style, o->style, 0);
        SetPen(pen, o->pen, 0);
        SetInt(printColor, o->printColor, 0);
    }
    return *this;
}

SSPFunctionParams& SSPParamFunctionParams::Assign(const SSPFunctionParams& other)
{
    if (const auto* o = AssignKind(*this, other)) {
        SetInt(dataSetSize, o->dataSetSize, 0);
        SetDouble(value, o->value, 0);
        SetInt(style, o->style, 0);
        // Code 0x10, so a new pen alone is enough to put the redraw bit into the graph's mask.
        SetPen(pen, o->pen, 0x10);
        SetInt(printColor, o->printColor, 0);
    }
    return *this;
}

SSPFunctionParams& SSPSpectrogramParams::Assign(const SSPFunctionParams& other)
{
    if (const auto* o = AssignKind(*this, other)) {
        SetInt(dataSetSize, o->dataSetSize, 0);
        SetInt(option, o->option, 0);
        SetInt(colorCount, o->colorCount, 0);
        // Uses the count just taken from the other record, limited to the array size: 300 copies
        // 256 entries and -1 copies none, while colorCount itself keeps the unlimited value.
        // Entries past the count keep their old colors.
        const int count = std::clamp(colorCount, 0, kPaletteSize);
        for (int i = 0; i < count; ++i) {
            SetValue(
                screenPalette[static_cast<std::size_t>(i)], o->screenPalette[static_cast<std::size_t>(i)], 0);
            SetValue(
                printPalette[static_cast<std::size_t>(i)], o->printPalette[static_cast<std::size_t>(i)], 0);
        }
    }
    return *this;
}

SSPFunctionParams& SSPWaveFunctionParams::Assign(const SSPFunctionParams& other)
{
    if (const auto* o = AssignKind(*this, other)) {
        SetInt(dataSetSize, o->dataSetSize, 0);
        SetBool(waveFlag, o->waveFlag, 0);
        SetInt(option, o->option, 0);
        SetInt(color, o->color, 0);
        SetInt(printColor, o->printColor, 0);
    }
    return *this;
}

SSPFunctionParams& SSPScatterFunctionParams::Assign(const SSPFunctionParams& other)
{
    if (const auto* o = AssignKind(*this, other)) {
        SetInt(style, o->style, 0);
        SetPen(pen, o->pen, 0);
        SetInt(printColor, o->printColor, 0);
    }
    return *this;
}

SSPFunctionParams& SSPWaterfallParams::Assign(const SSPFunctionParams& other)
{
    // AssignKind would also stop at self-assignment, but the mask would still be changed at the
    // end; returning here prevents that.
    if (&other == this)
        return *this;
    if (const auto* o = AssignKind(*this, other)) {
        // The option and the data set size affect the layout (0x4); the pen and the values below
        // carry no code.
        SetInt(option, o->option, 0x4);
        SetInt(dataSetSize, o->dataSetSize, 0x4);
        SetPen(pen, o->pen, 0);
        for (std::size_t i = 0; i < values.size(); ++i)
            SetInt(values[i], o->values[i], 0);
    }
    // Stands outside the block so that it also applies when the other record is of another kind
    // and only base fields were taken.
    m_changeMask |= kChangeWaterfall;
    return *this;
}

std::unique_ptr<SSPFunctionParams> SSPXYFunctionParams::Clone() const
{
    // The copy constructor takes every member, masks and full arrays included, where Assign would
    // merge and collect codes. Each kind overrides Clone so that a copy made through a base
    // pointer keeps its real type.
    return std::make_unique<SSPXYFunctionParams>(*this);
}
std::unique_ptr<SSPFunctionParams> SSPParamFunctionParams::Clone() const
{
    return std::make_unique<SSPParamFunctionParams>(*this);
}
std::unique_ptr<SSPFunctionParams> SSPSpectrogramParams::Clone() const
{
    // Copies all 256 entries of both palettes, also those past colorCount that Assign leaves
    // alone.
    return std::make_unique<SSPSpectrogramParams>(*this);
}
std::unique_ptr<SSPFunctionParams> SSPWaveFunctionParams::Clone() const
{
    return std::make_unique<SSPWaveFunctionParams>(*this);
}
std::unique_ptr<SSPFunctionParams> SSPScatterFunctionParams::Clone() const
{
    return std::make_unique<SSPScatterFunctionParams>(*this);
}
std::unique_ptr<SSPFunctionParams> SSPWaterfallParams::Clone() const
{
    return std::make_unique<SSPWaterfallParams>(*this);
}

} // namespace qor
