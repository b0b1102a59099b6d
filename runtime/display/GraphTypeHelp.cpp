/*
 * Holds the help texts for the arguments of the graph type words as constant data and hands them
 * out as one read-only table. Text that several types share is kept in macros, because adjacent
 * string literals join at compile time while named constants would not. Each type's record
 * consists of a usage line, the argument lines and the error lines, and two keyword rows share
 * each record. The macros end with the table, and GraphFunctionTypeHelp is the way out.
 */
#include "runtime/display/GraphTypeHelp.h"

#include <array>

namespace qor {

namespace {

// The words every type shares: the function number, its source and its pane. Only a
// spectrogram's data set reads a binary data file; the other types take the item and draw
// nothing from it.
#define QOR_GRAPH_Y_HEAD(file)                                                                               \
    L"n: the function number; * for a new input, else the number of an input the graph has, from 0\n"        \
    L"source: the data; the output of a VALUE item or an SPU item's output named spu.output, a binary data " \
    L"file item (" file L") or a TABLE item (accepted, feeds nothing)\n"                                     \
    L"pane=1: the pane of the function, 1 to 8; another number puts it in no pane\n"

// This and the next macro are arguments for QOR_GRAPH_Y_HEAD, which sets them in brackets in the
// middle of its source line, so neither may end with a line break.
#define QOR_GRAPH_Y_FILE_READ                                                                                \
    L"its records are the spectra: the graph reads those of the x range shown from the file"

// Passed by the four types other than Spectrogram.
#define QOR_GRAPH_Y_FILE_UNREAD L"accepted, feeds nothing: only a spectrogram reads such a file"

// Continues a colour word's line, hence the leading semicolon and no line break; each use adds
// L"\n" itself.
#define QOR_GRAPH_Y_COLOR_WORDS                                                                              \
    L"; a colour name, its number from 0, or R:G:B with red, green and blue 0 to 255"

// Ends with a line break, so the next piece starts a line of its own. The width value is one less
// than the pixels: 0 draws 1 pixel, 4 draws 5.
#define QOR_GRAPH_Y_LINE                                                                                     \
    L"linestyle=Solid: the line style of the pen {Solid: solid; Dash: dashed; Dot: dotted}\n"                \
    L"width=0: the line width, 0 to 4 for 1 to 5 pixels; another value keeps the width\n"

// Shares the draw flags with the style (bits 0 and 1) and the gap flag (bit 2). For an XYPlot,
// Points with a gap value and Circle gives 1 + 4 + 3 * 8 = 29.
#define QOR_GRAPH_Y_SYMBOL                                                                                   \
    L"symbol=None: the data symbol at each point, stored in bits 3 to 5 of the draw flags (the value below " \
    L"times 8) {None: 0, no symbol; Square: 1; Triangle: 2; Circle: 3; Cross: 4; Diamond: 5}\n"

// Used by all five records. The first word after pane differs by type: color for XYPlot, size for
// the others.
#define QOR_GRAPH_Y_REALTIME                                                                                 \
    L"/R: given with the first word after pane: the data set is real-time (drawn as it arrives, no "         \
    L"history); that word without /R turns it off\n"

// For the types with colour words. Spectrogram has none and words its own /P line for the palette.
#define QOR_GRAPH_Y_PRINT L"/P: the colour words set the printer colours instead of the screen colours\n"

// Only for XYPlot and Parameter, where it closes the argument text and so has no final line break;
// a piece placed after it must bring one. The flag it describes is bit 2 of the draw flags,
// between the style bits and the symbol bits.
#define QOR_GRAPH_Y_GAP                                                                                      \
    L"/F=0: only with a style word: sets the gap flag (draw flag 4) and makes the option's value the gap "   \
    L"value (0 when it is no number); values equal to it are undefined and drawn as gaps; a style word "     \
    L"without /F clears the gap flag"

// One list for all five records, in rising order of code. Each line but the last ends with a line
// break, so a code added at the end needs one put before it.
#define QOR_GRAPH_Y_ERRORS                                                                                   \
    L"2: n names a function that has no type yet and Type is missing\n"                                      \
    L"59: n is no input of the graph\n"                                                                      \
    L"66: n is no integer or is negative\n"                                                                  \
    L"68: Type is no graph type word\n"                                                                      \
    L"370: the graph has no input n\n"                                                                       \
    L"372: the input could not be connected to source\n"                                                     \
    L"373: the function could not be made\n"                                                                 \
    L"397: source is no output port, binary data file or TABLE item\n"                                       \
    L"470: the new input could not be made"

// clang-format off

constexpr SArgumentHelp kXYHelp {
    L"g Y n source XYPlot pane color style linestyle width symbol /R /P /F=gap",
    QOR_GRAPH_Y_HEAD(QOR_GRAPH_Y_FILE_UNREAD)
    L"color=WHITE: the colour of the curve" QOR_GRAPH_Y_COLOR_WORDS L"\n"
    L"style=Lines: how the points are drawn, stored in bits 0 and 1 of the draw flags, which are this value "
    L"+ 4 for the gap flag + 8 times the symbol {Lines: 0, lines between the points; Points: 1, dots; Area: 2, "
    L"the area under the curve filled; Steps: 0, lines as Lines; None: 3, no line, only the symbols}\n"
    QOR_GRAPH_Y_LINE QOR_GRAPH_Y_SYMBOL QOR_GRAPH_Y_REALTIME QOR_GRAPH_Y_PRINT QOR_GRAPH_Y_GAP,
    QOR_GRAPH_Y_ERRORS,
};

// The style line is written out here and not shared with XYPlot because the same words have other
// numbers: Points is 3 here and 1 there, Steps 1 here and 0 there. Points with a gap value and
// Cross is thus 3 + 4 + 32 = 39 here, but 37 for an XYPlot.
constexpr SArgumentHelp kParameterHelp {
    L"g Y n source Parameter pane size color style linestyle width symbol /R /P /F=gap",
    QOR_GRAPH_Y_HEAD(QOR_GRAPH_Y_FILE_UNREAD)
    L"size=100: the number of values the track shows across the x view; kept only when above 1\n"
    L"color=WHITE: the colour of the track" QOR_GRAPH_Y_COLOR_WORDS L"\n"
    L"style=Lines: how the values are drawn, stored in bits 0 and 1 of the draw flags, which are this value "
    L"+ 4 for the gap flag + 8 times the symbol {Lines: 0, lines between the values; Steps: 1, a step from "
    L"each value to the next; Area: 2, the area under the track filled; Points: 3, dots; None: 3, dots as "
    L"Points}\n"
    QOR_GRAPH_Y_LINE QOR_GRAPH_Y_SYMBOL QOR_GRAPH_Y_REALTIME QOR_GRAPH_Y_PRINT QOR_GRAPH_Y_GAP,
    QOR_GRAPH_Y_ERRORS,
};

// The one record whose source line says that a binary data file is read. The z limits work as a
// pair: zmin 40 with zmax 80 sets the range, while 40 alone, or 40 with 40, sets nothing. There is
// no style word, so the symbol and gap pieces are left out.
constexpr SArgumentHelp kSpectrogramHelp {
    L"g Y n source Spectrogram pane size zmin zmax palette /R /P",
    QOR_GRAPH_Y_HEAD(QOR_GRAPH_Y_FILE_READ)
    L"size=100: the number of spectra one transfer spreads over the time axis; kept only when above 1; given "
    L"at all, the graph gets a z axis\n"
    L"zmin: the lowest level of the z range and view; set only together with zmax\n"
    L"zmax: the highest level of the z range and view; set only when above zmin\n"
    L"palette: a TABLE item with the fields R, G and B (0 to 255) and 2 to 256 entries, the colours from the "
    L"lowest level up; another table or word keeps the palette\n"
    QOR_GRAPH_Y_REALTIME
    L"/P: the palette is the printer palette instead of the screen palette",
    QOR_GRAPH_Y_ERRORS,
};

// Takes the line and printer pieces but not the symbol and gap ones, as it has no style word. The
// words in the usage line stand in the same order as their explanations, and a new word has to go
// into both.
constexpr SArgumentHelp kWaterfallHelp {
    L"g Y n source Waterfall pane size lines linecolor fillcolor linestyle width /R /P",
    QOR_GRAPH_Y_HEAD(QOR_GRAPH_Y_FILE_UNREAD)
    L"size=100: the number of spectra one transfer spreads over the time axis; kept only when above 1; given "
    L"at all, the graph gets a z axis\n"
    L"lines: the number of spectra stacked in the view; kept only when above 1\n"
    L"linecolor=WHITE: the colour of the curves; printer default BLACK" QOR_GRAPH_Y_COLOR_WORDS L"\n"
    L"fillcolor=WHITE: the colour under each curve; printer default BLACK" QOR_GRAPH_Y_COLOR_WORDS L"\n"
    QOR_GRAPH_Y_LINE QOR_GRAPH_Y_REALTIME QOR_GRAPH_Y_PRINT,
    QOR_GRAPH_Y_ERRORS,
};

// Its style line gives no numbers, unlike those of XYPlot and Parameter, and the line, symbol and
// gap pieces are absent because the usage line has no such words. The commas after the usage,
// argument and error texts matter: without one, two neighbouring texts would join into a single
// string.
constexpr SArgumentHelp kWaveformHelp {
    L"g Y n source Waveform pane size color style wrap /R /P",
    QOR_GRAPH_Y_HEAD(QOR_GRAPH_Y_FILE_UNREAD)
    L"size[samples]=100: the number of samples the x range spans; kept only when above 1\n"
    L"color=WHITE: the colour of the waveform" QOR_GRAPH_Y_COLOR_WORDS L"\n"
    L"style=Lines: how the columns are drawn {Lines: the lines of the minima and maxima; Points: as Lines; "
    L"Area: the space between minima and maxima filled; Steps: as Lines; None: nothing}\n"
    L"wrap=Off: what happens when all columns are filled {On: new columns replace the oldest; Off: new "
    L"columns are dropped; 1: On; 0: Off}\n"
    QOR_GRAPH_Y_REALTIME QOR_GRAPH_Y_PRINT,
    QOR_GRAPH_Y_ERRORS,
};

// In the order of the graph type keywords; a type with a second keyword has a row for each.
constexpr std::array<SWordHelp, 10> kRows = { {
    { L"XYPlot", L"A curve of y over x: the graph's x input gives the x values, the function's input the y values.",
      kXYHelp },
    { L"Function", L"The same as XYPlot.", kXYHelp },
    { L"Spectrogram", L"Spectra over time as colour levels from a palette.", kSpectrogramHelp },
    { L"ColorSpectrogram", L"The same as Spectrogram.", kSpectrogramHelp },
    { L"Waterfall", L"The newest spectra stacked as filled curves in a three-dimensional view.", kWaterfallHelp },
    { L"3DSpectrogram", L"The same as Waterfall.", kWaterfallHelp },
    { L"Parameter", L"A parameter track over time (F0, a formant, a level): a strip chart of the newest values of one "
      L"input.", kParameterHelp },
    { L"Parameter", L"The same as Parameter; reached only by its number, 7.", kParameterHelp },
    { L"Waveform", L"A signal over time as columns of its minima and maxima.", kWaveformHelp },
    { L"Signal", L"The same as Waveform.", kWaveformHelp },
} };
// clang-format on

#undef QOR_GRAPH_Y_HEAD
#undef QOR_GRAPH_Y_FILE_READ
#undef QOR_GRAPH_Y_FILE_UNREAD
#undef QOR_GRAPH_Y_COLOR_WORDS
#undef QOR_GRAPH_Y_LINE
#undef QOR_GRAPH_Y_SYMBOL
#undef QOR_GRAPH_Y_REALTIME
#undef QOR_GRAPH_Y_PRINT
#undef QOR_GRAPH_Y_GAP
#undef QOR_GRAPH_Y_ERRORS

} // namespace

// The span points into constant data with static lifetime, so a caller may keep it. A row's
// position is its keyword's index: Waterfall is row 4, the word index FormatFunctionType uses for
// that type. Removing the second Parameter row would move Waveform from 8 to 7.
std::span<const SWordHelp> GraphFunctionTypeHelp()
{
    return kRows;
}

} // namespace qor
