// The requests a shell's graph proxy (CShellGraph) sends to a graph window, one struct each:
// its number, its arguments and its result. Records passed by pointer are the caller's and
// live until the reply; a graph keeps copies. Results that say "done" are 1, 0 when not.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "runtime/display/GuiRequest.h"

namespace qor {

class CShellTable;
class CSPIn;
class CSPOut;
struct SMarkerInfo;
struct SMetaSegmentInfo;
struct SSegmentInfo;
struct SSPGraphSettings;
struct SSPSelectionSettings;

// ---- selections -------------------------------------------------------------------------------

// Filled by the first pane that has a selection of the settings' name, else its name becomes "".
struct SGraphGetSelection {
    static constexpr unsigned kId = UWM_GRAPH_GET_SELECTION;
    SSPSelectionSettings* settings = nullptr;
    int result = 0;
};
struct SGraphSetSelection {
    static constexpr unsigned kId = UWM_GRAPH_SET_SELECTION;
    const SSPSelectionSettings* settings = nullptr;
    int result = 0;
};
// selector: "all", "active" or another word.
struct SGraphDeleteSelections {
    static constexpr unsigned kId = UWM_GRAPH_DELETE_SELECTIONS;
    std::wstring selector;
    std::wstring name;
    int result = 0;
};
struct SGraphActivateSelection {
    static constexpr unsigned kId = UWM_GRAPH_ACTIVATE_SELECTION;
    std::wstring name;
    int result = 0;
};
struct SGraphDeactivateSelection {
    static constexpr unsigned kId = UWM_GRAPH_DEACTIVATE_SELECTION;
    std::wstring name;
    int result = 0;
};
// 1 when written, 0 when the table was held by another shell (nothing is written then).
struct SGraphListMetaSegments {
    static constexpr unsigned kId = UWM_GRAPH_LIST_META_SEGMENTS;
    CShellTable* table = nullptr;
    int result = 0;
};

// ---- inputs and outputs -----------------------------------------------------------------------

// 1 added, 0 when the name exists.
struct SGraphAddInput {
    static constexpr unsigned kId = UWM_GRAPH_ADD_INPUT;
    std::wstring name;
    int result = 0;
};
// 1 when all were added.
struct SGraphAddInputs {
    static constexpr unsigned kId = UWM_GRAPH_ADD_INPUTS;
    std::span<const std::wstring> names;
    int result = 0;
};
struct SGraphRemoveInput {
    static constexpr unsigned kId = UWM_GRAPH_REMOVE_INPUT;
    std::wstring name;
    int result = 0;
};
struct SGraphRemoveInputAt {
    static constexpr unsigned kId = UWM_GRAPH_REMOVE_INPUT_AT;
    int number = 0;
    int result = 0;
};
struct SGraphRemoveAllInputs {
    static constexpr unsigned kId = UWM_GRAPH_REMOVE_ALL_INPUTS;
    int result = 0;
};
// The inputs, "X" included.
struct SGraphGetInputCount {
    static constexpr unsigned kId = UWM_GRAPH_GET_INPUT_COUNT;
    int result = 0;
};
// The 1-based number, 0 none.
struct SGraphFindInput {
    static constexpr unsigned kId = UWM_GRAPH_FIND_INPUT;
    std::wstring name;
    int result = 0;
};
// Null out of range.
struct SGraphGetInput {
    static constexpr unsigned kId = UWM_GRAPH_GET_INPUT;
    int number = 0;
    CSPIn* result = nullptr;
};
struct SGraphAddOutput {
    static constexpr unsigned kId = UWM_GRAPH_ADD_OUTPUT;
    std::wstring name;
    int result = 0;
};
// An output is not removed while it has consumers.
struct SGraphRemoveOutput {
    static constexpr unsigned kId = UWM_GRAPH_REMOVE_OUTPUT;
    std::wstring name;
    int result = 0;
};
struct SGraphRemoveOutputEntry {
    static constexpr unsigned kId = UWM_GRAPH_REMOVE_OUTPUT_ENTRY;
    const CSPOut* output = nullptr;
    int result = 0;
};
struct SGraphGetOutputCount {
    static constexpr unsigned kId = UWM_GRAPH_GET_OUTPUT_COUNT;
    int result = 0;
};
struct SGraphFindOutput {
    static constexpr unsigned kId = UWM_GRAPH_FIND_OUTPUT;
    std::wstring name;
    int result = 0;
};
struct SGraphGetOutput {
    static constexpr unsigned kId = UWM_GRAPH_GET_OUTPUT;
    int number = 0;
    CSPOut* result = nullptr;
};
struct SGraphSetCreateOption {
    static constexpr unsigned kId = UWM_GRAPH_SET_CREATE_OPTION;
    int value = 0;
    int result = 0;
};

// ---- functions and settings -------------------------------------------------------------------

// A function of type 0 to 5 fed by the inputs of those numbers (0: none); 1 when it was made.
struct SGraphAddFunction {
    static constexpr unsigned kId = UWM_GRAPH_ADD_FUNCTION;
    std::wstring name;
    int type = 0;
    int firstInput = 0;
    int secondInput = 0;
    int result = 0;
};
struct SGraphRemoveFunction {
    static constexpr unsigned kId = UWM_GRAPH_REMOVE_FUNCTION;
    std::wstring name;
    int result = 0;
};
// The editable settings (the open edit when there is one).
struct SGraphBeginSettings {
    static constexpr unsigned kId = UWM_GRAPH_BEGIN_SETTINGS;
    SSPGraphSettings* result = nullptr;
};
struct SGraphEndSettings {
    static constexpr unsigned kId = UWM_GRAPH_END_SETTINGS;
    bool commit = false;
    int result = 0;
};

// ---- context menu -----------------------------------------------------------------------------

// The script's item texts; null: none.
struct SGraphSetPopupItems {
    static constexpr unsigned kId = UWM_GRAPH_SET_POPUP_ITEMS;
    const std::vector<std::wstring>* items = nullptr;
    int result = 0;
};
// -1 keeps enabled or checked.
struct SGraphSetPopupItemState {
    static constexpr unsigned kId = UWM_GRAPH_SET_POPUP_ITEM_STATE;
    int item = 0;
    int enable = -1;
    int check = -1;
    int result = 0;
};

// ---- segments, markers and meta segments --------------------------------------------------------

struct SGraphAddSegment {
    static constexpr unsigned kId = UWM_GRAPH_ADD_SEGMENT;
    const SSegmentInfo* info = nullptr;
    int paneMask = -1;
    int result = 0;
};
struct SGraphDeleteSegments {
    static constexpr unsigned kId = UWM_GRAPH_DELETE_SEGMENTS;
    int result = 0;
};
struct SGraphAddMarker {
    static constexpr unsigned kId = UWM_GRAPH_ADD_MARKER;
    const SMarkerInfo* info = nullptr;
    int paneMask = -1;
    int result = 0;
};
struct SGraphDeleteMarkers {
    static constexpr unsigned kId = UWM_GRAPH_DELETE_MARKERS;
    int result = 0;
};
// A null record ends a batch.
struct SGraphSetMetaSegment {
    static constexpr unsigned kId = UWM_GRAPH_SET_META_SEGMENT;
    const SMetaSegmentInfo* info = nullptr;
    int batch = 0;
    int result = 0;
};
struct SGraphDeleteMetaSegment {
    static constexpr unsigned kId = UWM_GRAPH_DELETE_META_SEGMENT;
    std::wstring name;
    int result = 0;
};
struct SGraphDeleteMetaSegments {
    static constexpr unsigned kId = UWM_GRAPH_DELETE_META_SEGMENTS;
    int result = 0;
};
// With info: the record at index, or of info's name when index is -1 (index then receives its
// position); 1 found. Without: index receives the number of meta segments, 1.
struct SGraphGetMetaSegment {
    static constexpr unsigned kId = UWM_GRAPH_GET_META_SEGMENT;
    SMetaSegmentInfo* info = nullptr;
    int index = -1;
    int result = 0;
};

// ---- title, cursors, output, redraw -------------------------------------------------------------

struct SGraphSetTitle {
    static constexpr unsigned kId = UWM_GRAPH_SET_TITLE;
    std::wstring title;
    int result = 0;
};
// activation: 1 selects the cursor, other non-zero deselects it, 0 keeps it.
struct SGraphSetCursorPosition {
    static constexpr unsigned kId = UWM_GRAPH_SET_CURSOR_POSITION;
    int cursor = 0;
    double x = 0;
    double y = 0;
    int activation = 0;
    int result = 0;
};
struct SGraphSetPlayCursor {
    static constexpr unsigned kId = UWM_GRAPH_SET_PLAY_CURSOR;
    double x = 0;
    double y = 0;
    int paneMask = -1;
    int result = 0;
};
struct SGraphHidePlayCursor {
    static constexpr unsigned kId = UWM_GRAPH_HIDE_PLAY_CURSOR;
    int result = 0;
};
struct SGraphCopy {
    static constexpr unsigned kId = UWM_GRAPH_COPY;
    int colorMode = 0;
    int result = 0;
};
// Answered before it prints.
struct SGraphPrint {
    static constexpr unsigned kId = UWM_GRAPH_PRINT;
    int colorMode = 0;
    int result = 0;
};
struct SGraphSaveImage {
    static constexpr unsigned kId = UWM_GRAPH_SAVE_IMAGE;
    std::wstring fileName;
    int colorMode = 0;
    int imageOption = 0;
    int result = 0;
};
struct SGraphSuspendRedraw {
    static constexpr unsigned kId = UWM_GRAPH_SUSPEND_REDRAW;
    int result = 0;
};
struct SGraphResumeRedraw {
    static constexpr unsigned kId = UWM_GRAPH_RESUME_REDRAW;
    int result = 0;
};
// Whether the context menu leaves out "Copy/Print..."; 2 when it did before, else 1.
struct SGraphSetNoCopyPrint {
    static constexpr unsigned kId = UWM_GRAPH_SET_NO_COPY_PRINT;
    bool leaveOut = false;
    int result = 0;
};

} // namespace qor
