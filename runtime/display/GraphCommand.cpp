/*
 * Runs one GRAPH command: the keyword is looked up, its handler called with the words and options,
 * and the result is an error code or 0. The handlers share one open settings edit and write
 * straight into it, while inputs, functions and the title go through the graph's proxy. Small
 * readers turn words into fields; for most of them a missing word or "*" keeps the old value.
 * GraphCommand alone sets the commit flag here, after a handler has returned 0, so that changes
 * can gather over several commands before they are committed.
 */
#include "runtime/display/GraphCommand.h"

#include <algorithm>
#include <array>
#include <climits>

#include "base/codes/ErrorCodes.h"
#include "base/drawing/FontDescription.h"
#include "base/number/SimpleEval.h"
#include "base/text/KeywordTables.h"
#include "base/text/OnOffValue.h"
#include "runtime/display/ColorTable.h"
#include "runtime/display/DisplayParsers.h"
#include "runtime/display/GraphCall.h"
#include "runtime/display/GraphWindow.h"
#include "runtime/display/ShellGraph.h"
#include "runtime/display/settings/GraphSettings.h"
#include "runtime/items/ItemHost.h"
#include "runtime/items/ShellFile.h"
#include "runtime/items/ShellTable.h"
#include "runtime/spu/SPIn.h"

