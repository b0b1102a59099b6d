/*
 * Holds the help texts for the display command's keywords, for the attributes read as d[!NAME] and
 * for NEW DISPLAY, all as constant data. An SArgumentHelp carries three texts in a fixed order:
 * the syntax, the arguments and options, and the error codes, with lines parted by a newline and a
 * null pointer where there is nothing to say. An SWordHelp puts a word and a one-sentence summary
 * in front of such a block. The literals are joined at compile time, partly from macros, and the
 * two functions at the end hand out views of the finished tables.
 */
#include "runtime/display/DisplayHelp.h"

#include <array>

#include "runtime/display/DisplayHelpText.h"

namespace qor {

namespace {

// Texts that many sub-commands share.
#define QOR_OPTION_A                                                                                         \
    L"/A: applies the changes now, to the display and all its graphs; else they wait for a later DISPLAY "   \
    L"command with /A\n"
// The code returned when BeginSettingsEdit gives no settings. It has no newline at its end because
// it closes the third text, whereas QOR_OPTION_A brings its own.
#define QOR_EDIT_ERROR L"7: the display's settings cannot be edited (the display has no window)"
// Spliced into the middle of a sentence, hence the leading space and the missing newline.
#define QOR_GRAPHS L" of all graphs of the display"

// clang-format off

constexpr SArgumentHelp kHeightHelp {
    L"d Height weight... /A",
    L"weight=1: the height of a row in proportion to the others, a number from 0; one word per row from the "
    L"top, rows without a word get 1\n"
    QOR_OPTION_A,
    L"66: the first weight is no number or is negative; one more for each later weight\n"
    L"199: the weights add up to 0\n"
    L"7: the layout cannot be edited (the display has no window)",
};

// "d Width 0 3 1" gives the left graph of row 0 three quarters of the width. Width checks left and
// right, their sum and the layout before the row, so a command with several mistakes reports 67,
// 68, 378 or 7 ahead of 66.
constexpr SArgumentHelp kWidthHelp {
    L"d Width row [left [right]] /A",
    L"row: the row of two graphs, from 0; a word that is no integer sets every row of two graphs\n"
    L"left=1: the width of the left graph in proportion to the right one, a number from 0\n"
    L"right=1: the width of the right graph, a number from 0\n"
    QOR_OPTION_A,
    L"2: no word\n"
    L"66: row is no row of two graphs\n"
    L"67: left is no number or is negative\n"
    L"68: right is no number or is negative\n"
    L"378: left and right add up to 0\n"
    L"7: the layout cannot be edited (the display has no window)",
};

// The twelve words are positional and must stay in the order in which Axis reads them, with the
// fonts third and seventh. Code 7 is the sole error because Axis skips words it cannot use.
// Leaving /G out keeps the present group; the -1 applies when /G is there with an empty or invalid
// value, while a number beyond the int range changes nothing.
constexpr SArgumentHelp kAxisHelp {
    L"d Axis xlabels ylabels labelfont labelcolor xtitle ytitle titlefont titlecolor xunit yunit topbottom "
    L"leftright /G=group /P /A",
    L"xlabels: where the labels of the x scales are; a word or its number from 0; * keeps it " QOR_X_POSITIONS L"\n"
    L"ylabels: where the labels of the y scales are; a word or its number from 0; * keeps it " QOR_Y_POSITIONS L"\n"
    L"labelfont: the font of the scale labels; " QOR_FONT L"\n"
    L"labelcolor: the colour of the scale labels; " QOR_COLOR_INDEX L"\n"
    L"xtitle: where the titles of the x axes are " QOR_X_POSITIONS L"\n"
    L"ytitle: where the titles of the y axes are " QOR_Y_POSITIONS L"\n"
    L"titlefont: the font of the axis titles; " QOR_FONT L"\n"
    L"titlecolor: the colour of the axis titles; " QOR_COLOR_INDEX L"\n"
    L"xunit: the units of the x axes are shown " QOR_ON_OFF L"\n"
    L"yunit: the units of the y axes are shown " QOR_ON_OFF L"\n"
    L"topbottom: the top and bottom margin, an integer from 0; another word keeps it\n"
    L"leftright: the left and right margin, an integer from 0; another word keeps it\n"
    L"/G=-1: the label width group of the graphs; graphs with the same group from 1 up share their label width; "
    L"an empty or invalid value gives -1, none\n"
    QOR_PRINTER_COLOURS_LINE
    QOR_OPTION_A,
    QOR_EDIT_ERROR,
};

// The grid words stand in the order of their numbers: Off is 0, X 1, Y 2 and Both 3. Frame
// multiplies that number by 5 to get the grid bits, so a new order here would have to be matched
// in the parser and there. The two tick words at the end of the syntax get their text from
// QOR_TICK_LINES.
constexpr SArgumentHelp kFrameHelp {
    L"d Frame xscale yscale scalecolor grid gridcolor xminor yminor majortick minortick /P /A",
    L"xscale: where the x scales are drawn; * keeps it " QOR_X_POSITIONS L"\n"
    L"yscale: where the y scales are drawn; * keeps it " QOR_Y_POSITIONS L"\n"
    L"scalecolor: the colour of the scales; " QOR_COLOR_INDEX L"\n"
    L"grid: the grid lines; a word or its number from 0; * keeps them {Off: none; X: lines along the x axes "
    L"at the y scales' ticks (horizontal ones); Y: lines along the y axes at the x scales' ticks (vertical "
    L"ones); Both: both}\n"
    L"gridcolor: the colour of the grids; " QOR_COLOR_INDEX L"\n"
    L"xminor: the number of minor divisions of the x scales, 0 to 32; another word keeps it\n"
    L"yminor: the number of minor divisions of the y scales, 0 to 32; another word keeps it\n"
    QOR_TICK_LINES
    QOR_PRINTER_COLOURS_LINE
    QOR_OPTION_A,
    QOR_EDIT_ERROR,
};

// Only the first word is described in place; the text for the others comes from QOR_MARKER_LINES.
// In Markers the first word sets two flags at once, and the font and color words each set two
// values as well, so one word here can stand for several settings.
constexpr SArgumentHelp kMarkersHelp {
    L"d Markers shown stacked font color metafont metaline metafill metatext /P /A",
    L"shown: the segments and markers" QOR_GRAPHS L" are shown; * keeps it " QOR_ON_OFF L"\n"
    QOR_MARKER_LINES
    QOR_OPTION_P QOR_OPTION_A,
    QOR_EDIT_ERROR,
};

// The order matters: Bgcolors takes the first word for the area around the plots and the second
// for the plots themselves. /P sends both to the printer colours, so screen and printer need a
// command each.
constexpr SArgumentHelp kBgcolorsHelp {
    L"d Bgcolors frame plot /P /A",
    L"frame: the background colour around the plots; " QOR_COLOR L"\n"
    L"plot: the background colour of the plots; " QOR_COLOR L"\n"
    QOR_OPTION_P QOR_OPTION_A,
    QOR_EDIT_ERROR,
};

// Matches the three arguments Legend reads. A color word that cannot be read keeps the old colour
// and is not reported, which is why no code for a bad word is listed.
constexpr SArgumentHelp kLegendHelp {
    L"d Legend shown font color /P /A",
    L"shown: the legends" QOR_GRAPHS L" are shown; * keeps it " QOR_ON_OFF L"\n"
    L"font: the font of the legends; " QOR_FONT L"\n"
    L"color: the colour of the legends; " QOR_COLOR L"\n"
    QOR_OPTION_P QOR_OPTION_A,
    QOR_EDIT_ERROR,
};

// The fourth word is the exception to /A: Title hands it to the window straight away, while the
// other three wait for the layout change. If the settings cannot be edited, code 7 comes back and
// the window title is not touched either.
constexpr SArgumentHelp kTitleHelp {
    L"d Title shown font color [title] /P /A",
    L"shown: the titles" QOR_GRAPHS L" are shown; * keeps it " QOR_ON_OFF L"\n"
    L"font: the font of the graphs' titles; " QOR_FONT L"\n"
    L"color: the colour of the graphs' titles; " QOR_COLOR L"\n"
    L"title: the title of the display window, changed at once; * keeps it\n"
    QOR_OPTION_P QOR_OPTION_A,
    QOR_EDIT_ERROR,
};

// The /A line is left out on purpose, since DisplayCommand returns right after Print and never
// looks at that option. Print knows only success or failure, so the single code 379 has to name
// several causes.
constexpr SArgumentHelp kPrintHelp {
    L"d Print [target] /P /S /E /B /G",
    L"target: where the display goes; any other word is the name of an image file to save (.emf a metafile, "
    L".pdf a PDF, else by the image option); none shows the print dialog and prints {CLIPBOARD: copied to the "
    L"clipboard; PRINTER: printed}\n"
    QOR_PRINT_OPTIONS,
    L"379: the dialog was cancelled, the file was not written or the display has no window",
};

// Giving no graph is not an error, so 66 is listed just for a name that finds no graph.
constexpr SArgumentHelp kGraphHelp {
    L"d Graph graph /A",
    L"graph: the GRAPH item that becomes the active graph; * or none changes nothing\n"
    QOR_OPTION_A,
    L"66: graph is no GRAPH item",
};

// The button codes start at 64 and overlap the one for id: 66 means a bad id, but also an unknown
// third button, as 64 + 2 is 66. The id is checked first. The thirtieth button gives 93, and after
// it the plain code 4 is used.
constexpr SArgumentHelp kAddToolBarHelp {
    L"d AddToolBar id title button... /A",
    L"id: the number of the tool bar, an integer from 0\n"
    L"title: the title of the tool bar\n"
    L"button: a tool bar button, by the start of its name (any case) or its number; * a separator\n"
    QOR_OPTION_A,
    L"2: fewer than three words\n"
    L"66: id is no integer from 0\n"
    L"64: the first button is unknown; one more for each later button up to the thirtieth\n"
    L"4: an unknown button after the thirtieth",
};

// Two forms share this entry, parted by a bar in the syntax. If any option of the first form is
// present, the words are taken as buttons and /V and /H have no effect, so code 66 can come only
// from the second form.
constexpr SArgumentHelp kSetToolBarHelp {
    L"d SetToolBar button... /E /D /C /U /S /B | d SetToolBar id /V /H",
    L"button: a tool bar button whose state changes, by the start of its name or its number; unknown ones are "
    L"skipped\n"
    L"id: with /V or /H: the number of the tool bar, an integer from 0\n"
    L"/E: the buttons are enabled\n"
    L"/D: the buttons are disabled\n"
    L"/C: the buttons are checked; only a button that can already be checked (an earlier /S): the style of /S "
    L"or /B changes after the check state, so /S /C in one command makes the button checkable but leaves it "
    L"unchecked\n"
    L"/U: the buttons are unchecked\n"
    L"/S: the buttons can be checked\n"
    L"/B: the buttons cannot be checked\n"
    L"/V: the tool bar is shown; without any of these options nothing is done\n"
    L"/H: the tool bar is hidden\n"
    QOR_OPTION_A,
    L"2: no word\n"
    L"66: with /V or /H: id is no integer from 0",
};

// Used by two entries of kCommands, so the syntax line shows the short spelling for both.
constexpr SArgumentHelp kDelToolBarHelp {
    L"d DelToolBar id /A",
    L"id: the number of the tool bar to delete, an integer from 0\n"
    QOR_OPTION_A,
    L"2: no word\n"
    L"66: id is no integer from 0",
};

// Without /T no item text is refused here, so 67 belongs to the table name alone. With /T just one
// word after the title is read.
constexpr SArgumentHelp kAddPopupHelp {
    L"d AddPopup title text... /T /A",
    L"title: the title of the new pop-up menu of the menu bar\n"
    L"text: the text of an item, one per word; with /T the name of a TABLE item whose entries' first column "
    L"gives the items\n"
    L"/T: the word after title names a table\n"
    QOR_OPTION_A,
    L"2: fewer than two words\n"
    L"67: with /T: no such table",
};

// The one check SetPopup makes itself is that there is a word at all; the words and the state
// options are then left to the proxy.
constexpr SArgumentHelp kSetPopupHelp {
    L"d SetPopup item... /E /D /C /U /A",
    L"item: the number of an item of the pop-up menus; words that are no integer are ignored\n"
    QOR_POPUP_STATE_LINES
    QOR_OPTION_A,
    L"2: no word",
};

// The third text is null because DeletePopups returns 0 in all cases. Words after the keyword are
// ignored, so the second text has just the /A line.
constexpr SArgumentHelp kDelPopupHelp {
    L"d DelPopup /A",
    QOR_OPTION_A,
    nullptr,
};

// The entries follow the same order as kKeywordHandlers, with Print at index 8 in both, which
// makes it easy to check one against the other. Two spellings of a command take two entries that
// share one help block. The size is written out: an entry too many does not compile, but one too
// few leaves an empty entry at the end, so change the number together with the list.
constexpr std::array<SWordHelp, 18> kCommands = { {
    { L"Height", L"Sets the heights of the rows of graphs in proportion.", kHeightHelp },
    { L"Width", L"Sets the widths of the two graphs of a row in proportion.", kWidthHelp },
    { L"Axis", L"Sets where the graphs' scale labels and axis titles are, their fonts, colours, units and margins.",
      kAxisHelp },
    { L"Frame", L"Sets the graphs' scale places and colour, grids, minor divisions and tick lengths.", kFrameHelp },
    { L"Markers", L"Shows or hides the graphs' segments and markers and sets their fonts and colours.", kMarkersHelp },
    { L"Bgcolors", L"Sets the background colours around and inside the graphs' plots.", kBgcolorsHelp },
    { L"Legend", L"Shows or hides the graphs' legends and sets their font and colour.", kLegendHelp },
    { L"Title", L"Shows or hides the graphs' titles, sets their font and colour and the window title.", kTitleHelp },
    { L"Print", L"Copies the display to the clipboard, prints it or saves it as an image file.", kPrintHelp },
    { L"Graph", L"Makes a graph the active graph.", kGraphHelp },
    { L"AddToolBar", L"Adds a tool bar with buttons.", kAddToolBarHelp },
    { L"SetToolBar", L"Enables, checks or sets the style of tool bar buttons, or shows or hides a tool bar.",
      kSetToolBarHelp },
    { L"DelToolBar", L"Deletes a tool bar.", kDelToolBarHelp },
    { L"DeleteToolBar", L"The same as DelToolBar.", kDelToolBarHelp },
    { L"AddPopup", L"Adds a pop-up menu to the menu bar.", kAddPopupHelp },
    { L"SetPopup", L"Enables, disables, checks or unchecks items of the pop-up menus.", kSetPopupHelp },
    { L"DelPopup", L"Removes the pop-up menus of the menu bar.", kDelPopupHelp },
    { L"DeletePopup", L"The same as DelPopup.", kDelPopupHelp },
} };

// These blocks are short enough to stand in the table itself. GRAPHS alone has an argument to
// describe, and the error text is null in all entries, so code that shows them must expect null
// pointers. HROWS speaks of separate heights while the layout stores running ends: weights 1 and 3
// are stored as 0.25 and 1, which makes heights of 0.25 and 0.75. WCOLS is the split that Width
// sets, 0.75 for proportions 3 and 1.
constexpr std::array<SWordHelp, 16> kAttributes = { {
    { L"MODE", L"The window state: NOWINDOW, HIDDEN, VISIBLE or ENABLED.", { L"d[!MODE]", nullptr, nullptr } },
    { L"STYLE", L"The show state: MINIMIZED, RESTORED, MAXIMIZED or SHOW; NOWINDOW without a window.",
      { L"d[!STYLE]", nullptr, nullptr } },
    { L"WINDOW", L"The window's x, y, width and height; -1 -1 -1 -1 without a window.",
      { L"d[!WINDOW]", nullptr, nullptr } },
    { L"TITLE", L"The window title; * without a window or title.", { L"d[!TITLE]", nullptr, nullptr } },
    { L"NROWS", L"The number of rows of graphs.", { L"d[!NROWS]", nullptr, nullptr } },
    { L"NCOLS", L"The number of graphs of each row, 1 or 2.", { L"d[!NCOLS]", nullptr, nullptr } },
    { L"HROWS", L"The height of each row as a fraction of all rows.", { L"d[!HROWS]", nullptr, nullptr } },
    { L"WCOLS", L"The width of each row's left graph as a fraction of the row; 0 for a row of one graph.",
      { L"d[!WCOLS]", nullptr, nullptr } },
    { L"GRAPHS", L"The number of graphs, or the name, row and place of one graph.",
      { L"d[!GRAPHS,n]", L"n: the number of a graph of the display; its name (* for none), row and place; "
        L"without n the number of graphs", nullptr } },
    { L"ACTIVEGRAPH", L"The name of the active graph; * for none.", { L"d[!ACTIVEGRAPH]", nullptr, nullptr } },
    { L"FULLSCREEN", L"1 when the display fills the screen, else 0.", { L"d[!FULLSCREEN]", nullptr, nullptr } },
    { L"DIALOGITEM", L"The name of the display's dialog (MENU item); * for none.",
      { L"d[!DIALOGITEM]", nullptr, nullptr } },
    { L"DIALOGMODE", L"Empty: the dialog's MENU item answers it.", { L"d[!DIALOGMODE]", nullptr, nullptr } },
    { L"DIALOGALIGN", L"Where the dialog is: Above, Below, Left, Right, or * for none.",
      { L"d[!DIALOGALIGN]", nullptr, nullptr } },
    { L"ONTOP", L"1 when the display stays on top of other windows, else 0.", { L"d[!ONTOP]", nullptr, nullptr } },
    { L"FOREGROUND", L"1 when the display is in the foreground, 0 when not, -1 without a window.",
      { L"d[!FOREGROUND]", nullptr, nullptr } },
} };

// clang-format on

#undef QOR_OPTION_A
#undef QOR_EDIT_ERROR
#undef QOR_GRAPHS

} // namespace

// clang-format off
const SArgumentHelp kDisplayNewHelp {
    L"NEW DISPLAY name title rows [columns...] /S=kind /J /R /D=side /F /I=template /O=owner /M /U /G",
    L"title: the title of the window\n"
    L"rows: the number of rows of graphs, 0 to 20; 0 needs /D\n"
    L"columns=1: the number of graphs of a row, 1 or 2; one word per row from the top\n"
    L"/S=F: the kind of frame {F: a normal window; D: a dialog frame; M: a dialog frame without title; P: a "
    L"pop-up window}\n"
    L"/J: the display takes joystick input\n"
    L"/R: the display takes dropped files\n"
    L"/D=B: the display has a dialog, on the given side {B: below; A: above; L: left; R: right}\n"
    L"/F: with /D: the dialog floats\n"
    L"/I=QORDefault: the window class of the display (its class name and icon), a word or its number from 0; "
    L"another word gives QORDefault {QORDefault: class 0; QOR: class 1; Wave: class 2; SegmentDir: class 3; "
    L"Dataset: class 4; Viewer: class 5}\n"
    L"/O: the owner, a DISPLAY item or a MENU item whose display owns the new one\n"
    L"/M: with an owner: the display is modal\n"
    L"/U: the item guards the other items of the shell; lowercase /u protects the item instead\n"
    L"/G: the item is temporary",
    L"2: fewer than the title and rows\n"
    L"5: /S or /D has another value, or /U while a guard exists\n"
    L"67: rows is no integer from 0 to 20\n"
    L"68: the first columns word is not 1 or 2; one more for each later row\n"
    L"265: no name could be made\n"
    L"324: the display could not be started\n"
    L"325: rows is 0 without /D\n"
    L"426: an option NEW DISPLAY does not take",
};
// clang-format on

std::span<const SWordHelp> DisplayCommandHelp()
{
    // The table has static storage, so the returned span stays valid while the program runs and
    // the caller has nothing to free.
    return kCommands;
}

// A view of constant data like the one for the commands; entries come in table order, which is not
// alphabetical.
std::span<const SWordHelp> DisplayAttributeHelp()
{
    return kAttributes;
}

} // namespace qor
