// Ranges, views and coordinate objects: the three axes (x, y, z) that objects placing things
// at data positions carry. A range is the whole extent of the data, a view the window of it
// that the pane shows. None of these types locks.
#pragma once

#include "runtime/display/settings/Settings.h"

namespace qor {

inline constexpr int kAxisX = 1;
inline constexpr int kAxisY = 2;
inline constexpr int kAxisZ = 4;

class CSPRange {
public:
    CSPRange() { CSPRange::SetRange(0, 100); }
    virtual ~CSPRange() = default;
    // Stores both when either differs; no ordering check.
    virtual void SetRange(double minimum, double maximum);
    virtual double GetMin() const { return m_min; }
    virtual double GetMax() const { return m_max; }
    virtual bool IsChanged(bool clear);

protected:
    double m_min = 0;
    double m_max = 0;
    bool m_changed = false;
};

class CSPView : public CSPRange {
public:
    CSPView() { CSPView::SetView(m_min, m_max); }
    // The range, then the view brought back into it.
    void SetRange(double minimum, double maximum) override;
    // The view bounds.
    double GetMin() const override { return m_viewMin; }
    double GetMax() const override { return m_viewMax; }
    virtual bool IsViewChanged(bool clear);
    virtual void SetRangeAndView(double viewMin, double viewMax, double rangeMin, double rangeMax);
    // Bounds outside the range are replaced by the range's bounds; no ordering check.
    virtual void SetView(double minimum, double maximum);
    virtual double GetRangeMin() const { return m_min; }
    virtual double GetRangeMax() const { return m_max; }
    virtual bool IsRangeChanged(bool clear) { return CSPRange::IsChanged(clear); }

private:
    double m_viewMin = 0;
    double m_viewMax = 0;
    bool m_viewChanged = false;
};

class CCoordinateObject {
public:
    explicit CCoordinateObject(const SSPCoordinateSettings& settings);
    explicit CCoordinateObject(bool viewsEnabled);
    virtual ~CCoordinateObject() = default;

    virtual bool IsViewEnabled() const { return m_viewsEnabled; }
    virtual int SetMode(int mode);
    virtual void SetRange(int axes, double minimum, double maximum);
    // With views disabled only the range (through SetRange).
    virtual void SetView(int axes, double viewMin, double viewMax, double rangeMin, double rangeMax);
    // Nothing with views disabled.
    virtual void SetViewOnly(int axes, double viewMin, double viewMax);
    // Asks x, y, z in turn and stops at the first that answers true.
    virtual bool IsRangeChanged(int axes, bool clear);
    virtual bool IsViewChanged(int axes, bool clear);
    virtual bool IsModeChanged(bool clear);

    int GetMode() const { return m_mode; }
    const CSPView& GetAxis(int axis) const;
    // The visible interval: the range when the mode is not 0 or views are disabled, else the view.
    double GetVisibleXMin() const { return VisibleMin(m_x); }
    double GetVisibleXMax() const { return VisibleMax(m_x); }
    double GetVisibleYMin() const { return VisibleMin(m_y); }
    double GetVisibleYMax() const { return VisibleMax(m_y); }

protected:
    bool UsesRange() const { return m_mode != 0 || !m_viewsEnabled; }

private:
    double VisibleMin(const CSPView& v) const { return UsesRange() ? v.GetRangeMin() : v.GetMin(); }
    double VisibleMax(const CSPView& v) const { return UsesRange() ? v.GetRangeMax() : v.GetMax(); }
    template <class F> void ForAxes(int axes, F&& f);

    CSPView m_x;
    CSPView m_y;
    CSPView m_z;
    int m_mode = 0;
    bool m_modeChanged = false;
    bool m_viewsEnabled = true;
};

} // namespace qor
