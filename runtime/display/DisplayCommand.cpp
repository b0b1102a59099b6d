/*
 * Carries out one command on a display and returns 0 or an error code. DisplayCommand looks up the
 * second word, first as a window state and then as a keyword whose index picks a handler from
 * kKeywordHandlers. The chosen function gets everything through one SDisplayCall, reads its words
 * by position and either writes into the layout or settings that the proxy hands out for editing,
 * or calls the proxy directly. Edited values wait until ChangeLayout, which runs at the end when
 * the code is 0 and the option A is given.
 */
#include "runtime/display/DisplayCommand.h"

#include <algorithm>
#include <array>
#include <climits>
#include <vector>

#include "base/codes/ErrorCodes.h"
#include "base/drawing/FontDescription.h"
#include "base/number/SimpleEval.h"
#include "base/shell/ItemOwner.h"
#include "base/text/KeywordTables.h"
#include "base/text/OnOffValue.h"
#include "base/text/ToolBarTexts.h"
#include "runtime/display/ColorTable.h"
#include "runtime/display/DisplayParsers.h"
#include "runtime/display/GraphWindow.h"
#include "runtime/display/ShellDisplay.h"
#include "runtime/items/ShellItem.h"
#include "runtime/items/ShellTable.h"

namespace qor {

namespace {

// The keyword Print, whose answer the option A does not follow.
constexpr int kPrintKeyword = 8;

// Arguments beyond this position report the plain "invalid argument".
constexpr int kLastNumberedArgument = 28;

// Bundles what a handler needs for one command. It holds references and spans and owns nothing, so
// it must not outlive the DisplayCommand call that builds it.
struct SDisplayCall {
    CItemOwner& shell;
    std::span<const tARGV_EX> words;
    std::span<const tARGV_EX> options;
    CShellDisplay& proxy;
    // Colour arguments set the printer colour of a pair (option P).
    bool printer;

