// Help texts that the DISPLAY and the GRAPH sub-commands share: the colour, font, on/off and position
// words, and the lines of the settings both kinds take (markers, ticks, printing, pop-up items).
// Macros of wide string literals, so that a row's help joins them with its own text; they stay
// defined to the end of the help source that includes this header.
#pragma once

#define QOR_COLOR L"a colour name, its number from 0, or R:G:B with red, green and blue 0 to 255; * keeps it"
#define QOR_COLOR_INDEX L"a colour name or its number from 0; * keeps it"
#define QOR_FONT                                                                                             \
    L"a font face:size:style, style letters B bold, M medium, N normal, I italic, U underline; * keeps it"
#define QOR_ON_OFF L"{On: yes; Off: no; 1: On; 0: Off}"
#define QOR_X_POSITIONS L"{Off: none; Above: above the plot; Below: below the plot; Both: above and below}"
#define QOR_Y_POSITIONS L"{Off: none; Left: left of the plot; Right: right of the plot; Both: left and right}"
#define QOR_OPTION_P L"/P: the colour words set the printer colours instead of the screen colours\n"

// The lines of Markers after shown.
#define QOR_MARKER_LINES                                                                                     \
    L"stacked: how segments are placed; * keeps it {On: in rows, so that overlapping segments do not "       \
    L"cover each other; Off: each at its own y value; 1: On; 0: Off}\n"                                      \
    L"font: the font of segments and markers; " QOR_FONT L"\n"                                               \
    L"color: the colour of segments and markers; " QOR_COLOR L"\n"                                           \
    L"metafont: the font of new meta segments; " QOR_FONT L"\n"                                              \
    L"metaline: the line colour of new meta segments; " QOR_COLOR L"\n"                                      \
    L"metafill: the fill colour of new meta segments; " QOR_COLOR L"\n"                                      \
    L"metatext: the text colour of new meta segments; " QOR_COLOR L"\n"

#define QOR_TICK_LINES                                                                                       \
    L"majortick: the length of the major ticks; 0 or no number keeps it\n"                                   \
    L"minortick: the length of the minor ticks; 0 or no number keeps it\n"

#define QOR_PRINTER_COLOURS_LINE L"/P: the colours are the printer colours\n"

// The options of Print; without the last line feed.
#define QOR_PRINT_OPTIONS                                                                                    \
    L"/P: printer colours; kept for later copies and prints\n"                                               \
    L"/S: screen colours; kept for later copies and prints\n"                                                \
    L"/E: image option 0, a metafile; kept\n"                                                                \
    L"/B: image option 1, a raster image by the file's extension; kept\n"                                    \
    L"/G: image option 2, a raster image by the file's extension; kept"

// The options of SetPopup.
#define QOR_POPUP_STATE_LINES                                                                                \
    L"/E: the items are enabled\n"                                                                           \
    L"/D: the items are disabled\n"                                                                          \
    L"/C: the items are checked\n"                                                                           \
    L"/U: the items are unchecked\n"
