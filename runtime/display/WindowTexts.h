// The short texts of a display window's state that attribute queries and descriptions show,
// made from the display's snapshot. A null snapshot, or one of a window that is gone, stands
// for no window. Any thread.
#pragma once

#include <string>

#include "runtime/display/DisplaySnapshot.h"

namespace qor {

// "NOWINDOW", "HIDDEN", "VISIBLE" or "ENABLED".
void FormatWindowState(const SDisplaySnapshot* snapshot, std::wstring& text);
// "MINIMIZED", "RESTORED", "MAXIMIZED" or "SHOW"; "NOWINDOW" without a window.
void FormatShowState(const SDisplaySnapshot* snapshot, std::wstring& text);
// "1" when the window is the foreground window, "0" when not, "-1" without a window.
void FormatForegroundState(const SDisplaySnapshot* snapshot, std::wstring& text);
// "x y width height" of the normal position; "-1 -1 -1 -1" without a window.
void FormatWindowPlacement(const SDisplaySnapshot* snapshot, std::wstring& text);
// The window's title; "*" when it is empty or there is no window.
void FormatWindowTitle(const SDisplaySnapshot* snapshot, std::wstring& text);

} // namespace qor
