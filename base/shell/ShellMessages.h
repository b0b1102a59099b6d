// The program's own message numbers that shells, the environment and the main window use.
// Events for a shell are 0x1001 to 0x103F; their script-visible names are the event-name
// table of ShellEvents.h. The main window has numbers of its own in the same range.
//
// An event for a shell carries its data number in wParam, its sender key in lParam (the object
// that the sender's item holds, 0 for the main window, the identity of a sending shell) and
// its heap data as the message's payload, which the shell frees:
//   std::wstring      RUN, UNIT_INFO, the IP events and the text events (VALUE, CELL...,
//                     DATASETLOADED, SELECTION...)
//   CItemShare        DROPFILE (the table of file names)
//   SDdeAdviseRecord  DDEADVISEDATA
//   SRestEventTexts   RESTRESULT, RESTEXCEPTION
#pragma once

#include <cstdint>

namespace qor {

inline constexpr std::uint32_t UWM_SHELL_FIRST = 0x1000;
inline constexpr std::uint32_t UWM_SHELL_EXIT = 0x1001;
inline constexpr std::uint32_t UWM_SHELL_RUN = 0x1002;
inline constexpr std::uint32_t UWM_SHELL_LOGMSG = 0x1003;
inline constexpr std::uint32_t UWM_SHELL_TIMER = 0x1004;
inline constexpr std::uint32_t UWM_SHELL_UPDATE = 0x1005;
inline constexpr std::uint32_t UWM_SHELL_COMMAND = 0x1006;
inline constexpr std::uint32_t UWM_SHELL_VALUE = 0x1007;
inline constexpr std::uint32_t UWM_SHELL_OKAY = 0x1008;
inline constexpr std::uint32_t UWM_SHELL_CANCEL = 0x1009;
inline constexpr std::uint32_t UWM_SHELL_POPUP = 0x100A;
inline constexpr std::uint32_t UWM_SHELL_CMSTAT = 0x100B;
inline constexpr std::uint32_t UWM_SHELL_CMITEM = 0x100C;
inline constexpr std::uint32_t UWM_SHELL_KEY = 0x100D;
inline constexpr std::uint32_t UWM_SHELL_CELLEDITED = 0x100E;
inline constexpr std::uint32_t UWM_SHELL_CELLCANCELLED = 0x100F;
inline constexpr std::uint32_t UWM_SHELL_CELLEDITEDBACKTAB = 0x1010;
inline constexpr std::uint32_t UWM_SHELL_CELLEDITEDTAB = 0x1011;
inline constexpr std::uint32_t UWM_SHELL_LISTSORTED = 0x1012;
inline constexpr std::uint32_t UWM_SHELL_COLUMNRESIZED = 0x1013;
inline constexpr std::uint32_t UWM_UNIT_EXIT = 0x1014;
inline constexpr std::uint32_t UWM_UNIT_STOP = 0x1015;
inline constexpr std::uint32_t UWM_UNIT_RUN = 0x1016;
inline constexpr std::uint32_t UWM_UNIT_INFO = 0x1017;
inline constexpr std::uint32_t UWM_SHELL_MINIMIZE = 0x1018;
inline constexpr std::uint32_t UWM_SHELL_RESTORE = 0x1019;
inline constexpr std::uint32_t UWM_SHELL_MAXIMIZE = 0x101A;
inline constexpr std::uint32_t UWM_SHELL_CLOSE = 0x101B;
inline constexpr std::uint32_t UWM_INPUT_TRANSFER = 0x101C;
inline constexpr std::uint32_t UWM_INPUT_DATA = 0x101D;
inline constexpr std::uint32_t UWM_INPUT_ACTIVATE = 0x101E;
inline constexpr std::uint32_t UWM_SHELL_TRACE = 0x101F;
inline constexpr std::uint32_t UWM_SHELL_ACTIVE = 0x1020;
inline constexpr std::uint32_t UWM_SHELL_MSSELECT = 0x1021;
inline constexpr std::uint32_t UWM_SHELL_MSDESELECT = 0x1022;
inline constexpr std::uint32_t UWM_SHELL_MSUPDATE = 0x1023;
inline constexpr std::uint32_t UWM_SHELL_MSRESIZING = 0x1024;
inline constexpr std::uint32_t UWM_SHELL_MSCOMMAND = 0x1025;
inline constexpr std::uint32_t UWM_SHELL_WHEEL = 0x1026;
inline constexpr std::uint32_t UWM_SHELL_DATASETLOADED = 0x1027;
inline constexpr std::uint32_t UWM_SHELL_SELECTIONCHANGED = 0x1028;
inline constexpr std::uint32_t UWM_SHELL_SELECTIONACTIVATED = 0x1029;
inline constexpr std::uint32_t UWM_SHELL_SELECTIONDEACTIVATED = 0x102A;
inline constexpr std::uint32_t UWM_SHELL_CURSORSELECTED = 0x102B;
inline constexpr std::uint32_t UWM_SHELL_CURSORDESELECTED = 0x102C;
inline constexpr std::uint32_t UWM_SHELL_TBCOMMAND = 0x102D;
inline constexpr std::uint32_t UWM_SHELL_TBCHECK = 0x102E;
inline constexpr std::uint32_t UWM_SHELL_TBUNCHECK = 0x102F;
inline constexpr std::uint32_t UWM_SHELL_DISPLAY_POPUP = 0x1030;
inline constexpr std::uint32_t UWM_SHELL_JOYSTICKBUTTON = 0x1031;
inline constexpr std::uint32_t UWM_SHELL_JOYSTICKPOV = 0x1032;
inline constexpr std::uint32_t UWM_SHELL_DROPFILE = 0x1033;
inline constexpr std::uint32_t UWM_SHELL_DDECONVDISCONNECTED = 0x1034;
inline constexpr std::uint32_t UWM_SHELL_DDEADVISEDATA = 0x1035;
inline constexpr std::uint32_t UWM_SHELL_ACCEPTED = 0x1036;
inline constexpr std::uint32_t UWM_SHELL_CLOSED = 0x1037;
inline constexpr std::uint32_t UWM_SHELL_CONNECTED = 0x1038;
inline constexpr std::uint32_t UWM_SHELL_ERROR = 0x1039;
inline constexpr std::uint32_t UWM_SHELL_READYTOSEND = 0x103A;
inline constexpr std::uint32_t UWM_SHELL_RECEIVED = 0x103B;
inline constexpr std::uint32_t UWM_SHELL_SENT = 0x103C;
inline constexpr std::uint32_t UWM_SHELL_CHAR = 0x103D;
inline constexpr std::uint32_t UWM_SHELL_RESTRESULT = 0x103E;
inline constexpr std::uint32_t UWM_SHELL_RESTEXCEPTION = 0x103F;
inline constexpr std::uint32_t UWM_SHELL_LAST = 0x1040;

// Messages private to an item: posted with the item as sender and answered by the item's
// OnItemMessage on the shell's thread; never events themselves.
inline constexpr std::uint32_t UWM_ITEM_PRIVATE_FIRST = 0x1100;
inline constexpr std::uint32_t UWM_ITEM_PRIVATE_LAST = 0x11FF;
// A socket notification of an IP item (payload: the item's notice record), posted by the
// network I/O thread.
inline constexpr std::uint32_t UWM_IP_SOCKET_NOTIFY = UWM_ITEM_PRIVATE_FIRST;

// Messages of the main window.
inline constexpr std::uint32_t UWM_MAIN_WINDOW_CONTROL = 0x1002;
inline constexpr std::uint32_t UWM_LOG_MESSAGE = 0x1003;

} // namespace qor