    // Arguments after the keyword, counted from 1.
    int Count() const { return static_cast<int>(words.size()) - 2; }
    // Positions outside 1 to Count() give an empty view, so handlers can read optional arguments
    // without testing the count first. The offset of 1 skips the item name and the keyword: Arg(1)
    // is words[2].
    std::wstring_view Arg(int k) const
    {
        return k >= 1 && k <= Count() ? std::wstring_view(words[static_cast<std::size_t>(k + 1)].text)
                                      : std::wstring_view();
    }
    // Gives the arguments from position k to the end, or an empty span when k is past the last
    // one. With five words Count() is 3, and ArgsFrom(2) starts at words[3] and holds two words.
    // There is no lower check, so k has to be at least 1.
    std::span<const tARGV_EX> ArgsFrom(int k) const
    {
        return k <= Count() ? words.subspan(static_cast<std::size_t>(k + 1)) : std::span<const tARGV_EX>();
    }
    bool Has(std::wstring_view letters) const { return HasOption(options, letters); }
    // The screen or printer colour of a pair.
    int& Of(ColorPair& pair) const { return pair[printer ? 1 : 0]; }
};

// The code of a bad argument k after the keyword: 66 for the first, up to the last numbered.
int BadArgument(int k)
{
    // Position 1 gives 66 and position 28 gives 93; from 29 on the code no longer tells which
    // argument was bad.
    return k <= kLastNumberedArgument ? kBadArgument2 + k : kInvalidArgument;
}

// Goes through a local value so that a text that is no colour leaves the old colour in place.
void ReadColor(std::wstring_view text, int& color)
{
    COLORREF value = 0;
    if (ParseColorValue(text, value))
        color = static_cast<int>(value);
}

// ---- Layout ------------------------------------------------------------------------------

int Height(const SDisplayCall& c)
{
    SDisplayLayout* layout = c.proxy.BeginLayoutEdit();
    if (!layout)
        return kNotExecuted;
    // The clamp keeps the loops below inside both ends and m_cells, whatever count the layout
    // carries.
    const int cells = std::clamp(layout->m_nCells, 0, kMaxLayoutCells);
    // Running sums are collected here first, so a bad weight returns before a single cell of the
    // layout has changed.
    std::array<double, kMaxLayoutCells> ends {};
    double total = 0;
    for (int i = 1; i <= cells; ++i) {
        double weight = 1;
        // A cell without a word keeps the weight 1, and words beyond the number of cells are never
        // read.
        if (i <= c.Count() && (!ReadNumber(c.Arg(i), weight) || weight < 0))
            return BadArgument(i);
        total += weight;
        ends[static_cast<std::size_t>(i - 1)] = total;
    }
    // Written as a negation so that a sum that is not a number is refused as well. A layout with
    // no cells also ends here, because the total stays 0.
    if (!(total > 0))
        return kHeightSum;
    // Cells store where they end, not how high they are. Weights 1 and 3 give the sums 1 and 4, so
    // the ends become 0.25 and 1.
    for (int i = 0; i < cells; ++i)
        layout->m_cells[static_cast<std::size_t>(i)].m_dEnd
            = static_cast<float>(ends[static_cast<std::size_t>(i)] / total);
    return 0;
}

// Sets the split between the two graphs of a pair cell. The proportions are checked before the
// layout edit begins, so a bad number is reported ahead of a bad row.
int Width(const SDisplayCall& c)
{
    if (c.Count() < 1)
        return kTooFewArguments;
    double left = 1;
    double right = 1;
    if (c.Count() >= 2 && (!ReadNumber(c.Arg(2), left) || left < 0))
        return kBadArgument4;
    if (c.Count() >= 3 && (!ReadNumber(c.Arg(3), right) || right < 0))
        return kBadArgument5;
    if (!(left + right > 0))
        return kBadDisplayWidth;
    SDisplayLayout* layout = c.proxy.BeginLayoutEdit();
    if (!layout)
        return kNotExecuted;
    const int cells = std::clamp(layout->m_nCells, 0, kMaxLayoutCells);
    // The left graph's share of the cell, rounded to float precision: left 3 and right 1 give
    // 0.75.
    const double split = static_cast<float>(left / (left + right));
    int cell = 0;
    // A first word that is no integer means all pair cells. The result is 0 even if the layout has
    // no pair.
    if (!ReadInteger(c.Arg(1), cell)) {
        for (int i = 0; i < cells; ++i) {
            SLayoutCell& each = layout->m_cells[static_cast<std::size_t>(i)];
            if (each.m_nKind == LAYOUTCELL_PAIR)
                each.m_dSplit = split;
        }
        return 0;
    }
    // The range test has to come first, since it keeps the kind test from indexing outside
    // m_cells. A cell of another kind is refused because the split applies to pairs.
    if (cell < 0 || cell >= cells
        || layout->m_cells[static_cast<std::size_t>(cell)].m_nKind != LAYOUTCELL_PAIR)
        return kBadArgument3;
    layout->m_cells[static_cast<std::size_t>(cell)].m_dSplit = split;
    return 0;
}

// ---- Default appearance of the graphs ----------------------------------------------------

// The axis grid of option G: an integer, -1 for an empty or invalid value; a value beyond the
// int range changes nothing.
void ReadAxisGrid(const SDisplayCall& c, SDisplaySettings& settings)
{
    const tARGV_EX* option = FindOption(c.options, L"Gg");
    if (!option)
        return;
    double number = 0;
    // The range is tested on the double before the integer read, so a number such as 3000000000
    // keeps the old setting instead of ending as -1.
    if (ReadNumber(option->text, number) && (number < INT_MIN || number > INT_MAX))
        return;
    int value = -1;
    // Setting -1 again makes the result independent of what a failed read left in value.
    if (!ReadInteger(option->text, value))
        value = -1;
    settings.m_nAxisGrid = value;
}

// Words that cannot be used are not reported: once the settings can be edited, the result is 0.
int Axis(const SDisplayCall& c)
{
    SDisplaySettings* s = c.proxy.BeginSettingsEdit();
    if (!s)
        return kNotExecuted;
    // The parsed values leave out the two fonts, which are read from arguments 3 and 7. The index
    // therefore drifts from the argument number: axis[2] is the colour in argument 4, and axis[5]
    // the one in argument 8.
    const AxisOptions axis = ParseAxisOptions(c.ArgsFrom(1));
    ApplyIfSet(axis[0], s->m_nLabelPosX1);
    ApplyIfSet(axis[1], s->m_nLabelPosY1);
    ReadFont(c.Arg(3), s->m_lfScale1);
    ApplyColorIndex(axis[2], c.Of(s->m_crScale1));
    ApplyIfSet(axis[3], s->m_nLabelPosX2);
    ApplyIfSet(axis[4], s->m_nLabelPosY2);
    ReadFont(c.Arg(7), s->m_lfScale2);
    ApplyColorIndex(axis[5], c.Of(s->m_crScale2));
    ApplyIfSet(axis[6], s->m_bScaleOn1);
    ApplyIfSet(axis[7], s->m_bScaleOn2);
    ApplyIfSet(axis[8], s->m_nAxisOption1);
    ApplyIfSet(axis[9], s->m_nAxisOption2);
    ReadAxisGrid(c, *s);
    return 0;
}

int Frame(const SDisplayCall& c)
{
    // Grid lines Off, X, Y, Both as grid bits.
    constexpr int kGridBitsPerIndex = 5;
    SDisplaySettings* s = c.proxy.BeginSettingsEdit();
    if (!s)
        return kNotExecuted;
    const FrameOptions frame = ParseFrameOptions(c.ArgsFrom(1));
    ApplyIfSet(frame[0], s->m_nFramePosX);
    ApplyIfSet(frame[1], s->m_nFramePosY);
    COLORREF color = 0;
    // The printer colour has a field of its own while the screen colour sits inside the pen, so
    // Of() cannot choose between them here.
    if (GetColorTableValue(frame[2], color))
        (c.printer ? s->m_crFramePrint : s->m_penFrame.color) = color;
    // The index 1 gives 5, 2 gives 10 and 3 gives 15, which is the bits of 5 and 10 together; 0
    // clears them. A negative index keeps the present grid.
    if (frame[3] >= 0)
        s->m_nGridLines = frame[3] * kGridBitsPerIndex;
    if (GetColorTableValue(frame[4], color))
        (c.printer ? s->m_crGridPrint : s->m_penGrid.color) = color;
    ApplyIfSet(frame[5], s->m_nFrameWidth1);
    ApplyIfSet(frame[6], s->m_nFrameWidth2);
    // For the two tick values 0 means no change, so a negative value is stored too, unlike the
    // grid index above.
    if (frame[7] != 0)
        s->m_nFrameOption1 = frame[7];
    if (frame[8] != 0)
        s->m_nFrameOption2 = frame[8];
    return 0;
}

int Markers(const SDisplayCall& c)
{
    SDisplaySettings* s = c.proxy.BeginSettingsEdit();
    if (!s)
        return kNotExecuted;
    // Read into a local value first, because one word sets two flags and both must stay as they
    // are when it gives no on or off.
    int on = -1;
    ParseOnOffValue(c.Arg(1), on);
    if (on >= 0)
        s->m_bMarkers1 = s->m_bMarkers3 = on;
    ParseOnOffValue(c.Arg(2), s->m_bMarkers2);
    // Parsing works on a copy, so the two marker fonts change together, and only after the font
    // was read successfully.
    LogFont font = s->m_lfMarker1;
    if (!c.Arg(3).empty() && ParseFont(c.Arg(3), font))
        s->m_lfMarker1 = s->m_lfMarker2 = font;
    COLORREF color = 0;
    if (ParseColorValue(c.Arg(4), color))
        c.Of(s->m_crMarker1) = c.Of(s->m_crMarker2) = static_cast<int>(color);
    ReadFont(c.Arg(5), s->m_lfMarker3);
    ReadColor(c.Arg(6), c.Of(s->m_crMarker3));
    ReadColor(c.Arg(7), c.Of(s->m_crMarker4));
    ReadColor(c.Arg(8), c.Of(s->m_crMarker5));
    return 0;
}

int Bgcolors(const SDisplayCall& c)
{
    SDisplaySettings* s = c.proxy.BeginSettingsEdit();
    if (!s)
        return kNotExecuted;
    ReadColor(c.Arg(1), c.Of(s->m_crBack1));
    ReadColor(c.Arg(2), c.Of(s->m_crBack2));
    return 0;
}

int Legend(const SDisplayCall& c)
{
    SDisplaySettings* s = c.proxy.BeginSettingsEdit();
    if (!s)
        return kNotExecuted;
    ParseOnOffValue(c.Arg(1), s->m_bLegend);
    ReadFont(c.Arg(2), s->m_lfLegend);
    ReadColor(c.Arg(3), c.Of(s->m_crLegend));
    return 0;
}

int Title(const SDisplayCall& c)
{
    SDisplaySettings* s = c.proxy.BeginSettingsEdit();
    if (!s)
        return kNotExecuted;
    ParseOnOffValue(c.Arg(1), s->m_bTitle);
    ReadFont(c.Arg(2), s->m_lfTitle);
    // This point is reached only when the settings can be edited; otherwise the title stays too.
    // An empty fourth word counts as given and is passed on as the title.
    ReadColor(c.Arg(3), c.Of(s->m_crTitle));
    // The window title changes at once, whatever the option A says.
    if (c.Count() >= 4 && c.Arg(4) != L"*")
        c.proxy.SetWindowTitle(std::wstring(c.Arg(4)));
    return 0;
}

// ---- The active graph --------------------------------------------------------------------

int Graph(const SDisplayCall& c)
{
    // No name and "*" both count as success and leave the active graph alone; a name that finds no
    // graph window is an error.
    const std::wstring_view name = c.Arg(1);
    if (name.empty() || name == L"*")
        return 0;
    auto* graph = FindItem<CGraphWindow>(c.shell, name);
    if (!graph)
        return kBadArgument3;
    c.proxy.ActivateGraph(graph);
    return 0;
}

// ---- Tool bars ---------------------------------------------------------------------------

bool ReadToolBarId(std::wstring_view text, int& id)
{
    return ReadInteger(text, id) && id >= 0;
}

int AddToolBar(const SDisplayCall& c)
{
    // Buttons past this position among the buttons report the plain "invalid argument".
    constexpr int kLastNumberedButton = 29;
    if (c.Count() < 3)
        return kTooFewArguments;
    int id = 0;
    if (!ReadToolBarId(c.Arg(1), id))
        return kBadArgument3;
    // All buttons are looked up before the proxy is called, so an unknown one leaves no half-built
    // tool bar.
    std::vector<int> commands;
    for (int k = 3; k <= c.Count(); ++k) {
        const std::wstring_view word = c.Arg(k);
        int command = 0;
        // "*" skips the lookup and adds the command 0.
        if (word != L"*" && !FindToolbarButton(word, true, command)) {
            // Errors are numbered from the first button, not from the first argument: argument 3
            // is position 0 and gives 64, the thirtieth button gives 93.
            const int position = k - 3;
            return position <= kLastNumberedButton ? kBadArgument1 + position : kInvalidArgument;
        }
        commands.push_back(command);
    }
    c.proxy.AddToolBar(id, std::wstring(c.Arg(2)), commands);
    return 0;
}

int SetToolBar(const SDisplayCall& c)
{
    if (c.Count() < 1)
        return kTooFewArguments;
    // The button options win over V and H: if any of them is present, the words are read as
    // buttons and the tool bar itself is neither shown nor hidden.
    if (c.Has(L"EeDdCcUuBbSs")) {
        // In each of the three, -1 stands for an option that was not given. When both letters of a
        // pair are present, E wins over D, C over U and S over B.
        const int enable = c.Has(L"Ee") ? 1 : c.Has(L"Dd") ? 0 : -1;
        const int check = c.Has(L"Cc") ? 1 : c.Has(L"Uu") ? 0 : -1;
        const int style = c.Has(L"Ss") ? 1 : c.Has(L"Bb") ? 0 : -1;
        for (int k = 1; k <= c.Count(); ++k) {
            int command = 0;
            // Unknown buttons are passed over without an error, and the rest are still changed.
            if (FindToolbarButton(c.Arg(k), true, command))
                c.proxy.SetToolBarButton(command, enable, check, style);
        }
        return 0;
    }
    if (!c.Has(L"VvHh"))
        return 0;
    int id = 0;
    if (!ReadToolBarId(c.Arg(1), id))
        return kBadArgument3;
    // Having got here, V or H is present. V gives true and wins if both are; H alone gives false.
    c.proxy.ShowToolBar(id, c.Has(L"Vv"));
    return 0;
}

int DeleteToolBar(const SDisplayCall& c)
{
    if (c.Count() < 1)
        return kTooFewArguments;
    int id = 0;
    if (!ReadToolBarId(c.Arg(1), id))
        return kBadArgument3;
    c.proxy.DeleteToolBar(id);
    return 0;
}

// ---- Menu-bar popups ---------------------------------------------------------------------

int AddPopup(const SDisplayCall& c)
{
    if (c.Count() < 2)
        return kTooFewArguments;
    const std::wstring title(c.Arg(1));
    // With T the second argument names a table and later words are ignored; without it, all words
    // from the second on go to the proxy.
    if (c.Has(L"Tt")) {
        auto* table = FindItem<CShellTable>(c.shell, c.Arg(2));
        if (!table)
            return kBadArgument4;
        c.proxy.AddPopupFromTable(title, *table);
        return 0;
    }
    c.proxy.AddPopup(title, c.ArgsFrom(2));
    return 0;
}

int SetPopup(const SDisplayCall& c)
{
    if (c.Count() < 1)
        return kTooFewArguments;
    // The options travel with the words because the proxy, not this function, works out the new
    // item states.
    c.proxy.SetPopupItems(c.ArgsFrom(1), c.options);
    return 0;
}

int DeletePopups(const SDisplayCall& c)
{
    c.proxy.DeletePopups();
    return 0;
}

// Print copies the display to the clipboard (CLIPBOARD), prints it (PRINTER), saves it under
// a file name or, without a word, prints it after the print dialog.
int Print(const SDisplayCall& c)
{
    // A single code covers all the ways in which this can fail.
    return c.proxy.CopyPrintSave(c.ArgsFrom(1), c.options) ? 0 : kDisplayPrintFailed;
}

using KeywordHandler = int (*)(const SDisplayCall& c);

// By keyword index.
constexpr std::array<KeywordHandler, 18> kKeywordHandlers = {
    &Height,
    &Width,
    &Axis,
    &Frame,
    &Markers,
    &Bgcolors,
    &Legend,
    &Title,
    &Print,
    &Graph,
    &AddToolBar,
    &SetToolBar,
    &DeleteToolBar,
    &DeleteToolBar,
    &AddPopup,
    &SetPopup,
    &DeletePopups,
    &DeletePopups,
};

// ---- Window states -----------------------------------------------------------------------

// Options D=A/B/L/R (dialog alignment) and V=A/F/W (top-most, full screen, window) in the
// layout edit; they take effect with the option A.
void SetWindowOptions(const SDisplayCall& c)
{
    const tARGV_EX* align = FindOption(c.options, L"Dd");
    const tARGV_EX* view = FindOption(c.options, L"Vv");
    // Leaves before asking for a layout edit, so a command with neither option does not start one.
    if (!align && !view)
        return;
    SDisplayLayout* layout = c.proxy.BeginLayoutEdit();
    if (!layout)
        return;
    // The first letter alone decides, and an unknown letter or empty value keeps the alignment.
    if (align && !align->text.empty()) {
        switch (align->text.front()) {
        case L'A':
        case L'a':
            layout->m_nDialogAlign = DIALOGALIGN_TOP;
            break;
        case L'B':
        case L'b':
            layout->m_nDialogAlign = DIALOGALIGN_BOTTOM;
            break;
        case L'L':
        case L'l':
            layout->m_nDialogAlign = DIALOGALIGN_LEFT;
            break;
        case L'R':
        case L'r':
            layout->m_nDialogAlign = DIALOGALIGN_RIGHT;
            break;
        default:
            break;
        }
    }
    if (view && !view->text.empty()) {
        // A and F each set one flag and leave the other, so top-most and full screen can add up
        // over several commands; W clears both.
        switch (view->text.front()) {
        case L'A':
        case L'a':
            layout->m_bTopMost = 1;
            break;
        case L'F':
        case L'f':
            layout->m_bFullScreen = 1;
            break;
        case L'W':
        case L'w':
            layout->m_bFullScreen = 0;
            layout->m_bTopMost = 0;
            break;
        default:
            break;
        }
    }
}

// state: WINDOWSTATE_* or -1 for "*".
int WindowState(const SDisplayCall& c, int state)
{
    // Counted over all words here: words[2] is the show state and words[3] onward the placement. A
    // missing show state becomes -1.
    const int argc = static_cast<int>(c.words.size());
    const int showState = argc >= 3 ? GetKeywordTable(KeywordTableId::ShowStates).Find(c.words[2].text) : -1;
    // Hide before moving.
    if (state == WINDOWSTATE_NOWINDOW || state == WINDOWSTATE_HIDDEN)
        c.proxy.Show(state, -1);
    // Centring wins over placement words.
    if (c.Has(L"Cc"))
        c.proxy.Center();
    else if (argc >= 4)
        c.proxy.SetPlacement(c.words.subspan(3));
    // Showing comes after moving, so the window does not appear at its old place first. A display
    // that is only a dialog has its dialog state set before that.
    if (state == WINDOWSTATE_VISIBLE || state == WINDOWSTATE_ENABLED) {
        if (IsDialogOnly(c.proxy.GetSnapshot()))
            c.proxy.SetDialogState(0, state);
        c.proxy.Show(state, c.Has(L"Ff") ? 1 : -1);
    }
    c.proxy.SetShowState(showState);
    SetWindowOptions(c);
    return 0;
}

} // namespace

int DisplayCommand(CItemOwner& shell, std::span<const tARGV_EX> words, std::span<const tARGV_EX> options,
    CSPDisplay* display)
{
    if (words.size() < 2)
        return kTooFewArguments;
    CShellDisplay proxy(display);
    const SDisplayCall c { shell, words, options, proxy, HasOption(options, L"Pp") };
    const std::wstring& word = words[1].text;
    int code = 0;
    if (word == L"*") {
        code = WindowState(c, -1);
    } else if (const int state = GetKeywordTable(KeywordTableId::WindowStates).Find(word); state >= 0) {
        code = WindowState(c, state);
    } else {
        const int keyword = GetKeywordTable(KeywordTableId::DisplayCommands).Find(word);
        // The upper bound guards the handler array in case the keyword table holds more words than
        // there are handlers.
        if (keyword < 0 || keyword >= static_cast<int>(kKeywordHandlers.size()))
            return kBadArgument2;
        code = kKeywordHandlers[static_cast<std::size_t>(keyword)](c);
        if (keyword == kPrintKeyword)
            return code;
    }
    // After an error the edit is not applied, even with the option A.
    if (code == 0 && c.Has(L"Aa"))
        proxy.ChangeLayout();
    return code;
}

} // namespace qor
