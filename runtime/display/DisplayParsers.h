// The appearance arguments that the DISPLAY, GRAPH and MENU commands share: colours by name,
// table index or red:green:blue, label positions per axis, and the argument groups of the
// Axis and Frame keywords. A parsed value of -1 means "keep the current value". Any thread.
#pragma once

#include <array>
#include <span>
#include <string_view>

#include "base/drawing/GdiTypes.h"
#include "base/drawing/LogFont.h"
#include "base/text/TextUtils.h"

namespace qor {

// Label-position codes (bit flags): x above 1, below 4; y left 2, right 8; z left 16, right 32.
inline constexpr int LABELPOS_X_ABOVE = 1;
inline constexpr int LABELPOS_X_BELOW = 4;
inline constexpr int LABELPOS_Y_LEFT = 2;
inline constexpr int LABELPOS_Y_RIGHT = 8;
inline constexpr int LABELPOS_Z_LEFT = 16;
inline constexpr int LABELPOS_Z_RIGHT = 32;

// True, with the colour, for "r:g:b" (three integers 0 to 255), a colour name (the shortest
// name of which the text is a prefix, without regard to case) or a table index 0 to 140;
// false, with color unchanged, for an empty text, one beginning with "*" and any other text.
bool ParseColorValue(std::wstring_view text, COLORREF& color);

// The table index of a colour name or number; -1 for anything else (r:g:b included).
int ParseColorIndex(std::wstring_view text);

// A font description into font (an empty text keeps it).
void ReadFont(std::wstring_view text, LogFont& font);
// A colour of the table by the index the option parsers give into color (-1 keeps it).
void ApplyColorIndex(int index, int& color);
// A parsed value into field unless it is -1 (keep).
void ApplyIfSet(int value, int& field);

// The label-position code of a keyword of the axis's list (X: Off Above Below Both; Y and Z:
// Off Left Right Both) or of its number 0 to 3; -1 for an empty, "*" or invalid text and for
// an axis other than 'X', 'Y' or 'Z'.
int ParseLabelPosition(std::wstring_view text, wchar_t axis);

// The words after the keyword Axis, read into ten fields (-1: missing, "*" or invalid):
// x and y label positions of words 1 and 2, colour index of word 4, x and y label positions
// of words 5 and 6, colour index of word 8, on/off of words 9 and 10, integers of words 11
// and 12. Words 3 and 7 are fonts, read by the caller.
using AxisOptions = std::array<int, 10>;
AxisOptions ParseAxisOptions(std::span<const tARGV_EX> words);

// The words after the keyword Frame, read into nine fields: x and y label positions of words
// 1 and 2, colour index of word 3, grid-lines index (Off X Y Both: 0 to 3) of word 4, colour
// index of word 5 (each -1 when missing, "*" or invalid); integers 0 to 32 of words 6 and 7
// (-1 otherwise); integers of words 8 and 9 (0 when missing or invalid).
using FrameOptions = std::array<int, 9>;
FrameOptions ParseFrameOptions(std::span<const tARGV_EX> words);

} // namespace qor