namespace qor {

namespace graphcmd {

bool ReadColor(std::wstring_view text, int& field)
{
    // The parse goes into a local, so a word that is no colour leaves field as it was and callers
    // can skip their own check for "*".
    COLORREF value = 0;
    if (!ParseColorValue(text, value))
        return false;
    field = static_cast<int>(value);
    return true;
}

namespace {

// Keywords of the GRAPH command by index.
enum EGraphKeyword {
    KW_X,
    KW_Y,
    KW_AXIS,
    KW_FRAME,
    KW_MARKERS,
    KW_BGCOLORS,
    KW_LEGEND,
    KW_TITLE,
    KW_XSCALE,
    KW_YSCALE,
    KW_SPLITTERS,
    // The jump leaves 11 to 21 to the cursor, popup, marker and print handlers, which live in
    // other files and need no name here. The numbers are positions in kKeywordHandlers, so ZSCALE
    // must stay the 23rd entry there.
    KW_ZSCALE = 22,
    KW_ORIENTATION,
    KW_OVERVIEW,
    KW_COUNT = 27
};

// The axes of the settings record.
constexpr int kAxisIndexX = 0;
// The same three indexes also select the entry in the position, unit, title text and minor
// division arrays of the record.
constexpr int kAxisIndexY = 1;
constexpr int kAxisIndexZ = 2;

// The function type of each graph type word (two synonyms each).
constexpr std::array<int, 10> kTypeOfWord
    = { kFunctionXY, kFunctionXY, kFunctionSpectrogram, kFunctionSpectrogram, kFunctionWaterfall,
          kFunctionWaterfall, kFunctionParam, kFunctionParam, kFunctionWave, kFunctionWave };

// Draw-style words in the order of their keyword table, and the line modes they stand for in
// the drawing of each function kind (by their meaning: a kind without steps draws lines for
// them; a parameter track has no line mode that draws nothing and keeps its dots for "None").
enum EDrawStyle { STYLE_LINES, STYLE_POINTS, STYLE_AREA, STYLE_STEPS, STYLE_NONE };
constexpr std::array<int, 5> kXYLineMode = { 0, 1, 2, 0, 3 };
constexpr std::array<int, 5> kParamLineMode = { 0, 3, 2, 1, 3 };
constexpr std::array<int, 5> kWaveDrawMode = { 0, 0, 1, 0, 2 };

// The line mode bits of a style with the gap (fill) bit above them.
constexpr int kStyleBits = kDrawLineModeBits | kDrawGapBit;

// A palette table's entry count.
constexpr int kMinPaletteEntries = 2;

// The index of a word of a keyword table (or its number); -1 for none.
int ReadKeyword(KeywordTableId table, std::wstring_view word)
{
    // An empty word is turned away before the table sees it. Callers that use the result as an
    // array index check its upper bound themselves.
    return word.empty() ? -1 : GetKeywordTable(table).FindOrIndex(word, 0, true);
}

// ---- X and Y ------------------------------------------------------------------------------

int X(const SGraphCall& c)
{
    // Without an argument the x input is disconnected, with one it is connected to the named
    // source. Neither touches the settings edit.
    CSPIn* input = c.proxy.GetXInput();
    if (!input)
        return kNoInput;
    if (c.Count() < 1)
        return input->Disconnect() ? 0 : kSetDataFailed;
    CSPOut* source = c.host.GetInputPort(c.Arg(1));
    // Error numbers count the command's words with the keyword as argument 2, so Arg(k) reports as
    // argument k + 2: Arg(1) is kBadArgument3.
    if (!source)
        return kBadArgument3;
    return input->Connect(source) ? 0 : kSetDataFailed;
}

// A first (or second) integer parameter: stored only when above 1.
void ReadKeptInteger(const SGraphCall& c, int k, int& field)
{
    // No error goes back for a word that isn't taken: 1, 0, "*" and text that is no integer all
    // keep the field.
    int value = 0;
    if (c.Given(k) && ReadInteger(c.Arg(k), value) && value > 1)
        field = value;
}

// A line width word 0 to 4 as the pen width 1 to 5.
void ReadLineWidth(const SGraphCall& c, int k, LOGPEN& pen)
{
    int value = 0;
    if (c.Given(k) && ReadInteger(c.Arg(k), value) && value >= 0 && value <= 4)
        pen.width.x = value + 1;
}

void ReadLineStyle(const SGraphCall& c, int k, LOGPEN& pen)
{
    if (!c.Given(k))
        return;
    // The position in the LineStyles table is stored as the pen style itself, so the order of that
    // table has to follow the pen style values.
    const int style = ReadKeyword(KeywordTableId::LineStyles, c.Arg(k));
    if (style >= 0)
        pen.style = style;
}

// The colour of a pen and its print colour.
void ReadPenColor(const SGraphCall& c, int k, LOGPEN& pen, int& printColor)
{
    // ReadColor refuses "*" and empty words, which is why no Given test stands here. Only one of
    // the two colours changes per command, chosen by option P.
    int value = 0;
    if (!ReadColor(c.Arg(k), value))
        return;
    if (c.printer)
        printColor = value;
    else
        pen.color = static_cast<COLORREF>(value);
}

// A draw-style word into the line mode bits of style by the kind's table; with option F the
// gap bit and the gap value. False for no valid word.
bool ReadDrawStyle(const SGraphCall& c, int k, const std::array<int, 5>& modes, int& style, double& value)
{
    if (!c.Given(k))
        return false;
    const int word = ReadKeyword(KeywordTableId::DrawStyles, c.Arg(k));
    if (word < 0 || word >= static_cast<int>(modes.size()))
        return false;
    // The mode and gap bits are cleared together, so a style word without option F also switches
    // the gap off. Bits outside kStyleBits, where the symbol sits, are kept.
    style = (style & ~kStyleBits) | modes[static_cast<std::size_t>(word)];
    if (const tARGV_EX* fill = FindOption(c.options, L"Ff")) {
        style |= kDrawGapBit;
        double number = 0;
        // A fill text that is no number counts as 0. Without option F the old value stays, though
        // the gap bit is off.
        value = ReadNumber(fill->text, number) ? number : 0;
    }
    return true;
}

// The counterpart of ReadDrawStyle: it replaces the symbol and keeps the mode and gap bits, so the
// two can run in either order on the same style. A word not in the table changes nothing.
void ReadSymbol(const SGraphCall& c, int k, int& style)
{
    if (!c.Given(k))
        return;
    const int symbol = ReadKeyword(KeywordTableId::DrawSymbols, c.Arg(k));
    if (symbol >= 0)
        style = (symbol << kDrawSymbolShift) | (style & kStyleBits);
}

// A palette table: an extended TABLE of 2 to 256 entries with the fields R, G and B, locked
// while it is read; any other table (or word) leaves the palette alone.
void ReadPalette(const SGraphCall& c, int k, SSPSpectrogramParams& p)
{
    if (!c.Given(k))
        return;
    auto* table = FindItem<CShellTable>(c.host, c.Arg(k));
    if (!table || !table->IsExtended())
        return;
    // The lock is held until the function returns, so the entry count checked below and the
    // entries read after it belong to the same state of the table.
    CShellItemLock hold(*table);
    const int count = table->GetNumEntries();
    const int fields[3] = { table->FindField(L"R"), table->FindField(L"G"), table->FindField(L"B") };
    if (count < kMinPaletteEntries || count > kPaletteSize
        || std::any_of(std::begin(fields), std::end(fields), [](int f) { return f < 0; }))
        return;
    // Option P selects which palette is filled, but colorCount further down is a single field used
    // with both.
    auto& palette = c.printer ? p.printPalette : p.screenPalette;
    int i = 0;
    std::wstring text;
    // The walk starts before the first entry at -1. The test on i keeps the writes within the
    // count that was checked against kPaletteSize.
    for (int entry = -1; table->NextEntry(entry) && i < count; ++i) {
        int channels[3] = {};
        for (int f = 0; f < 3; ++f) {
            text.clear();
            int value = 0;
            // A cell that is missing or no integer leaves its channel at 0, and others are
            // clamped: 300 becomes 255 and -5 becomes 0.
            if (table->GetText(entry, fields[f], text) && ReadInteger(text, value))
                channels[f] = std::clamp(value, 0, 255);
        }
        palette[static_cast<std::size_t>(i)] = RGB(channels[0], channels[1], channels[2]);
    }
    p.colorCount = count;
}

// Arguments 5 to 10 by the record's kind.
void ReadFunctionArguments(const SGraphCall& c, SSPFunctionParams& params)
{
    SSPGraphSettings& e = c.edit;
    // The real-time flag is renewed only when argument 5 is given: then option R sets it and its
    // absence clears it. A shorter command keeps the flag.
    if (c.Given(5))
        params.realTime = c.Has(L"Rr");
    switch (params.GetTypeId()) {
    // The casts below rely on GetTypeId naming the record's real type, so a new function kind
    // needs its own case with the matching class.
    case kFunctionXY: {
        auto& p = static_cast<SSPXYFunctionParams&>(params);
        ReadPenColor(c, 5, p.pen, p.printColor);
        ReadDrawStyle(c, 6, kXYLineMode, p.style, p.value);
        ReadLineStyle(c, 7, p.pen);
        ReadLineWidth(c, 8, p.pen);
        ReadSymbol(c, 9, p.style);
        break;
    }
    case kFunctionParam: {
        auto& p = static_cast<SSPParamFunctionParams&>(params);
        // The data set size comes first here, which moves the pen arguments one place on from
        // those of the XY kind.
        ReadKeptInteger(c, 5, p.dataSetSize);
        ReadPenColor(c, 6, p.pen, p.printColor);
        ReadDrawStyle(c, 7, kParamLineMode, p.style, p.value);
        ReadLineStyle(c, 8, p.pen);
        ReadLineWidth(c, 9, p.pen);
        ReadSymbol(c, 10, p.style);
        break;
    }
    case kFunctionSpectrogram: {
        auto& p = static_cast<SSPSpectrogramParams&>(params);
        // Giving the word turns the third axis on even when its number is 1 or less and the size
        // is therefore kept.
        if (c.Given(5)) {
            ReadKeptInteger(c, 5, p.dataSetSize);
            e.spectralFunction = true;
        }
        double minimum = 0, maximum = 0;
        // The z limits count only as a valid ascending pair; otherwise they are passed over
        // without an error. The view is set along with the range so that it can't lie outside the
        // new one.
        if (ReadNumber(c.Arg(6), minimum) && ReadNumber(c.Arg(7), maximum) && maximum > minimum) {
            SAxisSettings& z = e.axes[kAxisIndexZ];
            z.rangeMin = z.viewMin = minimum;
            z.rangeMax = z.viewMax = maximum;
        }
        ReadPalette(c, 8, p);
        break;
    }
    case kFunctionWave: {
        auto& p = static_cast<SSPWaveFunctionParams&>(params);
        ReadKeptInteger(c, 5, p.dataSetSize);
        ReadColor(c.Arg(6), c.printer ? p.printColor : p.color);
        double unused = 0;
        // A wave has no gap and no symbol, so the style is built in a local from 0 and only its
        // mode bits are kept; a fill value from option F is dropped.
        int style = 0;
        if (ReadDrawStyle(c, 7, kWaveDrawMode, style, unused))
            p.option = style & kDrawLineModeBits;
        if (c.Given(8)) {
            int wrap = -1;
            // A word that is neither on nor off leaves wrap at -1, and the flag is kept.
            ParseOnOffValue(c.Arg(8), wrap);
            if (wrap >= 0)
                p.waveFlag = wrap != 0;
        }
        break;
    }
    case kFunctionWaterfall: {
        auto& p = static_cast<SSPWaterfallParams&>(params);
        if (c.Given(5)) {
            ReadKeptInteger(c, 5, p.dataSetSize);
            e.spectralFunction = true;
        }
        ReadKeptInteger(c, 6, p.option);
        // The order here is printer first, unlike in a ColorPair: the first colour goes to [0]
        // with option P and to [2] without, the second to [1] or [3].
        ReadColor(c.Arg(7), p.values[c.printer ? 0 : 2]);
        ReadColor(c.Arg(8), p.values[c.printer ? 1 : 3]);
        ReadLineStyle(c, 9, p.pen);
        ReadLineWidth(c, 10, p.pen);
        break;
    }
    default:
        break;
    }
}

// Works in steps that build on each other: find or add the input, make sure the function has a
// parameter record, attach the source, then read the pane and the arguments of its kind. A failing
// step returns at once and leaves what the earlier steps did in place.
int Y(const SGraphCall& c)
{
    // The function number: a new input for "*" (or none), else an input that exists.
    int n = 0;
    if (c.Count() < 1 || c.Arg(1) == L"*") {
        // The count is the first free number: with inputs 0 and 1 present, the new one becomes 2.
        n = c.proxy.GetYInputCount();
        if (!c.proxy.AddInput(n))
            return kCreateInputFailed;
    } else {
        int code = 0;
        // The evaluator's own error code is passed on when it gives one; a plain failure reads as
        // a bad argument 3.
        if (!EvaluateInteger(c.Arg(1), n, &code))
            return code ? code : kBadArgument3;
        if (n < 0)
            return kBadArgument3;
        if (n >= c.proxy.GetYInputCount())
            return kNoSuchInput;
    }
    CSPIn* input = c.proxy.GetYInput(n);
    if (!input)
        return kNoInput;
    // A function number with nothing after it removes the function. The input is disconnected
    // first, and if that fails the function stays.
    if (c.Count() < 2) {
        if (!input->Disconnect())
            return kSetDataFailed;
        return c.proxy.RemoveFunction(n) ? 0 : kRemoveFunctionFailed;
    }
    // The graph type matters only while the function has no record yet. For an existing function
    // argument 3 is not read, so its type can't be changed this way.
    SSPFunctionParams* params = c.proxy.GetFunctionParams(n);
    if (!params) {
        if (c.Count() < 3)
            return kTooFewArguments;
        const int word = ReadKeyword(KeywordTableId::GraphTypes, c.Arg(3));
        if (word < 0 || word >= static_cast<int>(kTypeOfWord.size()))
            return kBadArgument5;
        // Each type has two neighbouring words in the table, so words 2 and 3 both make a
        // spectrogram. Whether the function was added is judged by fetching its record again.
        c.proxy.AddFunction(n, kTypeOfWord[static_cast<std::size_t>(word)]);
        params = c.proxy.GetFunctionParams(n);
        if (!params)
            return kSetFunctionFailed;
    }
    // The name is tried as an input source, then as a data file, then as a table, and the first
    // match wins. With "*" the present source stays.
    if (c.Given(2)) {
        if (CSPOut* source = c.host.GetInputPort(c.Arg(2))) {
            if (!input->Connect(source))
                return kSetDataFailed;
        } else if (auto* file = FindItem<CShellFile>(c.host, c.Arg(2));
                   file && file->IsKind(CShellFile::KIND_GDX)) {
            // A binary data file feeds the data set from the file instead of an input.
            params->sourceItem = CItemRef(file);
            params->dataSetFlag = true;
        } else if (!FindItem<CShellTable>(c.host, c.Arg(2))) {
            // A table is taken as it is: what a table should feed is not settled.
            return kArgumentNotATable;
        }
    }
    // An integer outside 1 to 8 stores 0, while "*" or a word that is no integer keeps the pane: 9
    // gives 0, "abc" changes nothing.
    int pane = 0;
    if (c.Given(4) && ReadInteger(c.Arg(4), pane))
        params->pane = pane >= 1 && pane <= 8 ? pane : 0;
    ReadFunctionArguments(c, *params);
    return 0;
}

// ---- appearance ---------------------------------------------------------------------------

// The axis grid of option G: an integer, -1 for an empty or invalid value; a value beyond the
// int range changes nothing.
void ReadAxisGrid(const SGraphCall& c)
{
    const tARGV_EX* option = FindOption(c.options, L"Gg");
    if (!option)
        return;
    // Reading a double first tells a number too large for an int from a word that is no number:
    // 5000000000 returns here and keeps the field, while "abc" goes on and ends as -1.
    double number = 0;
    if (ReadNumber(option->text, number) && (number < INT_MIN || number > INT_MAX))
        return;
    int value = -1;
    if (!ReadInteger(option->text, value))
        value = -1;
    c.edit.labelWidthGroup = value;
}

// Arguments 3 and 7 are fonts and are read from the words directly; the parsed array supplies the
// other settings. As in the other appearance keywords below, a word that can't be used brings no
// error, and the result is 0.
int Axis(const SGraphCall& c)
{
    SSPGraphSettings& e = c.edit;
    const AxisOptions axis = ParseAxisOptions(c.ArgsFrom(1));
    ApplyIfSet(axis[0], e.labelPositions[kAxisIndexX]);
    ApplyIfSet(axis[1], e.labelPositions[kAxisIndexY]);
    ReadFont(c.Arg(3), e.labelFont);
    ApplyColorIndex(axis[2], c.Of(e.labelColor));
    ApplyIfSet(axis[3], e.titlePositions[kAxisIndexX]);
    ApplyIfSet(axis[4], e.titlePositions[kAxisIndexY]);
    ReadFont(c.Arg(7), e.axisTitleFont);
    ApplyColorIndex(axis[5], c.Of(e.axisTitleColor));
    ApplyIfSet(axis[6], e.unitShown[kAxisIndexX]);
    ApplyIfSet(axis[7], e.unitShown[kAxisIndexY]);
    ApplyIfSet(axis[8], e.marginTopBottom);
    ApplyIfSet(axis[9], e.marginLeftRight);
    ReadAxisGrid(c);
    return 0;
}

int Frame(const SGraphCall& c)
{
    // Grid lines Off, X, Y, Both as grid bits.
    constexpr int kGridBitsPerIndex = 5;
    SSPGraphSettings& e = c.edit;
    const FrameOptions frame = ParseFrameOptions(c.ArgsFrom(1));
    ApplyIfSet(frame[0], e.scalePositions[kAxisIndexX]);
    ApplyIfSet(frame[1], e.scalePositions[kAxisIndexY]);
    // An index without a colour in the table leaves both the pen and its print colour alone.
    const auto penColor = [&c](int index, LOGPEN& pen, int& printColor) {
        COLORREF color = 0;
        if (!GetColorTableValue(index, color))
            return;
        if (c.printer)
            printColor = static_cast<int>(color);
        else
            pen.color = color;
    };
    penColor(frame[2], e.scalePen, e.scalePrintColor);
    // Multiplying by 5 sets two bits per direction: 0 gives no bits, 1 gives 5 (bits 0 and 2), 2
    // gives 10 (bits 1 and 3), 3 gives 15. A negative index keeps the mask.
    if (frame[3] >= 0)
        e.gridMask = frame[3] * kGridBitsPerIndex;
    penColor(frame[4], e.gridPen, e.gridPrintColor);
    ApplyIfSet(frame[5], e.minorDivisions[kAxisIndexX]);
    ApplyIfSet(frame[6], e.minorDivisions[kAxisIndexY]);
    // For the tick lengths 0 is the mark for keeping the old value, so a length of 0 can't be set
    // here; negative lengths are stored.
    if (frame[7] != 0)
        e.majorTickLength = frame[7];
    if (frame[8] != 0)
        e.minorTickLength = frame[8];
    return 0;
}

// One on/off word, one font and one colour serve segments and markers alike, which keeps the two
// looking the same. The colours from argument 6 on lie in extraColors as screen and printer pairs:
// argument 7 with option P is k = 1 and goes to index 3.
int Markers(const SGraphCall& c)
{
    SSPGraphSettings& e = c.edit;
    int on = -1;
    ParseOnOffValue(c.Arg(1), on);
    if (on >= 0)
        e.segmentsShown = e.markersShown = on;
    ParseOnOffValue(c.Arg(2), e.segmentOption);
    // The font is parsed into a copy, so a failed parse reaches neither of the two fonts.
    LogFont font = e.segmentFont;
    if (!c.Arg(3).empty() && ParseFont(c.Arg(3), font))
        e.segmentFont = e.markerFont = font;
    int color = 0;
    if (ReadColor(c.Arg(4), color))
        c.Of(e.segmentColor) = c.Of(e.markerColor) = color;
    ReadFont(c.Arg(5), e.paneFont);
    // The meta segments' line, fill and text colours, each a pair.
    for (int k = 0; k < 3; ++k)
        ReadColor(c.Arg(6 + k), e.extraColors[static_cast<std::size_t>(2 * k + (c.printer ? 1 : 0))]);
    return 0;
}

// The first colour is that of the frame and the second that of the plot area. Either can be left
// out or given as "*" to keep it.
int BgColors(const SGraphCall& c)
{
    ReadColor(c.Arg(1), c.Of(c.edit.frameBackground));
    ReadColor(c.Arg(2), c.Of(c.edit.plotBackground));
    return 0;
}

int Legend(const SGraphCall& c)
{
    ParseOnOffValue(c.Arg(1), c.edit.legendShown);
    ReadFont(c.Arg(2), c.edit.legendFont);
    ReadColor(c.Arg(3), c.Of(c.edit.legendColor));
    return 0;
}

int Title(const SGraphCall& c)
{
    ParseOnOffValue(c.Arg(1), c.edit.titleShown);
    ReadFont(c.Arg(2), c.edit.titleFont);
    ReadColor(c.Arg(3), c.Of(c.edit.titleColor));
    // The words from argument 4 on form the title and go through the proxy. With fewer arguments
    // the text stays, so fonts and colours can be changed alone.
    if (c.Count() >= 4)
        c.proxy.SetTitle(c.ArgsFrom(4), c.Has(L"Ss"));
    return 0;
}

// ---- scales -------------------------------------------------------------------------------

bool BeginsWithR(std::wstring_view text)
{
    return !text.empty() && (text.front() == L'R' || text.front() == L'r');
}

// Option V's reset word: its value, or the first argument when it has none.
bool IsViewReset(const SGraphCall& c, const tARGV_EX& view)
{
    // Only the first letter counts, in either case, so "r" and "Reset" work alike. The second form
    // needs exactly one argument, because two arguments are view limits.
    return BeginsWithR(view.text) || (view.text.empty() && c.Count() == 1 && BeginsWithR(c.Arg(1)));
}

// Indexed by axis, so the order must stay X, Y, Z as in the kAxisIndex constants.
bool (*const kScaleLabelSetters[3])(SSPGraphSettings*, CShellTable*)
    = { &CShellGraph::SetXScaleLabels, &CShellGraph::SetYScaleLabels, &CShellGraph::SetZScaleLabels };

// The label table of a scale, or else the word as the scale's label text; false when a
// table's labels could not be set.
bool ReadScaleLabels(const SGraphCall& c, int k, int axis)
{
    if (!c.Given(k))
        return true;
    SSPGraphSettings& e = c.edit;
    // A table found by that name takes precedence; the word becomes the label text only when there
    // is none.
    if (auto* table = FindItem<CShellTable>(c.host, c.Arg(k)))
        return kScaleLabelSetters[axis](&e, table);
    e.axes[static_cast<std::size_t>(axis)].numberFormat = std::wstring(c.Arg(k));
    return true;
}

// Handles the x and y axes in two separate ways. With option V only the view changes and the
// command returns from that branch; without it the range, unit, title and labels are read from the
// arguments.
int Scale(const SGraphCall& c, int axis)
{
    SSPGraphSettings& e = c.edit;
    SAxisSettings& a = e.axes[static_cast<std::size_t>(axis)];
    if (const tARGV_EX* view = FindOption(c.options, L"Vv")) {
        if (IsViewReset(c, *view)) {
            // Copying the range limits exactly is what lets the MODE attribute see the axis as
            // unzoomed. A reset needs no check that views are enabled.
            a.viewMin = a.rangeMin;
            a.viewMax = a.rangeMax;
            return 0;
        }
        if (c.Count() < 2)
            return kTooFewArguments;
        if (c.Count() > 2)
            return kTooManyArguments;
        double minimum = 0, maximum = 0;
        // The negated comparison also refuses limits that are not a number, which a plain "maximum
        // <= minimum" would let through.
        if (!ReadNumber(c.Arg(1), minimum) || !ReadNumber(c.Arg(2), maximum) || !(maximum > minimum))
            return kBadDisplayMinMax;
        if (!e.IsViewEnabled())
            return kNotZoomable;
        // The view must lie inside the range: with range 0 to 10, a view of 2 to 12 is refused.
        // The z axis clips such a view instead.
        if (minimum < a.rangeMin || maximum > a.rangeMax)
            return kBadDisplayMinMax;
        a.viewMin = minimum;
        a.viewMax = maximum;
        return 0;
    }
    double minimum = 0, maximum = 0;
    // A pair that is missing, invalid or not ascending is skipped without an error, and the
    // arguments after it are still read. A new range also resets the view, so no old view can
    // reach outside it.
    if (ReadNumber(c.Arg(1), minimum) && ReadNumber(c.Arg(2), maximum) && maximum > minimum) {
        a.rangeMin = a.viewMin = minimum;
        a.rangeMax = a.viewMax = maximum;
        const bool inverted = c.Has(L"Ii");
        const int bit = axis == kAxisIndexX ? 1 : 2;
        a.inverted = inverted;
        e.mirroring = inverted ? (e.mirroring | bit) : (e.mirroring & ~bit);
    }
    if (c.Given(3))
        e.units[static_cast<std::size_t>(axis)] = std::wstring(c.Arg(3));
    if (c.Given(4))
        e.titleTexts[static_cast<std::size_t>(axis)] = std::wstring(c.Arg(4));
    if (!ReadScaleLabels(c, 5, axis))
        return kSetScaleFailed;
    // Only the x scale owns this option, and a command without L switches it off.
    if (axis == kAxisIndexX)
        e.paneOption = c.Has(L"Ll");
    return 0;
}

int XScale(const SGraphCall& c)
{
    return Scale(c, kAxisIndexX);
}

int YScale(const SGraphCall& c)
{
    return Scale(c, kAxisIndexY);
}

// A z label position of argument k into field; false for an invalid word ("*" and a missing
// word keep the field).
bool ReadZPosition(const SGraphCall& c, int k, int& field)
{
    if (!c.Given(k))
        return true;
    // The parser reports an invalid word as a negative position, which is kept out of the field
    // and left to the caller to turn into its own error.
    const int position = ParseLabelPosition(c.Arg(k), L'Z');
    if (position < 0)
        return false;
    field = position;
    return true;
}

// A number of argument k within [low, high] into field; false for anything else ("*" and a
// missing word keep the field).
bool ReadBoundedNumber(const SGraphCall& c, int k, double low, double high, double& field)
{
    if (!c.Given(k))
        return true;
    double value = 0;
    // Both bounds are allowed values: with -1 to 1, exactly 1 is stored and 1.5 is refused.
    if (!ReadNumber(c.Arg(k), value) || value < low || value > high)
        return false;
    field = value;
    return true;
}

// The z counterpart of the view branch in Scale. It reports each bad limit by its own argument
// number and has a separate error for limits that don't ascend.
int ZView(const SGraphCall& c, const tARGV_EX& view)
{
    SSPGraphSettings& e = c.edit;
    SAxisSettings& z = e.axes[kAxisIndexZ];
    if (IsViewReset(c, view)) {
        z.viewMin = z.rangeMin;
        z.viewMax = z.rangeMax;
        return 0;
    }
    if (c.Count() < 2)
        return kTooFewArguments;
    if (c.Count() > 2)
        return kTooManyArguments;
    double minimum = 0, maximum = 0;
    if (!ReadNumber(c.Arg(1), minimum))
        return kBadArgument3;
    if (!ReadNumber(c.Arg(2), maximum))
        return kBadArgument4;
    if (!(maximum > minimum))
        return kMinimumNotBelowMaximum;
    if (!e.IsViewEnabled())
        return kNotZoomable;
    // A view reaching past the range is clipped to it.
    z.viewMin = std::max(minimum, z.rangeMin);
    // With range 0 to 10, a view of 2 to 12 becomes 2 to 10.
    z.viewMax = std::min(maximum, z.rangeMax);
    return 0;
}

// Unlike x and y, this keyword reports bad words as errors. The arguments are checked and stored
// one after another, so those before a bad one are already in the edit when the error returns.
int ZScale(const SGraphCall& c)
{
    if (const tARGV_EX* view = FindOption(c.options, L"Vv"))
        return ZView(c, *view);
    SSPGraphSettings& e = c.edit;
    SAxisSettings& z = e.axes[kAxisIndexZ];
    const bool inverted = c.Has(L"Ii");
    if (!ReadZPosition(c, 1, e.scalePositions[kAxisIndexZ]))
        return kBadArgument3;
    // The limits come as a pair: a number beside a "*" or a missing word is an error, while two
    // "*" keep the range.
    if (c.Given(2) != c.Given(3))
        return kInconsistentAsterisks;
    if (c.Given(2)) {
        double minimum = 0, maximum = 0;
        if (!ReadNumber(c.Arg(2), minimum))
            return kBadArgument4;
        if (!ReadNumber(c.Arg(3), maximum))
            return kBadArgument5;
        if (!(maximum > minimum))
            return kMinimumNotBelowMaximum;
        z.rangeMin = z.viewMin = minimum;
        z.rangeMax = z.viewMax = maximum;
        z.inverted = inverted;
    }
    // Here a missing word or "*" doesn't keep the old value: size starts at 0 and is stored in
    // every case. The word -1 is accepted and also stored as 0, and 1 to 32 are stored as given.
    int size = 0;
    if (c.Given(4)) {
        if (!ReadInteger(c.Arg(4), size) || size < -1 || size > 32)
            return kBadArgument6;
        size = std::max(size, 0);
    }
    e.minorDivisions[kAxisIndexZ] = size;
    if (!ReadZPosition(c, 5, e.labelPositions[kAxisIndexZ]))
        return kBadArgument7;
    if (c.Given(6)) {
        // An on/off word that isn't understood leaves -1, which is an error here, whereas Markers
        // passes over it.
        int on = -1;
        ParseOnOffValue(c.Arg(6), on);
        if (on < 0)
            return kBadArgument8;
        e.unitShown[kAxisIndexZ] = on;
    }
    if (c.Given(7))
        e.units[kAxisIndexZ] = std::wstring(c.Arg(7));
    if (!ReadZPosition(c, 8, e.titlePositions[kAxisIndexZ]))
        return kBadArgument10;
    if (c.Given(9))
        e.titleTexts[kAxisIndexZ] = std::wstring(c.Arg(9));
    // The two depth steps have different bounds: x may be negative down to -1, y starts at 0, and
    // both end at 1.
    if (!ReadBoundedNumber(c, 10, -1, 1, e.depthStepX))
        return kBadArgument12;
    if (!ReadBoundedNumber(c, 11, 0, 1, e.depthStepY))
        return kBadArgument13;
    if (!ReadScaleLabels(c, 12, kAxisIndexZ))
        return kBadArgument14;
    return 0;
}

// ---- panes, orientation, overview ------------------------------------------------------------

int Splitters(const SGraphCall& c)
{
    // With option M the named panes are added to those in use, otherwise they replace them. Panes
    // 1 and 3 give bits 0 and 2, so mask 5; added to a mask of 2 they give 7. Words that are no
    // number from 1 to 8 are skipped.
    int mask = c.Has(L"Mm") ? c.edit.paneMask : 0;
    for (int k = 1; k <= c.Count(); ++k) {
        int pane = 0;
        if (ReadInteger(c.Arg(k), pane) && pane >= 1 && pane <= 8)
            mask |= 1 << (pane - 1);
    }
    // At least one pane has to remain, so an empty mask becomes pane 1.
    c.edit.paneMask = mask != 0 ? mask : 1;
    return 0;
}

int Orientation(const SGraphCall& c)
{
    constexpr int kQuarter = 90;
    constexpr int kTurn = 360;
    if (c.Count() < 2)
        return kTooFewArguments;
    if (c.Count() > 2)
        return kTooManyArguments;
    SSPGraphSettings& e = c.edit;
    // A "*" keeps the value, but both arguments must be there, so "*" is the way to change only
    // one of them.
    if (c.Arg(1) != L"*") {
        int degrees = 0;
        if (!ReadInteger(c.Arg(1), degrees))
            return kBadArgument3;
        // Multiples of 90 are tested first, so 0 means no turn and 450 is stored as 90. The
        // numbers 1 to 3 then count quarter turns: 2 is stored as 180.
        if (degrees % kQuarter == 0)
            // A turn the other way is stored as the same turn this way (-90 is 270).
            e.orientation = (degrees % kTurn + kTurn) % kTurn;
        else if (degrees >= 1 && degrees <= 3)
            e.orientation = degrees * kQuarter;
        else
            return kBadArgument3;
    }
    if (c.Arg(2) != L"*") {
        int bits = 0;
        if (!ReadInteger(c.Arg(2), bits) || bits < 0 || bits > 3)
            return kBadArgument4;
        // The bits and the inverted flags of x and y say the same thing, and Scale changes them as
        // a pair too; setting 3 inverts both axes.
        e.mirroring = bits;
        e.axes[kAxisIndexX].inverted = (bits & 1) != 0;
        e.axes[kAxisIndexY].inverted = (bits & 2) != 0;
    }
    return 0;
}

int Overview(const SGraphCall& c)
{
    SSPGraphSettings& e = c.edit;
    if (c.Count() > 1)
        return kTooManyArguments;
    if (c.Count() == 0) {
        // Without an argument the overview is toggled, and that needs enabled views in both
        // directions.
        if (!e.IsViewEnabled())
            return kNotZoomable;
        e.overview = !e.overview;
        return 0;
    }
    int on = -1;
    ParseOnOffValue(c.Arg(1), on);
    if (on < 0)
        return kBadArgument3;
    // Switching the overview off means showing the views, which must be enabled for it. Switching
    // it on with a word is allowed in any case.
    if (on == 0 && !e.IsViewEnabled())
        return kNotZoomable;
    e.overview = on != 0;
    return 0;
}

using KeywordHandler = int (*)(const SGraphCall& c);

// By keyword index.
constexpr std::array<KeywordHandler, KW_COUNT> kKeywordHandlers
    = { &X, &Y, &Axis, &Frame, &Markers, &BgColors, &Legend, &Title, &XScale, &YScale, &Splitters,
          &CursorMode, &CursorPosition, &AddPopup, &SetPopup, &DelPopup, &DelPopup, &AddMarker, &DelMarker,
          &DelMarker, &Print, &PlayCursor, &ZScale, &Orientation, &Overview, &Selection, &MarkerMap };

} // namespace

} // namespace graphcmd

int GraphCommand(
    CItemHost& host, std::span<const tARGV_EX> words, std::span<const tARGV_EX> options, CGraphWindow* graph)
{
    using namespace graphcmd;
    // The keyword is words[1], so two words are the least a command can have.
    if (words.size() < 2)
        return kTooFewArguments;
    // The proxy has to outlive the handler call, because the call record below holds references to
    // it and to the edit it opened.
    CShellGraph proxy(graph);
    SSPGraphSettings* edit = proxy.BeginSettingsEdit();
    if (!edit)
        return kNotExecuted;
    const int keyword = GetKeywordTable(KeywordTableId::GraphCommands).Find(words[1].text);
    // The range check protects the index into kKeywordHandlers in case the keyword table holds
    // more words than there are handlers.
    if (keyword < 0 || keyword >= KW_COUNT)
        return kBadArgument2;
    const SGraphCall c { host, words, options, proxy, *edit, HasOption(options, L"Pp") };
    const int code = kKeywordHandlers[static_cast<std::size_t>(keyword)](c);
    // An error or a keyword that set noCommit ends before the commit test. That test reads the
    // edit as the handler left it, so switching the overview on with views enabled commits by
    // itself, while switching it off needs option A.
    if (code != 0 || c.noCommit)
        return code;
    // Committed now, or left in the edit for the next command that commits.
    if (c.Has(L"Aa") || (edit->overview && edit->IsViewEnabled()))
        proxy.SetCommitFlag();
    return 0;
}

} // namespace qor
