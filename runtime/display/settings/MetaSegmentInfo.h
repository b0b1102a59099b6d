// SMetaSegmentInfo: the settings record of a meta segment, a script-defined rectangle in the
// data coordinates of a pane (labelled region, button, movable window, bar or box-and-whiskers
// figure). The graph keeps the record and copies it into every pane of its pane mask.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "runtime/display/settings/Settings.h"

namespace qor {

// Flag bits of the record.
inline constexpr unsigned MS_VALUE_AXIS_Y = 0x1;
inline constexpr unsigned MS_TEXT_LEFT = 0x4;
inline constexpr unsigned MS_TEXT_RIGHT = 0x8;
inline constexpr unsigned MS_TEXT_TOP = 0x10;
inline constexpr unsigned MS_TEXT_BOTTOM = 0x20;
inline constexpr unsigned MS_FILLED = 0x40;
inline constexpr unsigned MS_LOCK_X = 0x80;
inline constexpr unsigned MS_LOCK_Y = 0x100;
inline constexpr unsigned MS_LOCK_MASK = 0x180;
inline constexpr unsigned MS_STYLE_MASK = 0x7000;
inline constexpr unsigned MS_STYLE_BOX = 0x0;
inline constexpr unsigned MS_STYLE_BAR = 0x1000;
inline constexpr unsigned MS_STYLE_NONE = 0x2000;
inline constexpr unsigned MS_STYLE_WHISKERS = 0x4000;
inline constexpr unsigned MS_STAT_MIN = 0x8000;
inline constexpr unsigned MS_STAT_MAX = 0x10000;
inline constexpr unsigned MS_STAT_MEAN = 0x20000;
inline constexpr unsigned MS_STAT_MEDIAN = 0x40000;
inline constexpr unsigned MS_STAT_LOWER_QUARTILE = 0x80000;
inline constexpr unsigned MS_STAT_UPPER_QUARTILE = 0x100000;
inline constexpr int kMetaSegmentStatistics = 6;
// The presence bit of statistic i (minimum, maximum, mean, median, lower and upper quartile).
constexpr unsigned StatisticBit(int i)
{
    return MS_STAT_MIN << i;
}

// Modes.
inline constexpr int MS_MODE_STATIC = 0;
inline constexpr int MS_MODE_BUTTON = 1;
inline constexpr int MS_MODE_MOVABLE = 2;
inline constexpr int MS_MODE_RESIZABLE = 6;

// Copy-mask bits: which edges a record carries (0: all four).
inline constexpr std::uint32_t MS_COPY_X0 = 0x4;
inline constexpr std::uint32_t MS_COPY_X1 = 0x8;
inline constexpr std::uint32_t MS_COPY_Y0 = 0x10;
inline constexpr std::uint32_t MS_COPY_Y1 = 0x20;
inline constexpr std::uint32_t MS_COPY_EDGES = 0x3C;

// Change codes.
inline constexpr std::uint32_t MS_CHANGE_FLAGS = 0x480;
inline constexpr std::uint32_t MS_CHANGE_X0 = 0x404;
inline constexpr std::uint32_t MS_CHANGE_X1 = 0x408;
inline constexpr std::uint32_t MS_CHANGE_Y0 = 0x410;
inline constexpr std::uint32_t MS_CHANGE_Y1 = 0x420;
inline constexpr std::uint32_t MS_CHANGE_FONT = 0x440;
inline constexpr std::uint32_t MS_CHANGE_CAPTION = 0x402;
inline constexpr std::uint32_t MS_CHANGE_LINE_WIDTH = 0x500;
inline constexpr std::uint32_t MS_CHANGE_LINE_COLOR = 0xC00;
inline constexpr std::uint32_t MS_CHANGE_REDRAW = 0x400;
inline constexpr std::uint32_t MS_CHANGE_ACTIVATED = 0x600;

inline constexpr int MK_SHIFT_KEY = 4;
inline constexpr int MK_CONTROL_KEY = 8;

struct SMetaSegmentInfo : SSPSettings {
    unsigned flags = 0;
    double x0 = 0, x1 = 0;
    double y0 = 0, y1 = 0;
    int mode = MS_MODE_STATIC;
    LogFont font = DefaultGraphFont();
    std::wstring caption;
    int lineWidth = 0;
    int lineColor = 0;
    int fillColor = 0;
    int textColor = 0;
    std::array<int, 3> spare {};
    int bitmapId = 0;
    std::wstring pictureFile;
    std::wstring id;
    bool invertWhenActive = true;
    bool activated = false;
    bool modified = false;
    // The panes that show the segment (bit i: pane index i). The graph's list keeps it; the
    // field assignment leaves it alone.
    unsigned paneMask = 0;
    int optionWord = 0;
    std::array<double, kMetaSegmentStatistics> statistics {};
    std::wstring unit;
    int modifyKeys = MK_CONTROL_KEY;

    unsigned Style() const { return flags & MS_STYLE_MASK; }
    // Copies the fields the copy mask allows (edges) and all others, setting change codes.
    SMetaSegmentInfo& Assign(const SMetaSegmentInfo& other);
};

} // namespace qor
