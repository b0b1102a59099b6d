// The program's keyword vocabularies: the 60 process-wide tables of commands, item
// commands, attributes and option values, each a CKeywordTable over a fixed word list, but
// for the kind keywords of NEW, which the item kinds' rows hold.
#pragma once

#include "base/text/KeywordTable.h"

namespace qor {

enum class KeywordTableId {
    EvalFunctions, // function names of the simple expression evaluator
    DdeConvAttributes, // DDECONV item attributes
    MenuAttributes, // MENU (dialog) item attributes
    DisplayAttributes, // DISPLAY item attributes
    TableEntryAttributes, // TABLE item attributes of one entry or field
    FileAttributes, // FILE item attributes
    BinaryFileAttributes, // binary data file attributes of FILE items
    GraphAttributes, // GRAPH item attributes
    InstanceAttributes, // INSTANCE item attributes
    IpAttributes, // IP item attributes
    SpuAttributes, // SPU item attributes
    TableAttributes, // TABLE item attributes
    ValueAttributes, // VALUE item attributes
    WaveAttributes, // WAVE item attributes
    XmlAttributes, // XML attributes of FILE items
    InterpreterCommands, // statement commands of the interpreter: argument shift and macro calls
    CursorRangeModes, // GRAPH item command: cursor range modes
    CursorEnableModes, // GRAPH item command: which cursors are enabled
    CursorKinds, // GRAPH item command: cursor kinds
    DrawStyles, // GRAPH item command: draw styles
    DrawSymbols, // GRAPH item command: draw symbols
    FrameModes, // Frame option of DISPLAY and GRAPH commands
    LineStyles, // GRAPH item command: line styles
    PlayCursorStyles, // GRAPH item command: play-cursor styles
    ScaleLabelColumns, // columns of scale-label tables
    GraphSubOperations, // GRAPH item command: sub-operations
    XLabelPositions, // X label positions
    YLabelPositions, // Y label positions
    ZLabelPositions, // Z label positions
    Colors, // colour names of DISPLAY and GRAPH options
    MenuControlProperties, // MENU item: control properties
    DialogControlTypes, // MENU item: dialog control types
    DcomCommands, // DCOM item command
    DdeConvCommands, // DDECONV item command
    DdeFormats, // DDE clipboard formats
    ValueCommands, // VALUE item command
    DisplayCommands, // DISPLAY item command
    DisplayTemplates, // display templates of NEW DISPLAY
    MenuStartEdit, // MENU item command STARTEDIT
    FileCommands, // FILE item command
    GraphCommands, // GRAPH item command
    GraphTypes, // graph types
    IpCommands, // IP item command
    InstanceCommands, // INSTANCE item command
    ListKeywords, // sub-keywords of LIST
    LoadKeywords, // sub-keywords of LOAD and UNLOAD
    LabelVisibility, // label visibility prefixes
    MsgKeywords, // sub-keywords of MSG and MESSAGE
    NameTypes, // types of the NAME command
    NewKeywords, // sub-keywords of NEW; also the item kind names (from the item kinds' rows)
    OnOff, // on/off values of NEW, VALUE, DISPLAY and GRAPH options
    SpuCommands, // SPU item command
    SpuStates, // SPU thread state names (read by index; never searched)
    SortDirections, // sort directions of TABLE SORT
    ConstantCategories, // categories of QORCONSTANTS
    TableCommands, // TABLE item command
    WaveCommands, // WAVE item command
    MenuCommands, // MENU item command
    WindowStates, // window states of MSG, DISPLAY and MENU
    ShowStates, // window show states of MSG and DISPLAY
    Count
};

// The table, built on first use (thread-safe) and read-only afterwards.
const CKeywordTable& GetKeywordTable(KeywordTableId id);

// The kind keywords of NEW live with the item kinds' rows, above this tier: their registry
// installs the function that gives their table when it comes into being. Until then the
// table of NewKeywords is empty.
void SetKindKeywordSource(const CKeywordTable& (*source)());

} // namespace qor
