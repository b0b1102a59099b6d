// The word lists of the keyword tables. A word's list index is what a lookup returns, so the
// order of every list is part of the script language.
#include "base/text/KeywordTables.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <utility>

namespace qor {

namespace {

// function names of the simple expression evaluator
constexpr const wchar_t* kEvalFunctions[]
    = { L"RAND", L"LRAN", L"SETLRAN", L"SIN", L"COS", L"TAN", L"ASIN", L"ACOS", L"ATAN", L"EXP", L"LOG",
          L"LN", L"SQRT", L"ABS", L"INT", L"ROUND", L"DB", L"SINX", L"SINC", L"SIGN", L"HZ2BARK", L"BARK2HZ",
          L"BIT", L"FLOOR", L"ISERR", L"ISERROR", L"ISWARNING", L"ISWARN", L"NPOW2", L"CENT", nullptr };

// DDECONV item attributes
constexpr const wchar_t* kDdeConvAttributes[]
    = { L"SERVICE", L"TOPIC", L"SERVICEFORMATS", L"ADVISE", nullptr };

// MENU (dialog) item attributes
constexpr const wchar_t* kMenuAttributes[]
    = { L"MODE", L"STYLE", L"WINDOW", L"TITLE", L"BACKGROUNDCOLOR", L"CONTROLS", L"PARENT", L"DISPLAY",
          L"DIALOGMODE", L"DIALOGONLY", L"FOCUS", L"NFREE", L"FOREGROUND", L"EDITING", nullptr };

// DISPLAY item attributes
constexpr const wchar_t* kDisplayAttributes[] = { L"MODE", L"STYLE", L"WINDOW", L"TITLE", L"NROWS", L"NCOLS",
    L"HROWS", L"WCOLS", L"GRAPHS", L"ACTIVEGRAPH", L"FULLSCREEN", L"DIALOGITEM", L"DIALOGMODE",
    L"DIALOGALIGN", L"ONTOP", L"FOREGROUND", nullptr };

// TABLE item attributes of one entry or field
constexpr const wchar_t* kTableEntryAttributes[] = { L"TAGGED", L"EDITABLE", L"VUSERDEFAULT", nullptr };

// FILE item attributes
constexpr const wchar_t* kFileAttributes[]
    = { L"PATH", L"DRIVE", L"DIRECTORY", L"NAME", L"EXTENSION", L"CREATED", L"MODIFIED", L"ATTRIBUTES",
          L"ACCESS", L"SIZE", L"TYPE", L"SHELL", L"USERS", L"LASTACCESS", L"BININFO", L"CHANGED", L"FILENAME",
          L"MTSTAMP", L"CTSTAMP", L"ATSTAMP", L"UNCPATH", L"UNCDIRECTORY", nullptr };

// binary data file attributes of FILE items
constexpr const wchar_t* kBinaryFileAttributes[]
    = { L"DATA", L"DATATYPE", L"NROW", L"NCOL", L"NWRITTEN", nullptr };

// GRAPH item attributes
constexpr const wchar_t* kGraphAttributes[] = { L"FUNCTIONS", L"DISPLAY", L"INDEX", L"INPUTS", L"SEGMENTS",
    L"RANGE", L"ORIENTATION", L"VIEW", L"MODE", L"CURSORMODE", L"CURSORLIMIT", L"ACTIVESPLITTER",
    L"DISABLEREDRAW", L"ENABLEREDRAW", nullptr };

// INSTANCE item attributes
constexpr const wchar_t* kInstanceAttributes[] = { L"CLASS", L"PARENT", L"VARIABLE", L"SHELL", L"BASE",
    L"USERS", L"MEMBERSCOPE", L"REFLECTION", L"INSTANCEOF", L"IS_A", L"INSTANCE_OF", L"ISA", nullptr };

// IP item attributes
constexpr const wchar_t* kIpAttributes[] = { L"LADDR", L"LPORT", L"RADDR", L"RPORT", L"PROTOCOL", L"SERVER",
    L"CONNECTIONS", L"MESSAGES", L"READY", L"RC", L"EMSG", nullptr };

// SPU item attributes
constexpr const wchar_t* kSpuAttributes[] = { L"MODE", L"NRUN", L"MAXRUN", L"CODE", L"NOUTPUT", L"OUTPUTS",
    L"THREAD", L"DONE", L"MASTER", L"FAILED", L"EMSG", L"NINPUT", L"INPUTS", L"LASTERROR", nullptr };

// TABLE item attributes
constexpr const wchar_t* kTableAttributes[]
    = { L"IO", L"LSEP", L"VSEP", L"NUMFORMAT", L"INTFORMAT", L"EXTENDED", L"DIRECTORY", L"PARAMETER",
          L"SHELL", L"RANGED", L"FIELDS", L"USERS", L"NROW", L"NCOL", L"STARTSZ", L"CHUNKSZ", L"MEMORY",
          L"SORT", L"HASFIELD", L"ICOLUNDEFINED", L"NCOLUNDEFINED", L"TAGGED", nullptr };

// VALUE item attributes
constexpr const wchar_t* kValueAttributes[] = { L"INPUT", L"OUTPUT", L"TYPE", L"DATA", L"TIMER", L"TIMEOUT",
    L"ELAPSED", L"DIFFTIME", L"DATAONLY", L"NROW", L"NCOL", nullptr };

// WAVE item attributes
constexpr const wchar_t* kWaveAttributes[] = { L"TYPE", L"BEGIN", L"LENGTH", L"CHANNELS", L"SRATE", L"DEVICE",
    L"POSITION", L"PROGRESS", L"INDEVICES", L"INSELECTED", L"OUTDEVICES", L"OUTSELECTED", L"INCAPS",
    L"OUTCAPS", L"SIGNAL", L"PLAYGAIN", L"PLAYSRATE", L"MODE", nullptr };

// XML attributes of FILE items
constexpr const wchar_t* kXmlAttributes[] = { L"XROOT", L"XPARENT", L"XPARENTPATH", L"XELEMENTS", L"XALL",
    L"XTAG", L"XATTRIBUTES", L"XEMPTY", L"XCDATA", L"XCHILDS", L"XSIZE", L"XDATA", L"XNODETYPE", L"XCHILDREN",
    L"XPRINT", L"XPOS", nullptr };

// statement commands of the interpreter: argument shift and macro calls
constexpr const wchar_t* kInterpreterCommands[]
    = { L"SHIFT", L"GOSUB", L"GOSUBX", L"DISPATCH", L"MACRO", L"MACROX", L"SHELL", nullptr };

// GRAPH item command: cursor range modes
constexpr const wchar_t* kCursorRangeModes[] = { L"Range", L"View", L"None", nullptr };

// GRAPH item command: which cursors are enabled
constexpr const wchar_t* kCursorEnableModes[] = { L"Off", L"1", L"2", L"Both", nullptr };

// GRAPH item command: cursor kinds
constexpr const wchar_t* kCursorKinds[] = { L"Cross", L"Crosshair", L"HBar", L"VBar", L"HBarCross",
    L"VBarCross", L"RangeSelection", L"Harmonic", L"YHarmonic", L"CrossCircle", L"CrossSquare", nullptr };

// GRAPH item command: draw styles
constexpr const wchar_t* kDrawStyles[] = { L"Lines", L"Points", L"Area", L"Steps", L"None", nullptr };

// GRAPH item command: draw symbols
constexpr const wchar_t* kDrawSymbols[]
    = { L"None", L"Square", L"Triangle", L"Circle", L"Cross", L"Diamond", nullptr };

// Frame option of DISPLAY and GRAPH commands
constexpr const wchar_t* kFrameModes[] = { L"Off", L"X", L"Y", L"Both", nullptr };

// GRAPH item command: line styles
constexpr const wchar_t* kLineStyles[] = { L"Solid", L"Dash", L"Dot", nullptr };

// GRAPH item command: play-cursor styles
constexpr const wchar_t* kPlayCursorStyles[]
    = { L"VBar", L"HBar", L"VBarCross", L"HBarCross", L"Cross", L"Crosshair", nullptr };

// columns of scale-label tables
constexpr const wchar_t* kScaleLabelColumns[]
    = { L"label", L"majortick", L"minortick", L"majorgrid", L"minorgrid", nullptr };

// GRAPH item command: sub-operations
constexpr const wchar_t* kGraphSubOperations[]
    = { L"Get", L"Set", L"Settings", L"List", L"Delete", L"Activate", L"Deactivate", nullptr };

// X label positions
constexpr const wchar_t* kXLabelPositions[] = { L"Off", L"Above", L"Below", L"Both", nullptr };

// Y label positions
constexpr const wchar_t* kYLabelPositions[] = { L"Off", L"Left", L"Right", L"Both", nullptr };

// Z label positions
constexpr const wchar_t* kZLabelPositions[] = { L"Off", L"Left", L"Right", L"Both", nullptr };

// colour names of DISPLAY and GRAPH options
constexpr const wchar_t* kColors[] = { L"ALICEBLUE", L"ANTIQUEWHITE", L"AQUA", L"AQUAMARINE", L"AZURE",
    L"BEIGE", L"BISQUE", L"BLACK", L"BLANCHEDALMOND", L"BLUE", L"BLUEVIOLET", L"BROWN", L"BURLYWOOD",
    L"CADETBLUE", L"CHARTREUSE", L"CHOCOLATE", L"CORAL", L"CORNFLOWERBLUE", L"CORNSILK", L"CRIMSON", L"CYAN",
    L"DARKBLUE", L"DARKCYAN", L"DARKGOLDENROD", L"DARKGRAY", L"DARKGREEN", L"DARKKHAKI", L"DARKMAGENTA",
    L"DARKOLIVEGREEN", L"DARKORANGE", L"DARKORCHID", L"DARKRED", L"DARKSALMON", L"DARKSEAGREEN",
    L"DARKSLATEBLUE", L"DARKSLATEGRAY", L"DARKTURQUOISE", L"DARKVIOLET", L"DEEPPINK", L"DEEPSKYBLUE",
    L"DIMGRAY", L"DODGERBLUE", L"FIREBRICK", L"FLORALWHITE", L"FORESTGREEN", L"FUCHSIA", L"GAINSBORO",
    L"GHOSTWHITE", L"GOLD", L"GOLDENROD", L"GRAY", L"GREEN", L"GREENYELLOW", L"HONEYDEW", L"HOTPINK",
    L"INDIANRED", L"INDIGO", L"IVORY", L"KHAKI", L"LAVENDER", L"LAVENDERBLUSH", L"LAWNGREEN", L"LEMONCHIFFON",
    L"LIGHTBLUE", L"LIGHTCORAL", L"LIGHTCYAN", L"LIGHTGOLDENRODYELLOW", L"LIGHTGREEN", L"LIGHTGREY",
    L"LIGHTPINK", L"LIGHTSALMON", L"LIGHTSEAGREEN", L"LIGHTSKYBLUE", L"LIGHTSLATEGRAY", L"LIGHTSTEELBLUE",
    L"LIGHTYELLOW", L"LIME", L"LIMEGREEN", L"LINEN", L"MAGENTA", L"MAROON", L"MEDIUMAQUAMARINE",
    L"MEDIUMBLUE", L"MEDIUMORCHID", L"MEDIUMPURPLE", L"MEDIUMSEAGREEN", L"MEDIUMSLATEBLUE",
    L"MEDIUMSPRINGGREEN", L"MEDIUMTURQUOISE", L"MEDIUMVIOLETRED", L"MIDNIGHTBLUE", L"MINTCREAM", L"MISTYROSE",
    L"MOCCASIN", L"NAVAJOWHITE", L"NAVY", L"NAVYBLUE", L"OLDLACE", L"OLIVE", L"OLIVEDRAB", L"ORANGE",
    L"ORANGERED", L"ORCHID", L"PALEGOLDENROD", L"PALEGREEN", L"PALETURQUOISE", L"PALEVIOLETRED",
    L"PAPAYAWHIP", L"PEACHPUFF", L"PERU", L"PINK", L"PLUM", L"POWDERBLUE", L"PURPLE", L"RED", L"ROSYBROWN",
    L"ROYALBLUE", L"SADDLEBROWN", L"SALMON", L"SANDYBROWN", L"SEAGREEN", L"SEASHELL", L"SIENNA", L"SILVER",
    L"SKYBLUE", L"SLATEBLUE", L"SLATEGRAY", L"SNOW", L"SPRINGGREEN", L"STEELBLUE", L"TAN", L"TEAL",
    L"THISTLE", L"TOMATO", L"TURQUOISE", L"VIOLET", L"WHEAT", L"WHITE", L"WHITESMOKE", L"YELLOW",
    L"YELLOWGREEN", nullptr };

// MENU item: control properties
constexpr const wchar_t* kMenuControlProperties[] = { L"TITLE", L"BITMAP", L"FOCUS", L"INPUT", nullptr };

// MENU item: dialog control types
constexpr const wchar_t* kDialogControlTypes[]
    = { L"STATIC", L"BUTTON", L"CHECKBOX", L"EDIT", L"COMBOBOX", L"LISTBOX", L"SLIDER", L"PROGRESS", L"SPIN",
          L"GROUPBOX", L"RADIOBUTTON", L"LISTVIEW", L"TREEVIEW", nullptr };

// DCOM item command
constexpr const wchar_t* kDcomCommands[] = { L"INVOKEMETHOD", L"SETDATA", L"GETDATA", nullptr };

// DDECONV item command
constexpr const wchar_t* kDdeConvCommands[]
    = { L"POKE", L"REQUEST", L"ADVISE", L"STOPADVISE", L"EXECUTE", nullptr };

// DDE clipboard formats
constexpr const wchar_t* kDdeFormats[] = { L"TEXT", L"XLTABLE", L"CSV", L"UNICODETEXT", nullptr };

// VALUE item command
constexpr const wchar_t* kValueCommands[] = { L"TIMER", L"INPUT", L"OUTPUT", nullptr };

// DISPLAY item command
constexpr const wchar_t* kDisplayCommands[] = { L"Height", L"Width", L"Axis", L"Frame", L"Markers",
    L"Bgcolors", L"Legend", L"Title", L"Print", L"Graph", L"AddToolBar", L"SetToolBar", L"DelToolBar",
    L"DeleteToolBar", L"AddPopup", L"SetPopup", L"DelPopup", L"DeletePopup", nullptr };

// display templates of NEW DISPLAY
constexpr const wchar_t* kDisplayTemplates[]
    = { L"QORDefault", L"QOR", L"Wave", L"SegmentDir", L"Dataset", L"Viewer", nullptr };

// MENU item command STARTEDIT
constexpr const wchar_t* kMenuStartEdit[] = { L"STARTEDIT", nullptr };

// FILE item command
constexpr const wchar_t* kFileCommands[] = { L"STATUS", L"DELETE", L"RENAME", L"COPY", L"FIND", L"NEXT",
    L"LOAD", L"SAVE", L"LIST", L"SYNC", L"LOCK", L"UNLOCK", L"POSITION", L"ADDFILE", L"ADDTABLE",
    L"ADDELEMENT", L"SETATTRIBUTE", L"DELETEELEMENT", L"SETDATA", L"GETDATA", L"GOTO", L"ROOT", L"ADDNODE",
    L"DOCTYPE", L"VALIDATE", L"EXTRACTFILE", L"EXTRACTTABLE", L"SORT", L"SAMENAME", nullptr };

// GRAPH item command
constexpr const wchar_t* kGraphCommands[] = { L"X", L"Y", L"Axis", L"Frame", L"Markers", L"BgColors",
    L"Legend", L"Title", L"XScale", L"YScale", L"Splitters", L"CursorMode", L"CursorPosition", L"AddPopup",
    L"SetPopup", L"DelPopup", L"DeletePopup", L"AddMarker", L"DelMarker", L"DeleteMarker", L"Print",
    L"PlayCursor", L"ZScale", L"Orientation", L"Overview", L"Selection", L"MarkerMap", nullptr };

// graph types
constexpr const wchar_t* kGraphTypes[] = { L"XYPlot", L"Function", L"Spectrogram", L"ColorSpectrogram",
    L"Waterfall", L"3DSpectrogram", L"Parameter", L"Parameter", L"Waveform", L"Signal", nullptr };

// IP item command
constexpr const wchar_t* kIpCommands[]
    = { L"CONNECT", L"RESET", L"SEND", L"RECEIVE", L"LISTEN", L"CLOSE", nullptr };

// INSTANCE item command
constexpr const wchar_t* kInstanceCommands[] = { L"LOCK", L"UNLOCK", nullptr };

// sub-keywords of LIST
constexpr const wchar_t* kListKeywords[] = { L"TABLE", L"FILE", L"MENU", L"VALUE", L"SPU", L"DISPLAY",
    L"GRAPH", L"WAVE", L"INSTANCE", L"DDECONV", L"IP", L"DCOM", L"DIALOG", L"SHELL", L"MACROCODE", L"SPUCODE",
    L"SOUNDFILE", L"CLASS", L"SOURCECODE", nullptr };

// sub-keywords of LOAD and UNLOAD
constexpr const wchar_t* kLoadKeywords[] = { L"SOUNDFILE", L"SOURCECODE", nullptr };

// label visibility prefixes
constexpr const wchar_t* kLabelVisibility[] = { L"public_", L"protected_", L"private_", nullptr };

// sub-keywords of MSG and MESSAGE
constexpr const wchar_t* kMsgKeywords[] = { L"LOOP", L"MAIN", L"MENU", L"DESKTOP", L"EXIT", L"RUN",
    L"LOGFILE", L"BEEP", L"DEBUG", L"NOMAIN", L"QUEUE", nullptr };

// types of the NAME command
constexpr const wchar_t* kNameTypes[]
    = { L"ITEM", L"TABLEFIELD", L"SEGMENT", L"XMLATTRIBUTE", L"XMLID", L"UNC", nullptr };

// sub-keywords of NEW: the item kinds' rows hold them (SetKindKeywordSource)
constexpr const wchar_t* kNewKeywords[] = { nullptr };

// on/off values of NEW, VALUE, DISPLAY and GRAPH options
constexpr const wchar_t* kOnOff[] = { L"Off", L"On", nullptr };

// SPU item command
constexpr const wchar_t* kSpuCommands[] = { L"EXIT", L"STOP", L"RUN", nullptr };

// SPU thread state names (read by index; never searched)
constexpr const wchar_t* kSpuStates[]
    = { L"EXIT", L"STOP", L"RUN", L"TERMINATING", L"STOPPING", L"STARTING", L"WAITING", nullptr };

// sort directions of TABLE SORT
constexpr const wchar_t* kSortDirections[] = { L"Ascending", L"Descending", nullptr };

// categories of QORCONSTANTS
constexpr const wchar_t* kConstantCategories[] = { L"LOAD", L"NEW", L"LIST", L"MSG", L"SPUMODE",
    L"WINDOWMODE", L"COLORS", L"WINDOWSTYLE", L"ICONS", L"WINDOWCOMMANDS", L"DIALOGCONTROLS",
    L"DIALOGCOMMAND", L"VALUE", L"WAVE", L"TABLE", L"FILE", L"IP", L"INSTANCE", L"DDECONV", L"DDEFORMATS",
    L"SWITCH", L"SORTDIR", L"DISPLAY", L"GRAPHTYPE", L"GRAPH", L"XLABELMODE", L"YLABELMODE", L"ZLABELMODE",
    L"GRIDMODE", L"SCALETYPE", L"CURSORMODE", L"CURSORSTYLE", L"PLAYCURSORSTYLE", L"DRAWSTYLE", L"DRAWSYMBOL",
    L"LINESTYLE", L"FONTS", L"DCOM", L"NAMETYPES", L"BITMAPS", L"BUTTONS", L"COMMANDS", nullptr };

// TABLE item command
constexpr const wchar_t* kTableCommands[] = { L"DEFINE", L"CONFIG", L"MODE", L"FORMAT", L"SORT", L"COPY",
    L"FIND", L"LOCK", L"UNLOCK", L"CLIPBOARD", nullptr };

// WAVE item command
constexpr const wchar_t* kWaveCommands[] = { L"COPY", L"PLAY", L"RECORD", L"STOP", L"DEVICE", L"SIGNAL",
    L"ENVELOPE", L"FILTER", L"AMOD", L"FMOD", L"END", nullptr };

// MENU item command
constexpr const wchar_t* kMenuCommands[] = { L"TITLE", L"LAYOUT", L"ADDPOPUP", L"SETPOPUP", L"DELPOPUP",
    L"DELETEPOPUP", L"CONTEXTMENU", L"FOCUS", nullptr };

// window states of MSG, DISPLAY and MENU
constexpr const wchar_t* kWindowStates[] = { L"NOWINDOW", L"HIDDEN", L"VISIBLE", L"ENABLED", nullptr };

// window show states of MSG and DISPLAY
constexpr const wchar_t* kShowStates[] = { L"MINIMIZED", L"RESTORED", L"MAXIMIZED", L"SHOW", nullptr };

// In KeywordTableId order.
constexpr const wchar_t* const* kWordLists[] = {
    kEvalFunctions,
    kDdeConvAttributes,
    kMenuAttributes,
    kDisplayAttributes,
    kTableEntryAttributes,
    kFileAttributes,
    kBinaryFileAttributes,
    kGraphAttributes,
    kInstanceAttributes,
    kIpAttributes,
    kSpuAttributes,
    kTableAttributes,
    kValueAttributes,
    kWaveAttributes,
    kXmlAttributes,
    kInterpreterCommands,
    kCursorRangeModes,
    kCursorEnableModes,
    kCursorKinds,
    kDrawStyles,
    kDrawSymbols,
    kFrameModes,
    kLineStyles,
    kPlayCursorStyles,
    kScaleLabelColumns,
    kGraphSubOperations,
    kXLabelPositions,
    kYLabelPositions,
    kZLabelPositions,
    kColors,
    kMenuControlProperties,
    kDialogControlTypes,
    kDcomCommands,
    kDdeConvCommands,
    kDdeFormats,
    kValueCommands,
    kDisplayCommands,
    kDisplayTemplates,
    kMenuStartEdit,
    kFileCommands,
    kGraphCommands,
    kGraphTypes,
    kIpCommands,
    kInstanceCommands,
    kListKeywords,
    kLoadKeywords,
    kLabelVisibility,
    kMsgKeywords,
    kNameTypes,
    kNewKeywords,
    kOnOff,
    kSpuCommands,
    kSpuStates,
    kSortDirections,
    kConstantCategories,
    kTableCommands,
    kWaveCommands,
    kMenuCommands,
    kWindowStates,
    kShowStates,
};
static_assert(std::size(kWordLists) == static_cast<std::size_t>(KeywordTableId::Count));

constexpr std::size_t kTableCount = std::size(kWordLists);

template <std::size_t... I> std::array<CKeywordTable, kTableCount> BuildTables(std::index_sequence<I...>)
{
    return { CKeywordTable(kWordLists[I])... };
}

// What gives NEW's kind keywords: the item kinds' registry, once it exists.
using KindKeywordSource = const CKeywordTable& (*)();

std::atomic<KindKeywordSource>& KindKeywords()
{
    static std::atomic<KindKeywordSource> source { nullptr };
    return source;
}

} // namespace

void SetKindKeywordSource(const CKeywordTable& (*source)())
{
    KindKeywords().store(source);
}

const CKeywordTable& GetKeywordTable(KeywordTableId id)
{
    if (id == KeywordTableId::NewKeywords) {
        if (const KindKeywordSource source = KindKeywords().load())
            return source();
    }
    static const std::array<CKeywordTable, kTableCount> tables
        = BuildTables(std::make_index_sequence<kTableCount>());
    return tables[static_cast<std::size_t>(id)];
}

} // namespace qor
