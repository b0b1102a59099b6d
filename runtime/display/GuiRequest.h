// The request block of the synchronous requests that shells send to display, graph and
// dialog windows, and the message numbers of the requests. A proxy on the shell's stack fills
// its one block, posts the window message with it and waits on the block's event without
// time-out; the window's handler, on the GUI thread, writes the result and signals the event.
// A post to a window that is gone counts as answered with the result's zero value at once.
//
// A typed request is a struct of its own: its number as `kId` (its identity in logs and
// debug output), its arguments and its `result` as typed members. The block carries it
// through Carry and hands it back through Body, which checks the number: these two are the
// only place where a request's type is erased. Every request is typed: the block has no other
// place for arguments or results.
#pragma once

#include <concepts>
#include <cstdint>
#include <string>
#include <type_traits>

#include "platform/Sync.h"

namespace qor {

// A struct that travels as a typed request: its number and its result.
template <class R>
concept TypedGuiRequest = requires(R& r)
{
    {
        R::kId
        } -> std::convertible_to<unsigned>;
    r.result;
};

// Writes the result of a typed request: its zero value, or for a whole-number result code
// (a pointer result becomes null whatever the code).
template <TypedGuiRequest R> void AnswerTypedRequest(R& request, int code)
{
    using Result = decltype(request.result);
    if constexpr (std::is_integral_v<Result>)
        request.result = static_cast<Result>(code);
    else
        request.result = Result {};
}

struct SGuiRequest {
    // Manual reset; signalled: no request outstanding, or the request handled.
    Event m_event { true, true };
    // The typed request this block carries until Release; the block answers it through
    // Answer.
    template <TypedGuiRequest R> void Carry(R& request)
    {
        m_body = &request;
        m_bodyId = R::kId;
        m_answer = [](void* body, int code) { AnswerTypedRequest(*static_cast<R*>(body), code); };
    }
    void Release()
    {
        m_body = nullptr;
        m_bodyId = 0;
        m_answer = nullptr;
    }
    // The typed request carried, or null when the block carries none or another one.
    template <TypedGuiRequest R> R* Body() const
    {
        return m_body && m_bodyId == R::kId ? static_cast<R*>(m_body) : nullptr;
    }
    // Answers the carried request (if any) with code: 0 for a request that no handler ran,
    // kNotSupported for one without a handler or whose struct is not the one its number names.
    void Answer(int code)
    {
        if (m_answer)
            m_answer(m_body, code);
    }

private:
    void* m_body = nullptr;
    unsigned m_bodyId = 0;
    void (*m_answer)(void* body, int code) = nullptr;
};

// Requests to a display window.
inline constexpr unsigned UWM_DISPLAY_CREATE_GRAPH = 0x108C;
inline constexpr unsigned UWM_DISPLAY_DELETE_GRAPH = 0x108D;
inline constexpr unsigned UWM_DISPLAY_BEGIN_LAYOUT = 0x108E;
inline constexpr unsigned UWM_DISPLAY_END_LAYOUT = 0x108F;
inline constexpr unsigned UWM_DISPLAY_BEGIN_SETTINGS = 0x1090;
inline constexpr unsigned UWM_DISPLAY_END_SETTINGS = 0x1091;
inline constexpr unsigned UWM_DISPLAY_SET_PLACEMENT = 0x1092;
inline constexpr unsigned UWM_DISPLAY_SHOW = 0x1093;
inline constexpr unsigned UWM_DISPLAY_SET_SHOW_STATE = 0x1094;
inline constexpr unsigned UWM_DISPLAY_CENTER = 0x1095;
inline constexpr unsigned UWM_DISPLAY_COPY = 0x1096;
inline constexpr unsigned UWM_DISPLAY_PRINT = 0x1097;
inline constexpr unsigned UWM_DISPLAY_SAVE_IMAGE = 0x1098;
inline constexpr unsigned UWM_DISPLAY_GET_ACTIVE_GRAPH = 0x1099;
inline constexpr unsigned UWM_DISPLAY_SET_ACTIVE_GRAPH = 0x109A;
inline constexpr unsigned UWM_DISPLAY_ADD_TOOLBAR = 0x109B;
inline constexpr unsigned UWM_DISPLAY_DELETE_TOOLBAR = 0x109C;
inline constexpr unsigned UWM_DISPLAY_HIDE_TOOLBAR = 0x109D;
inline constexpr unsigned UWM_DISPLAY_SHOW_TOOLBAR = 0x109E;
inline constexpr unsigned UWM_DISPLAY_SET_TOOLBAR_BUTTON = 0x109F;
inline constexpr unsigned UWM_DISPLAY_ADD_POPUP = 0x10A0;
inline constexpr unsigned UWM_DISPLAY_DELETE_POPUPS = 0x10A1;
inline constexpr unsigned UWM_DISPLAY_SET_POPUP_ITEM = 0x10A2;
inline constexpr unsigned UWM_DISPLAY_SET_DIALOG_STATE = 0x10A3;
inline constexpr unsigned UWM_DISPLAY_FIT_TO_DIALOG = 0x10A4;
inline constexpr unsigned UWM_DISPLAY_SET_DIALOG_FONT = 0x10A5;
inline constexpr unsigned UWM_DISPLAY_SET_DIALOG_LAYOUT = 0x10A6;
inline constexpr unsigned UWM_DISPLAY_ADD_DIALOG_POPUP = 0x10A7;
inline constexpr unsigned UWM_DISPLAY_SET_DIALOG_POPUP_ITEM = 0x10A8;
inline constexpr unsigned UWM_DISPLAY_DELETE_DIALOG_POPUPS = 0x10A9;
inline constexpr unsigned UWM_DISPLAY_SET_DIALOG_CONTEXT_MENU = 0x10AA;
inline constexpr unsigned UWM_DISPLAY_CREATE_DIALOG_ITEM = 0x10AB;
inline constexpr unsigned UWM_DISPLAY_SET_DIALOG_ITEMS = 0x10AC;
inline constexpr unsigned UWM_DISPLAY_SET_DIALOG_ITEM_BITMAP = 0x10AD;
inline constexpr unsigned UWM_DISPLAY_SET_DIALOG_FOCUS = 0x10AE;
inline constexpr unsigned UWM_DISPLAY_GET_DIALOG_FOCUS = 0x10AF;
inline constexpr unsigned UWM_DISPLAY_CONNECT_DIALOG_ITEM = 0x10B0;
inline constexpr unsigned UWM_DISPLAY_START_LIST_EDIT = 0x10B1;
inline constexpr unsigned UWM_DISPLAY_ENABLE = 0x10B2;
inline constexpr unsigned UWM_DISPLAY_EDIT_COMMAND = 0x10B3;
// Sent by a graph or the container to its display (no request block).
inline constexpr unsigned UWM_DISPLAY_GRAPH_ACTIVATED = 0x1053;

// Requests to a graph window (what each reads and answers: ShellGraph.h). 0x1065 is no
// request: the graph's panes send that number to their graph.
inline constexpr unsigned UWM_GRAPH_GET_SELECTION = 0x105F;
inline constexpr unsigned UWM_GRAPH_SET_SELECTION = 0x1060;
inline constexpr unsigned UWM_GRAPH_DELETE_SELECTIONS = 0x1061;
inline constexpr unsigned UWM_GRAPH_ACTIVATE_SELECTION = 0x1062;
inline constexpr unsigned UWM_GRAPH_DEACTIVATE_SELECTION = 0x1063;
inline constexpr unsigned UWM_GRAPH_LIST_META_SEGMENTS = 0x1064;
inline constexpr unsigned UWM_GRAPH_ADD_INPUT = 0x1066;
inline constexpr unsigned UWM_GRAPH_ADD_INPUTS = 0x1067;
inline constexpr unsigned UWM_GRAPH_REMOVE_INPUT = 0x1068;
inline constexpr unsigned UWM_GRAPH_REMOVE_INPUT_AT = 0x1069;
inline constexpr unsigned UWM_GRAPH_REMOVE_ALL_INPUTS = 0x106A;
inline constexpr unsigned UWM_GRAPH_GET_INPUT_COUNT = 0x106B;
inline constexpr unsigned UWM_GRAPH_FIND_INPUT = 0x106C;
inline constexpr unsigned UWM_GRAPH_GET_INPUT = 0x106D;
inline constexpr unsigned UWM_GRAPH_ADD_OUTPUT = 0x106E;
inline constexpr unsigned UWM_GRAPH_REMOVE_OUTPUT = 0x106F;
inline constexpr unsigned UWM_GRAPH_REMOVE_OUTPUT_ENTRY = 0x1070;
inline constexpr unsigned UWM_GRAPH_GET_OUTPUT_COUNT = 0x1071;
inline constexpr unsigned UWM_GRAPH_FIND_OUTPUT = 0x1072;
inline constexpr unsigned UWM_GRAPH_GET_OUTPUT = 0x1073;
inline constexpr unsigned UWM_GRAPH_SET_CREATE_OPTION = 0x1074;
inline constexpr unsigned UWM_GRAPH_ADD_FUNCTION = 0x1075;
inline constexpr unsigned UWM_GRAPH_REMOVE_FUNCTION = 0x1076;
inline constexpr unsigned UWM_GRAPH_BEGIN_SETTINGS = 0x1077;
inline constexpr unsigned UWM_GRAPH_END_SETTINGS = 0x1078;
inline constexpr unsigned UWM_GRAPH_SET_POPUP_ITEMS = 0x1079;
inline constexpr unsigned UWM_GRAPH_SET_POPUP_ITEM_STATE = 0x107A;
inline constexpr unsigned UWM_GRAPH_ADD_SEGMENT = 0x107B;
inline constexpr unsigned UWM_GRAPH_DELETE_SEGMENTS = 0x107C;
inline constexpr unsigned UWM_GRAPH_ADD_MARKER = 0x107D;
inline constexpr unsigned UWM_GRAPH_DELETE_MARKERS = 0x107E;
inline constexpr unsigned UWM_GRAPH_SET_META_SEGMENT = 0x107F;
inline constexpr unsigned UWM_GRAPH_DELETE_META_SEGMENT = 0x1080;
inline constexpr unsigned UWM_GRAPH_DELETE_META_SEGMENTS = 0x1081;
inline constexpr unsigned UWM_GRAPH_GET_META_SEGMENT = 0x1082;
inline constexpr unsigned UWM_GRAPH_SET_TITLE = 0x1083;
inline constexpr unsigned UWM_GRAPH_SET_CURSOR_POSITION = 0x1084;
inline constexpr unsigned UWM_GRAPH_SET_PLAY_CURSOR = 0x1085;
inline constexpr unsigned UWM_GRAPH_HIDE_PLAY_CURSOR = 0x1086;
inline constexpr unsigned UWM_GRAPH_COPY = 0x1087;
inline constexpr unsigned UWM_GRAPH_PRINT = 0x1088;
inline constexpr unsigned UWM_GRAPH_SAVE_IMAGE = 0x1089;
inline constexpr unsigned UWM_GRAPH_SUSPEND_REDRAW = 0x108A;
inline constexpr unsigned UWM_GRAPH_RESUME_REDRAW = 0x108B;
inline constexpr unsigned UWM_GRAPH_SET_NO_COPY_PRINT = 0x10C0;

// A window's normal (restored) position in screen pixels.
struct SDisplayPlacement {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const SDisplayPlacement&) const = default;
};

} // namespace qor
