/*
 * Supplies the help of the GRAPH item as constant data: the block for NEW GRAPH, a table of the
 * command keywords and a table of the g[!...] attributes. A help block is three strings in fixed
 * order, the usage line, the argument and option lines and the error codes, and a table row pairs
 * a word and a one-line summary with such a block. The strings are joined from literals and macros
 * at compile time, so nothing is built or changed at run time. The two functions at the end hand
 * the tables out as spans. The compiler cannot compare the texts with the keyword handlers such as
 * CursorMode and PlayCursor, so a change of a handler's words, options or codes has to be repeated
 * here by hand.
 */
#include "runtime/display/GraphHelp.h"

#include <array>

#include "runtime/display/DisplayHelpText.h"

namespace qor {

namespace {

// Texts that many sub-commands share.
#define QOR_OPTION_A                                                                                         \
    L"/A: applies the changes now; else they wait for the next GRAPH command that applies them\n"
// Unlike the option macros this one has no line break at its end, so it has to be the last piece
// of a codes text; a line joined after it would run on in the same line. Lines before it must end
// with their own \n. The commas between the pieces matter as well: without the comma after
// QOR_OPTION_A the codes would be joined to the argument text and the third string would be left
// null.
#define QOR_EDIT_ERROR L"7: the graph's settings cannot be edited (the graph has no window)"

// clang-format off

constexpr SArgumentHelp kXHelp {
    L"g X [source] /A",
    L"source: the output of a VALUE item or an SPU item's output named spu.output, which feeds the x values; "
    L"none disconnects the x input\n"
    QOR_OPTION_A,
    L"66: source is no output port\n"
    L"370: the graph has no x input\n"
    L"372: the x input could not be connected or disconnected\n" QOR_EDIT_ERROR,
};

// The star has two meanings here: as n it asks for a new input, as source it keeps the present
// data. Since Type is ignored once a function has one, another type needs the function removed
// first, which n alone does. /R is tied to the first word after pane: repeating that word without
// /R turns real-time off, while leaving the word out does not touch it. The words of the type are
// described with the graph types, so a new style word does not belong in this list.
constexpr SArgumentHelp kYHelp {
    L"g Y n [source Type pane words...] /R /P /F=gap /A",
    L"n: the function number; * for a new input, else the number of an input the graph has, from 0; n alone "
    L"disconnects the input and removes its function\n"
    L"source: the data; the output of a VALUE item or an SPU item's output named spu.output, a binary data "
    L"file item (a spectrogram reads its spectra from the file's records; the other types accept it and it "
    L"feeds nothing) or a TABLE item (accepted, feeds nothing); * keeps it\n"
    L"Type: the function type, needed when function n has none yet and ignored otherwise; a word or its number "
    L"from 0 {XYPlot: a curve of y over x; Function: as XYPlot; Spectrogram: spectra as colour levels; "
    L"ColorSpectrogram: as Spectrogram; Waterfall: stacked spectra; 3DSpectrogram: as Waterfall; Parameter: a "
    L"parameter track; Waveform: a signal as minima and maxima; Signal: as Waveform}\n"
    L"pane=1: the pane of the function, 1 to 8; another number puts it in no pane\n"
    L"words: the words of the type (colours, style, sizes), as the graph types describe them\n"
    L"/R: given with the first word after pane: the data set is real-time; that word without /R turns it off\n"
    QOR_OPTION_P
    L"/F=0: with a style word of XYPlot or Parameter: sets the gap flag and the gap value, values equal to it "
    L"are drawn as gaps\n"
    QOR_OPTION_A,
    L"2: n names a function that has no type yet and Type is missing\n"
    L"59: n is no input of the graph\n"
    L"66: n is no integer or is negative\n"
    L"68: Type is no graph type word\n"
    L"370: the graph has no input n\n"
    L"372: the input could not be connected or disconnected\n"
    L"373: the function could not be made\n"
    L"397: source is no output port, binary data file or TABLE item\n"
    L"470: the new input could not be made\n"
    L"478: the function could not be removed\n" QOR_EDIT_ERROR,
};

// All twelve words are positional, and the only code listed is that of the edit, so a word that
// cannot be read is documented as keeping its setting and not as an error. The colours use
// QOR_COLOR_INDEX together with QOR_PRINTER_COLOURS_LINE, as in Frame; BgColors, Legend and Title
// pair QOR_COLOR with QOR_OPTION_P instead. Keep each pair together when a colour word is added.
constexpr SArgumentHelp kAxisHelp {
    L"g Axis xlabels ylabels labelfont labelcolor xtitle ytitle titlefont titlecolor xunit yunit topbottom "
    L"leftright /G=group /P /A",
    L"xlabels: where the labels of the x scale are; a word or its number from 0; * keeps it " QOR_X_POSITIONS L"\n"
    L"ylabels: where the labels of the y scale are; a word or its number from 0; * keeps it " QOR_Y_POSITIONS L"\n"
    L"labelfont: the font of the scale labels; " QOR_FONT L"\n"
    L"labelcolor: the colour of the scale labels; " QOR_COLOR_INDEX L"\n"
    L"xtitle: where the title of the x axis is " QOR_X_POSITIONS L"\n"
    L"ytitle: where the title of the y axis is " QOR_Y_POSITIONS L"\n"
    L"titlefont: the font of the axis titles; " QOR_FONT L"\n"
    L"titlecolor: the colour of the axis titles; " QOR_COLOR_INDEX L"\n"
    L"xunit: the unit of the x axis is shown " QOR_ON_OFF L"\n"
    L"yunit: the unit of the y axis is shown " QOR_ON_OFF L"\n"
    L"topbottom: the top and bottom margin, an integer from 0; another word keeps it\n"
    L"leftright: the left and right margin, an integer from 0; another word keeps it\n"
    L"/G=-1: the label width group; graphs of a display with the same group from 1 up share their label width; "
    L"an empty or invalid value gives -1, none\n"
    QOR_PRINTER_COLOURS_LINE
    QOR_OPTION_A,
    QOR_EDIT_ERROR,
};

// The grid words name the direction of the lines, not the scale they belong to: X draws horizontal
// lines, whose places come from the ticks of the y scale, so changing the y divisions moves the X
// grid. QOR_TICK_LINES stands where majortick and minortick come in the usage line, because the
// argument lines follow the order of the words.
constexpr SArgumentHelp kFrameHelp {
    L"g Frame xscale yscale scalecolor grid gridcolor xminor yminor majortick minortick /P /A",
    L"xscale: where the x scale is drawn; * keeps it " QOR_X_POSITIONS L"\n"
    L"yscale: where the y scale is drawn; * keeps it " QOR_Y_POSITIONS L"\n"
    L"scalecolor: the colour of the scales; " QOR_COLOR_INDEX L"\n"
    L"grid: the grid lines; a word or its number from 0; * keeps them {Off: none; X: lines along the x axis "
    L"at the y scale's ticks (horizontal ones); Y: lines along the y axis at the x scale's ticks (vertical "
    L"ones); Both: both}\n"
    L"gridcolor: the colour of the grid; " QOR_COLOR_INDEX L"\n"
    L"xminor: the number of minor divisions of the x scale, 0 to 32; another word keeps it\n"
    L"yminor: the number of minor divisions of the y scale, 0 to 32; another word keeps it\n"
    QOR_TICK_LINES
    QOR_PRINTER_COLOURS_LINE
    QOR_OPTION_A,
    QOR_EDIT_ERROR,
};

// Only shown is described here; QOR_MARKER_LINES supplies the lines of the words after it, from
// stacked to metatext. If the order of the words changes, the usage line and that macro have to
// change together.
constexpr SArgumentHelp kMarkersHelp {
    L"g Markers shown stacked font color metafont metaline metafill metatext /P /A",
    L"shown: the segments and markers are shown; * keeps it " QOR_ON_OFF L"\n"
    QOR_MARKER_LINES
    QOR_OPTION_P QOR_OPTION_A,
    QOR_EDIT_ERROR,
};

// The words are read by position, so the plot colour cannot be given without a word in the place
// of frame.
constexpr SArgumentHelp kBgColorsHelp {
    L"g BgColors frame plot /P /A",
    L"frame: the background colour around the plot; " QOR_COLOR L"\n"
    L"plot: the background colour of the plot; " QOR_COLOR L"\n"
    QOR_OPTION_P QOR_OPTION_A,
    QOR_EDIT_ERROR,
};

// Has the same first three words and options as Title, without the text lines and /S, since a
// legend has no text argument here.
constexpr SArgumentHelp kLegendHelp {
    L"g Legend shown font color /P /A",
    L"shown: the legend is shown; * keeps it " QOR_ON_OFF L"\n"
    L"font: the font of the legend; " QOR_FONT L"\n"
    L"color: the colour of the legend; " QOR_COLOR L"\n"
    QOR_OPTION_P QOR_OPTION_A,
    QOR_EDIT_ERROR,
};

// The nested brackets mean that line2 can only follow a line1. /S and /A differ in what they
// hurry: /S changes the title at once, while /A applies the whole set of pending edits, among them
// the font and colour.
constexpr SArgumentHelp kTitleHelp {
    L"g Title shown font color [line1 [line2]] /S /P /A",
    L"shown: the title is shown; * keeps it " QOR_ON_OFF L"\n"
    L"font: the font of the title; " QOR_FONT L"\n"
    L"color: the colour of the title; " QOR_COLOR L"\n"
    L"line1: the title text\n"
    L"line2: a second line of the title\n"
    L"/S: the graph's title changes at once\n"
    QOR_OPTION_P QOR_OPTION_A,
    QOR_EDIT_ERROR,
};

// Shared by XScale and YScale, so a line added here shows up for both. min and max count as a
// pair: 5 and 5 set no range, because max must be above min. Inversion is not kept across a new
// range: after 0 10 /I, the command 0 20 gives an upright axis again. The labels word is tried as
// a table first and is otherwise taken as a number format, so a misspelt table name is not
// reported as a missing table. Each line ends with \n so that options can follow.
#define QOR_SCALE_ARGUMENTS                                                                                     \
    L"min: the lowest value of the range (the view too); set only together with max\n"                         \
    L"max: the highest value of the range (the view too); set only when above min\n"                           \
    L"unit: the unit text of the axis; * keeps it\n"                                                            \
    L"title: the title text of the axis; * keeps it\n"                                                          \
    L"labels: a TABLE item of label rows (value, kind, text; kind label, majortick, minortick, majorgrid or "  \
    L"minorgrid; rows outside the range are left out), else the word is the number format of the labels\n"    \
    L"/I: with min and max: the axis is inverted; min and max without /I make it upright\n"                     \
    L"/V=R: sets the view to min and max within the range instead, which needs exactly those two words; "      \
    L"/V=R, or /V with the one word R, resets the view to the range\n"

// Ends with QOR_EDIT_ERROR and therefore has no line break at its end: it must close a codes text.
// The inner macro is expanded where this one is used, not where it is defined, so QOR_EDIT_ERROR
// has to stay defined until after the last use. Codes 2, 3, 256 and 323 belong to /V; a plain
// range with max not above min is simply not set.
#define QOR_SCALE_ERRORS                                                                                        \
    L"2: /V with fewer than two words\n"                                                                        \
    L"3: /V with more than two words\n"                                                                         \
    L"256: /V on a graph that cannot zoom\n"                                                                    \
    L"323: /V with a min or max that is no number, max not above min or a view outside the range\n"           \
    L"375: the labels of the table could not be set\n" QOR_EDIT_ERROR

// /L is not a one-way switch: each XScale command without it clears the pane option, even one that
// only changes the title. A script that wants the option has to repeat /L every time.
constexpr SArgumentHelp kXScaleHelp {
    L"g XScale min max unit title labels /I /L /V=R /A",
    QOR_SCALE_ARGUMENTS
    L"/L: sets the graph's pane option; without /L it is cleared\n"
    QOR_OPTION_A,
    QOR_SCALE_ERRORS,
};

// Differs from XScale only in lacking /L, because the pane option is set through the x scale
// alone.
constexpr SArgumentHelp kYScaleHelp {
    L"g YScale min max unit title labels /I /V=R /A",
    QOR_SCALE_ARGUMENTS QOR_OPTION_A,
    QOR_SCALE_ERRORS,
};

// Without /M the panes given replace those shown. With panes 1 and 3 shown, the word 2 leaves pane
// 2 alone, while 2 with /M gives 1, 2 and 3.
constexpr SArgumentHelp kSplittersHelp {
    L"g Splitters pane... /M /A",
    L"pane: a pane to show, 1 to 8; other words are ignored; no pane at all shows pane 1\n"
    L"/M: the panes are added to those shown\n"
    QOR_OPTION_A,
    QOR_EDIT_ERROR,
};

// The order of the words is the order in which CursorMode reads its arguments 1 to 10. The key
// modes are not in the order of the letters: the handler maps G, S and B to 0, 2 and 1, and
// without a letter the mode stays as it is. A function number below -1 is ignored without a code.
// In the same way an unknown word in any place keeps its setting, which is why the edit error is
// the only code listed.
constexpr SArgumentHelp kCursorModeHelp {
    L"g CursorMode cursors kind xor function coupled connected color color2 limit paneoption /G /S /B /P /A",
    L"cursors: the cursors shown; * keeps them {Off: none; 1: cursor 1; 2: cursor 2; Both: both cursors}\n"
    L"kind: the cursor shape; a word or its number from 0; * keeps it {Cross: a cross; Crosshair: a crosshair; "
    L"HBar: a horizontal bar; VBar: a vertical bar; HBarCross: a horizontal bar with a cross; VBarCross: a "
    L"vertical bar with a cross; RangeSelection: a range between the cursors; Harmonic: harmonics of x; "
    L"YHarmonic: harmonics of y; CrossCircle: a cross in a circle; CrossSquare: a cross in a square}\n"
    L"xor: the cursors are drawn by inverting the pixels; * keeps it " QOR_ON_OFF L"\n"
    L"function: the number of the function the cursors follow; -1 for none; * keeps it\n"
    L"coupled: the cursors of all panes move together; * keeps it " QOR_ON_OFF L"\n"
    L"connected: the two cursors are joined; * keeps it " QOR_ON_OFF L"\n"
    L"color: the colour of the cursors; " QOR_COLOR L"\n"
    L"color2: the second colour of the cursors; " QOR_COLOR L"\n"
    L"limit: how far the cursors may move; * keeps it {Range: within the range; View: within the view; None: "
    L"anywhere}\n"
    L"paneoption: the panes' cursor option; * keeps it " QOR_ON_OFF L"\n"
    L"/G: read-out key mode 0\n"
    L"/S: read-out key mode 2\n"
    L"/B: read-out key mode 1\n"
    QOR_OPTION_P QOR_OPTION_A,
    QOR_EDIT_ERROR,
};

// The codes are one step lower than in most other keywords: cursor gives 64, and x and y share 65,
// since CursorPosition returns the same code for both. A missing y moves the cursor to 0 and does
// not keep its old y, but a third word that is no number is refused. All words are checked before
// the proxy is called, so a refused command leaves the cursor where it was. The move itself goes
// straight to the proxy and is not one of the pending edits.
constexpr SArgumentHelp kCursorPositionHelp {
    L"g CursorPosition cursor x [y] /S /D /A",
    L"cursor: the cursor {1: cursor 1; 2: cursor 2}\n"
    L"x: the x value the cursor moves to\n"
    L"y=0: the y value the cursor moves to\n"
    L"/S: the cursor is selected; /S wins over /D\n"
    L"/D: the cursor is deselected; without /S and /D its selection is kept\n"
    QOR_OPTION_A,
    L"2: fewer than two words\n"
    L"64: cursor is not 1 or 2\n"
    L"65: x or y is no number\n" QOR_EDIT_ERROR,
};

// For the two keywords that run ApplyCopyPrintOption, AddPopup and DelPopup. The options exclude
// each other, so a block that uses these lines also has to list 471. With neither option the menu
// item stays as it was.
#define QOR_COPY_PRINT_OPTIONS                                                                                  \
    L"/N: the context menu leaves out its Copy/Print item\n"                                                    \
    L"/C: the context menu shows its Copy/Print item\n"

// AddPopup checks in this order: a missing word gives 2, then /N with /C gives 471, and only then
// is the table of /T looked up. A command with /N alone is therefore refused with 2 and does not
// change the menu. With /T only the first word is read, as the table's name; without /T every word
// becomes an item.
constexpr SArgumentHelp kAddPopupHelp {
    L"g AddPopup text... /T /N /C /A",
    L"text: the text of a script item of the graph's context menu, one item per word; with /T the name of a "
    L"TABLE item whose entries' first column gives the items\n"
    L"/T: the word names a table\n"
    QOR_COPY_PRINT_OPTIONS QOR_OPTION_A,
    L"2: no word\n"
    L"347: with /T: no such table\n"
    L"471: /N and /C together\n" QOR_EDIT_ERROR,
};

// SetPopup hands the words and options to the proxy and returns 0 whatever they are, so no code
// for a bad item number can be listed; the text says instead that such words are ignored.
constexpr SArgumentHelp kSetPopupHelp {
    L"g SetPopup item... /E /D /C /U /A",
    L"item: the number of a script item of the context menu; words that are no integer are ignored\n"
    QOR_POPUP_STATE_LINES
    QOR_OPTION_A,
    QOR_EDIT_ERROR,
};

// Takes no words, as DelPopup removes all script items at once. When /N and /C come together the
// handler returns before it clears anything, so 471 means that the items are still there. The
// block serves both DelPopup and DeletePopup.
constexpr SArgumentHelp kDelPopupHelp {
    L"g DelPopup /N /C /A",
    QOR_COPY_PRINT_OPTIONS QOR_OPTION_A,
    L"471: /N and /C together\n" QOR_EDIT_ERROR,
};

// The number of words chooses the form: Peak 10 5 is a marker at x 10 and y 5, while Peak 10 20 5
// is a segment from 10 to 20 at y 5. One word is a table or an id, two words are refused, and /X
// makes any number of words a meta segment. The option letters change their meaning with the form,
// so their lines name the form first. Codes 67 to 69 follow the place of the word, counting the
// first as 66, so y is 68 for a marker and 69 for a segment.
constexpr SArgumentHelp kAddMarkerHelp {
    L"g AddMarker text x y | g AddMarker text begin end y | g AddMarker table | g AddMarker id caption xmin xmax "
    L"ymin ymax mode style width linecolor fillmode fillcolor halign valign textcolor pane... /X",
    L"text: the text of a marker (three words) or of a segment (four or more words)\n"
    L"x: the x value of the marker\n"
    L"y: the y value of the marker or the segment\n"
    L"begin: the x value where the segment begins\n"
    L"end: the x value where the segment ends, not below begin\n"
    L"table: a TABLE item with the fields parameter, number and string, one row per setting of a meta segment "
    L"(id, xmin, xmax, ymin, ymax, caption, mode, style, linewidth, linecolor, fillmode, fillcolor, halign, "
    L"valign, textcolor, splitters, valueaxis, min, max, mean, median, iqrmin, iqrmax, unit, invertSelected, "
    L"modifyKeys, font); the id row is needed\n"
    L"id: the name of the meta segment (one word, or any number of words with /X)\n"
    L"caption: the caption of the meta segment; * keeps it\n"
    L"xmin: the left edge of the meta segment\n"
    L"xmax: the right edge, not equal to xmin\n"
    L"ymin: the lower edge of the meta segment\n"
    L"ymax: the upper edge, not equal to ymin\n"
    L"mode: how the meta segment reacts to the mouse {Static: not at all; Button: as a button; MButton: it can "
    L"be moved; MHButton: moved along x; MVButton: moved along y; Window: moved and resized; HWindow: resized "
    L"along x; Horizontal: as HWindow; VWindow: resized along y; Vertical: as VWindow}\n"
    L"style: the drawing {box: a box; bar: a bar; none: no frame}\n"
    L"width=1: the line width, an integer from 0\n"
    L"linecolor: the line colour; " QOR_COLOR L"\n"
    L"fillmode: the inside {Transparent: not filled; Filled: filled}\n"
    L"fillcolor: the fill colour, else a tool bar button name (with /B a picture name), else a picture file\n"
    L"halign: the caption's place across {Center: centred; Left: at the left; Right: at the right}\n"
    L"valign: the caption's place upwards {Center: centred; Top: at the top; Bottom: at the bottom}\n"
    L"textcolor: the caption's colour; " QOR_COLOR L"\n"
    L"pane: a pane of the meta segment, 1 to 8; all panes when none is given\n"
    L"/X: the words are a meta segment whatever their number\n"
    L"/U: meta segment: the one of that id is updated, else a new record replaces it; marker: an arrow up\n"
    L"/S: meta segment: active\n"
    L"/D: meta segment: inactive (with /U); marker: an arrow down\n"
    L"/R: meta segment: sent as part of a batch, no words end the batch; marker: text at the right; segment: "
    L"text at the end\n"
    L"/L: marker: text at the left (else above); segment: text at the start (else centred)\n"
    L"/B: marker: text below; meta segment: fillcolor names a picture instead of a button\n"
    L"/M: marker: a stick (else a cross); meta segment: the panes are added\n"
    L"/C: meta segment: the panes start from none\n"
    L"/E: meta segment: the panes start from all and are toggled\n"
    L"/T: meta segment: the panes are toggled\n"
    L"/H: segment: the bar is drawn\n"
    L"/V: segment: not drawn at full height\n"
    L"/N: segment: no text\n"
    L"/I: a failure is given as a warning\n"
    QOR_OPTION_A,
    L"2: a meta segment without id (and without /R)\n"
    L"67: a marker's x or a segment's begin is no number, or no words or two words without /X\n"
    L"68: y or end is no number, or end is below begin\n"
    L"69: a segment's y is no number\n"
    L"321: xmin equals xmax\n"
    L"322: ymin equals ymax\n"
    L"394: the table has no id row\n"
    L"64: a row of the table is refused; the code is 64 plus the row's entry number\n" QOR_EDIT_ERROR,
};

// The id counts only together with /X. Without /X the segments of every pane go, even if a name is
// given, and /X without an id deletes all meta segments. The block serves both DelMarker and
// DeleteMarker.
constexpr SArgumentHelp kDelMarkerHelp {
    L"g DelMarker [id] /X /A",
    L"id: with /X: the meta segment to delete; none deletes all meta segments\n"
    L"/X: deletes meta segments; without /X the segments of every pane are deleted and the markers stay\n"
    QOR_OPTION_A,
    QOR_EDIT_ERROR,
};

// There is no /A because Print sets noCommit: copying, printing or saving does not apply pending
// edits. The proxy answers only yes or no, so a cancelled dialog and a file that was not written
// share code 376. Any word other than CLIPBOARD and PRINTER is a file name, so a misspelt CLIPBORD
// asks for a file of that name and gives no bad-word code.
constexpr SArgumentHelp kPrintHelp {
    L"g Print [target] /P /S /E /B /G",
    L"target: where the graph goes; any other word is the name of an image file to save (.emf a metafile, .pdf "
    L"a PDF, else by the image option); none shows the print dialog and prints {CLIPBOARD: copied to the "
    L"clipboard; PRINTER: printed}\n"
    QOR_PRINT_OPTIONS,
    L"376: the dialog was cancelled, the file was not written or the graph has no window\n" QOR_EDIT_ERROR,
};

// Style, followy and color are edits that wait for a commit, while the move or hide is sent to the
// proxy inside the handler; that is why a new followy cannot affect the move of its own command. x
// and y fall back to 0 when missing or unreadable, so showing the cursor again without them puts
// it at 0, 0. If shown is neither On nor Off the cursor is not moved, yet the other three settings
// are still edited. Unlike CursorMode the handler writes the colour directly and not through c.Of,
// so no /P is listed.
constexpr SArgumentHelp kPlayCursorHelp {
    L"g PlayCursor shown x y style followy color /A",
    L"shown: shows the play cursor at x and y, or hides it; another word changes nothing " QOR_ON_OFF L"\n"
    L"x=0: the x value of the play cursor\n"
    L"y=0: the y value of the play cursor\n"
    L"style: the shape; a word or its number from 0; * keeps it {VBar: a vertical bar; HBar: a horizontal bar; "
    L"VBarCross: a vertical bar with a cross; HBarCross: a horizontal bar with a cross; Cross: a cross; "
    L"Crosshair: a crosshair}\n"
    L"followy: the play cursor is drawn at y, else in the middle of the y range; * keeps it; a change "
    L"counts from the first move after the edits are applied: the move of the same command still "
    L"places the cursor by the old setting, also with /A " QOR_ON_OFF L"\n"
    L"color: the colour of the play cursor; " QOR_COLOR L"\n"
    QOR_OPTION_A,
    QOR_EDIT_ERROR,
};

// Shared by the scale, label and title positions of ZScale, so that the three lists cannot drift
// apart. It is removed with the other local macros at the end of the tables.
#define QOR_Z_POSITIONS L"{Off: none; Left: at the left; Right: at the right; Both: at both sides}"

// Each code is 65 plus the place of the word: position, the first, gives 66, minor, the fourth,
// 69, and depthy, the eleventh, 76. A word put in between moves all the codes after it. With /V
// the words are only min and max, so these become 66 and 67. Unlike the other settings, minor is
// not kept when it is missing: Left 0 5 also sets the minor divisions to 0. Giving only one of min
// and max is an error here, whereas XScale and YScale just do not set the range.
constexpr SArgumentHelp kZScaleHelp {
    L"g ZScale position min max minor labelpos unitshown unit titlepos title depthx depthy labels /I /V=R /A",
    L"position: where the z scale is; a word or its number from 0; * keeps it " QOR_Z_POSITIONS L"\n"
    L"min: the lowest level of the z range and view; given together with max\n"
    L"max: the highest level, above min\n"
    L"minor=0: the number of minor divisions of the z scale, -1 to 32, -1 as 0; a missing word sets 0\n"
    L"labelpos: where the z labels are; * keeps it " QOR_Z_POSITIONS L"\n"
    L"unitshown: the z unit is shown; * keeps it " QOR_ON_OFF L"\n"
    L"unit: the unit text of the z axis; * keeps it\n"
    L"titlepos: where the z title is; * keeps it " QOR_Z_POSITIONS L"\n"
    L"title: the title text of the z axis; * keeps it\n"
    L"depthx: the step of the depth along x, -1 to 1; * keeps it\n"
    L"depthy: the step of the depth along y, 0 to 1; * keeps it\n"
    L"labels: a TABLE item of z label rows, else the word is the number format of the labels\n"
    L"/I: with min and max: the z axis is inverted\n"
    L"/V=R: sets the z view to the two words min and max instead, clipped to the range; /V=R, or /V with the "
    L"one word R, resets the view to the range\n"
    QOR_OPTION_A,
    L"2: /V with fewer than two words\n"
    L"3: /V with more than two words\n"
    L"66: position is no z position, or with /V min is no number\n"
    L"67: min is no number, or with /V max is no number\n"
    L"68: max is no number\n"
    L"69: minor is no integer from -1 to 32\n"
    L"70: labelpos is no z position\n"
    L"71: unitshown is not On or Off\n"
    L"73: titlepos is no z position\n"
    L"75: depthx is no number from -1 to 1\n"
    L"76: depthy is no number from 0 to 1\n"
    L"77: the labels of the table could not be set\n"
    L"256: /V on a graph that cannot zoom\n"
    L"257: max is not above min\n"
    L"258: only one of min and max is given\n" QOR_EDIT_ERROR,
};

// Exactly two words are needed, so changing one setting takes a star for the other. The values 1
// to 3 are quarter turns and not degrees: 2 is stored as 180, and 450 as 90. The mirroring bits
// add up, so 3 is 1 for x plus 2 for y. The turn is stored before mirroring is checked, which is
// why code 67 does not mean that nothing has changed.
constexpr SArgumentHelp kOrientationHelp {
    L"g Orientation degrees mirroring /A",
    L"degrees: the turn of the graph, a multiple of 90 (stored as 0, 90, 180 or 270) or 1 to 3 quarter turns; "
    L"* keeps it\n"
    L"mirroring: the mirrored axes as bits, 0 to 3; * keeps them {0: none; 1: x inverted; 2: y inverted; 3: "
    L"both}\n"
    QOR_OPTION_A,
    L"2: fewer than two words\n"
    L"3: more than two words\n"
    L"66: degrees is no integer, multiple of 90 or 1 to 3\n"
    L"67: mirroring is no integer from 0 to 3; a turn given before it is still stored and applied with the "
    L"next commit\n" QOR_EDIT_ERROR,
};

// The graph's ability to zoom matters only for a toggle or Off; On is not among the cases that
// give 256. A script that may run again should name On or Off, since a command without a word
// reverses whatever is shown.
constexpr SArgumentHelp kOverviewHelp {
    L"g Overview [on] /A",
    L"on: the overview is shown; none toggles it " QOR_ON_OFF L"\n"
    QOR_OPTION_A,
    L"3: more than one word\n"
    L"66: on is not On or Off\n"
    L"256: a toggle or Off on a graph that cannot zoom\n" QOR_EDIT_ERROR,
};

// The meaning of the later words depends on the operation. Get and Set take the name second and
// the table third, whereas Settings and List have the table second. Delete uses its second word to
// choose between all, active and a named selection, so the name itself comes third. Code 67 is for
// the table of Settings, its second word; Get, Set and List share 68. Deactivate does the same as
// Activate with a third word Off.
constexpr SArgumentHelp kSelectionHelp {
    L"g Selection operation [name] [table] /A",
    L"operation: what is done; a word or its number from 0 {Get: the polygon of selection name into table, "
    L"replacing its entries: the points exactly as Set gave them, or as the user's last drawing of the "
    L"selection left them; Set: selection name gets the polygon of table; Settings: the settings rows of a "
    L"table (second word) into the selection its id row names, else the graph's defaults; List: the "
    L"selections into the table (second word), a new entry for each whose name is not yet in its id field, "
    L"filling those of the fields id, splitters, boundrect, text, modified and activated that it has; Delete: the selection name (second word all: every one, active: "
    L"the active one, else the third word names it); Activate: activates name, or deactivates it with the "
    L"third word Off; Deactivate: deactivates name}\n"
    L"name: the name of the selection\n"
    L"table: a parameter TABLE item of at least two fields, x and y; for Settings a table with the fields "
    L"parameter, number, integer and string (text, activecolor, inactivecolor, splitters, transparency, id)\n"
    QOR_OPTION_A,
    L"2: no operation, or Get, Set or Settings without their words\n"
    L"66: operation is no such word\n"
    L"67: Settings: the table is missing, lacks a field or its id names no selection\n"
    L"68: Get, Set or List: the table is missing or of the wrong kind\n"
    L"264: Get: the table cannot grow\n" QOR_EDIT_ERROR,
};

// The meta segments are found by name, so start has to match the numbering of the existing ones:
// with prefix w and start 5, entry 0 of classes is w5 and entry 2 is w7. The value in classes is a
// row of colors, not a colour. bounds decides whether missing meta segments are made or passed
// over, and it needs as many rows as classes because the two are read side by side.
constexpr SArgumentHelp kMarkerMapHelp {
    L"g MarkerMap prefix start classes colors [bounds] /S /I /A",
    L"prefix: the start of the names of the meta segments; entry i of classes is meta segment prefix followed "
    L"by start + i\n"
    L"start: the number of the first meta segment, an integer from 0\n"
    L"classes: a TABLE item whose first, numeric field gives each meta segment's class, the row of colors\n"
    L"colors: a TABLE item of rows red, green and blue, 0 to 255\n"
    L"bounds: a TABLE item of rows xmin, xmax, ymin, ymax, one per entry of classes; meta segments that do not "
    L"exist are made static and filled; without bounds only existing ones change\n"
    L"/S: new meta segments are active\n"
    L"/I: a failure is given as a warning\n"
    QOR_OPTION_A,
    L"2: fewer than four words\n"
    L"67: start is no integer from 0\n"
    L"68: classes is no table with a numeric first field and entries\n"
    L"69: colors is no table with a numeric first field and entries\n"
    L"70: bounds is no table with three numeric fields and as many entries as classes\n" QOR_EDIT_ERROR,
};

// The number of rows is written out: one row too many does not compile, but a number left too high
// fills the rest with empty rows whose texts are null. DeletePopup and DeleteMarker are rows of
// their own that point to the same block as DelPopup and DelMarker, so a search by either word
// finds the help and the text exists only once.
constexpr std::array<SWordHelp, 27> kCommands = { {
    { L"X", L"Connects the graph's x input to an output port, or disconnects it.", kXHelp },
    { L"Y", L"Connects a function input to its data and sets its type, pane and drawing; n alone removes it.",
      kYHelp },
    { L"Axis", L"Sets where the scale labels and axis titles are, their fonts and colours, units and margins.",
      kAxisHelp },
    { L"Frame", L"Sets the scales' places and colour, the grid, the minor divisions and the tick lengths.",
      kFrameHelp },
    { L"Markers", L"Shows or hides segments and markers and sets their fonts and colours.", kMarkersHelp },
    { L"BgColors", L"Sets the background colours around and inside the plot.", kBgColorsHelp },
    { L"Legend", L"Shows or hides the legend and sets its font and colour.", kLegendHelp },
    { L"Title", L"Shows or hides the title and sets its font, colour and text.", kTitleHelp },
    { L"XScale", L"Sets the x range, unit, title and labels, or the x view.", kXScaleHelp },
    { L"YScale", L"Sets the y range, unit, title and labels, or the y view.", kYScaleHelp },
    { L"Splitters", L"Chooses the panes that are shown.", kSplittersHelp },
    { L"CursorMode", L"Sets which cursors are shown, their shape, colours, coupling and limits.", kCursorModeHelp },
    { L"CursorPosition", L"Moves cursor 1 or 2 to a position.", kCursorPositionHelp },
    { L"AddPopup", L"Adds script items to the graph's context menu.", kAddPopupHelp },
    { L"SetPopup", L"Enables, disables, checks or unchecks script items of the context menu.", kSetPopupHelp },
    { L"DelPopup", L"Removes the script items of the context menu.", kDelPopupHelp },
    { L"DeletePopup", L"The same as DelPopup.", kDelPopupHelp },
    { L"AddMarker", L"Adds a marker, a segment or a meta segment.", kAddMarkerHelp },
    { L"DelMarker", L"Deletes the segments (the markers stay), or meta segments.", kDelMarkerHelp },
    { L"DeleteMarker", L"The same as DelMarker.", kDelMarkerHelp },
    { L"Print", L"Copies the graph to the clipboard, prints it or saves it as an image file.", kPrintHelp },
    { L"PlayCursor", L"Shows, moves or hides the play cursor and sets its shape and colour.", kPlayCursorHelp },
    { L"ZScale", L"Sets the z range, scale, labels, title and depth, or the z view.", kZScaleHelp },
    { L"Orientation", L"Turns and mirrors the graph.", kOrientationHelp },
    { L"Overview", L"Shows or hides the overview, or toggles it.", kOverviewHelp },
    { L"Selection", L"Gets, sets, lists, deletes, activates or deactivates selections.", kSelectionHelp },
    { L"MarkerMap", L"Colours (and places) meta segments by class from tables.", kMarkerMapHelp },
} };

// These rows have no codes text, and those without arguments have no argument text either; both
// are null and not empty, so whoever prints a row must test for null first. Not every attribute
// only reads: SEGMENTS with a change word, DISABLEREDRAW and ENABLEREDRAW act on the graph and
// answer with an empty text. The numbers of CURSORMODE are the cases of the CursorMode keyword, so
// 3 is both cursors. The row count has to be kept exact, as for the commands.
constexpr std::array<SWordHelp, 14> kAttributes = { {
    { L"FUNCTIONS", L"The number of functions (inputs with a type).", { L"g[!FUNCTIONS]", nullptr, nullptr } },
    { L"DISPLAY", L"The name of the graph's DISPLAY item, * for none.", { L"g[!DISPLAY]", nullptr, nullptr } },
    { L"INDEX", L"The graph's number in its display's layout, -1 for none.", { L"g[!INDEX]", nullptr, nullptr } },
    { L"INPUTS", L"The number of function inputs, or the type word of one function.",
      { L"g[!INPUTS,n]", L"n: a function number; its type word (XYPlot, Spectrogram, Waterfall, Parameter or "
        L"Waveform), * for none; without n the number of inputs", nullptr } },
    { L"SEGMENTS", L"The number of meta segments, one meta segment, or a change of one.",
      { L"g[!SEGMENTS,segment,change,x0,x1,y0,y1]",
        L"segment: the number or name of a meta segment: its number, id, active and modified (0 or 1), x0 x1 y0 y1; "
        L"without it the number of meta segments\n"
        L"change: changes the meta segment, the answer is empty {select: activates it; deselect: deactivates "
        L"it; coordinates: sets its x bounds and, with y0 and y1, its y bounds}\n"
        L"x0: with coordinates: one x bound\n"
        L"x1: with coordinates: the other x bound\n"
        L"y0: with coordinates: one y bound\n"
        L"y1: with coordinates: the other y bound", nullptr } },
    { L"RANGE", L"The x and y ranges, and the z range of a graph with a z axis.", { L"g[!RANGE]", nullptr, nullptr } },
    { L"ORIENTATION", L"The turn in degrees and the mirroring bits.", { L"g[!ORIENTATION]", nullptr, nullptr } },
    { L"VIEW", L"The x and y views, and the z view of a graph with a z axis.", { L"g[!VIEW]", nullptr, nullptr } },
    { L"MODE", L"The zoom mode: overview, view (the x or y view differs from its range) or range.",
      { L"g[!MODE]", nullptr, nullptr } },
    { L"CURSORMODE", L"The cursors shown: 0 none, 1 cursor 1, 2 cursor 2, 3 both.",
      { L"g[!CURSORMODE]", nullptr, nullptr } },
    { L"CURSORLIMIT", L"How far the cursors may move: range, view or none.",
      { L"g[!CURSORLIMIT]", nullptr, nullptr } },
    { L"ACTIVESPLITTER", L"The index of the graph's active pane from 0; -1 without a display.",
      { L"g[!ACTIVESPLITTER]", nullptr, nullptr } },
    { L"DISABLEREDRAW", L"Stops the graph's redrawing; the answer is empty.",
      { L"g[!DISABLEREDRAW]", nullptr, nullptr } },
    { L"ENABLEREDRAW", L"Lets the graph redraw again; the answer is empty.",
      { L"g[!ENABLEREDRAW]", nullptr, nullptr } },
} };

// clang-format on

#undef QOR_Z_POSITIONS
#undef QOR_OPTION_A
#undef QOR_EDIT_ERROR
#undef QOR_SCALE_ARGUMENTS
#undef QOR_SCALE_ERRORS
#undef QOR_COPY_PRINT_OPTIONS

} // namespace

// clang-format off
const SArgumentHelp kGraphNewHelp {
    L"NEW GRAPH name inputs display [row [column]] /N /O /B=Off /C=Off /S /I /U /G /A",
    L"inputs: the number of function inputs, from 1\n"
    L"display: the DISPLAY item, which has a window, that holds the graph\n"
    L"row=0: the row of the display's layout, from 0\n"
    L"column=0: the place in the row, 0, or 0 or 1 in a row of two graphs\n"
    L"/N: the context menu has no Copy/Print item\n"
    L"/O: the graph cannot zoom\n"
    L"/B=On: whether the panes have activation strips {On: with strips; Off: without}\n"
    L"/C=On: the graph's pane option {On: on; Off: off}\n"
    L"/S: the graph's create option is 1\n"
    L"/I: 331 (the graph could not be made) is given as a warning\n"
    L"/U: the item guards the other items of the shell; lowercase /u protects the item instead\n"
    L"/G: the item is temporary\n"
    L"/A: accepted; no effect",
    L"2: fewer than the inputs and the display\n"
    L"5: /B or /C is not On or Off, or /U while a guard exists\n"
    L"67: display is no DISPLAY item with a window\n"
    L"68: row is no integer\n"
    L"69: column is no integer\n"
    L"265: no name could be made\n"
    L"331: the graph could not be made\n"
    L"426: an option NEW GRAPH does not take\n"
    L"467: row is no row of the display\n"
    L"468: column is no place of the row\n"
    L"469: inputs is no integer from 1",
};
// clang-format on

std::span<const SWordHelp> GraphCommandHelp()
{
    // The span points into an array with static storage, so it stays valid for the whole run and
    // callers need not copy the rows.
    return kCommands;
}

// Kept apart from the commands because an attribute is written inside g[!...] and not as a keyword
// after the item's name; a caller that wants the whole help of a graph has to read both spans.
std::span<const SWordHelp> GraphAttributeHelp()
{
    // The view is read-only and covers all rows in the order of the table, so moving a row there
    // changes the order in which a caller meets it.
    return kAttributes;
}

} // namespace qor
