// The settings records of the graph objects: the base SSPSettings with its change and copy
// masks and setters, and the records of graph objects (visible, orientation, mirroring),
// coordinate objects (ranges and views), marking objects (font and colours) and selections.
//
// Records are plain values used on the display's user-interface thread; a setter stores a
// value only when it differs and then ORs its change code, with bit 0x1, into the change mask.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/drawing/GdiTypes.h"
#include "base/drawing/LogFont.h"

namespace qor {

inline constexpr std::uint32_t kChangeAny = 0x1;

struct SSPSettings {
    std::uint32_t m_changeMask = 0;
    std::uint32_t m_copyMask = 0;

    virtual ~SSPSettings() = default;

    // True when a bit of mask is set in the change mask; with clear, those bits are then
    // cleared.
    bool IsChanged(std::uint32_t mask, bool clear = false);
    // Copies the copy mask and clears the change mask (nothing for the record itself).
    void AssignBase(const SSPSettings& other);
    bool IsEqual(const SSPSettings& other) const;
    bool IsDifferent(const SSPSettings& other) const { return !IsEqual(other); }

    // The setters: each stores the value only when it differs from the field, then ORs code
    // and 0x1 into the change mask.
    template <class T> void SetValue(T& field, const T& value, std::uint32_t code)
    {
        if (!(field == value)) {
            field = value;
            m_changeMask |= code | kChangeAny;
        }
    }
    void SetInt(int& field, int value, std::uint32_t code) { SetValue(field, value, code); }
    void SetDouble(double& field, double value, std::uint32_t code) { SetValue(field, value, code); }
    void SetBool(bool& field, bool value, std::uint32_t code) { SetValue(field, value, code); }
    void SetString(std::wstring& field, const std::wstring& value, std::uint32_t code)
    {
        SetValue(field, value, code);
    }
    void SetFont(LogFont& field, const LogFont& value, std::uint32_t code) { SetValue(field, value, code); }
    void SetPen(LOGPEN& field, const LOGPEN& value, std::uint32_t code) { SetValue(field, value, code); }
};

// The default font of graph texts: 10 points, face "Arial Unicode MS".
LogFont DefaultGraphFont();

struct SSPGraphObjectSettings : virtual SSPSettings {
    int visible = 0;
    int orientation = 0;
    int mirroring = 0;

    SSPGraphObjectSettings& Assign(const SSPGraphObjectSettings& other);
    bool IsEqual(const SSPGraphObjectSettings& other) const;
    bool IsDifferent(const SSPGraphObjectSettings& other) const { return !IsEqual(other); }
};

struct SSPCoordinateSettings : virtual SSPSettings {
    double xViewMin = 0, xViewMax = 100;
    double yViewMin = 0, yViewMax = 100;
    double zViewMin = 0, zViewMax = 100;
    double xRangeMin = 0, xRangeMax = 100;
    double yRangeMin = 0, yRangeMax = 100;
    double zRangeMin = 0, zRangeMax = 100;
    bool viewsEnabled = true;

    SSPCoordinateSettings& Assign(const SSPCoordinateSettings& other);
    bool IsEqual(const SSPCoordinateSettings& other) const;
    bool IsDifferent(const SSPCoordinateSettings& other) const { return !IsEqual(other); }
};

struct SSPMarkingObjectSettings : SSPGraphObjectSettings, SSPCoordinateSettings {
    LogFont font = DefaultGraphFont();
    int color = 0xB469FF;
    int printColor = 0xB469FF;

    SSPMarkingObjectSettings& Assign(const SSPMarkingObjectSettings& other);
    bool IsEqual(const SSPMarkingObjectSettings& other) const;
    bool IsDifferent(const SSPMarkingObjectSettings& other) const { return !IsEqual(other); }
};

// A polygon in data values.
struct SWorldSelection {
    std::vector<double> x;
    std::vector<double> y;

    int GetCount() const { return static_cast<int>(x.size()); }
    // Resizes both arrays when n differs from the count.
    void SetSize(int n);
    bool IsEqual(const SWorldSelection& other) const { return x == other.x && y == other.y; }
    bool IsDifferent(const SWorldSelection& other) const { return !IsEqual(other); }
    bool operator==(const SWorldSelection& other) const { return IsEqual(other); }
};

// Path point types of a pixel polygon.
inline constexpr std::uint8_t PT_CLOSEFIGURE = 1;
inline constexpr std::uint8_t PT_LINETO = 2;
inline constexpr std::uint8_t PT_MOVETO = 6;

// A polygon in pane pixels with one path point type per point.
struct SScreenSelection {
    std::vector<POINT> points;
    std::vector<std::uint8_t> types;

    int GetCount() const { return static_cast<int>(points.size()); }
    void SetSize(int n);
    bool IsEqual(const SScreenSelection& other) const
    {
        return points == other.points && types == other.types;
    }
    bool IsDifferent(const SScreenSelection& other) const { return !IsEqual(other); }
};

struct SSPSelectionSettings : SSPMarkingObjectSettings {
    std::wstring name;
    bool active = false;
    std::wstring text;
    SWorldSelection world;
    int selColor = 0xFF0000;
    int activeColor = 0x0000FF;
    int paneMask = 255;
    int transparency = 50;
    int originPane = 0;

    SSPSelectionSettings& Assign(const SSPSelectionSettings& other);
    bool IsEqual(const SSPSelectionSettings& other) const;
    bool IsDifferent(const SSPSelectionSettings& other) const { return !IsEqual(other); }
    bool operator==(const SSPSelectionSettings& other) const { return IsEqual(other); }
};

} // namespace qor
