// CGraphObject: the base of everything drawn in a graph window. It keeps visibility, the
// graph's orientation and mirroring and the owner pane, and a re-entrant lock held for every
// draw and every change of that state, since settings may change while a draw is under way.
#pragma once

#include <mutex>

#include "runtime/display/settings/Settings.h"
#include "zelgraph/draw/GdiDC.h"
#include "zelgraph/objects/GraphObjectOwner.h"

namespace qor {

// Colour modes of OnDraw: screen colours or print colours.
inline constexpr int kColorModeScreen = 0;
inline constexpr int kColorModePrint = 1;

class CGraphObject {
public:
    CGraphObject();
    virtual ~CGraphObject() = default;
    CGraphObject(const CGraphObject&) = delete;
    CGraphObject& operator=(const CGraphObject&) = delete;

    virtual void SetVisible(int visible);
    virtual int IsVisible() const;
    // Draws in screen colours under the lock.
    virtual int Draw(CGdiDC& dc, const RECT& rect);
    virtual int OnDraw(CGdiDC& dc, const RECT& rect, int colorMode) = 0;
    // Always true.
    virtual bool SetOrientation(int degrees);
    int GetOrientation() const { return m_orientation; }
    // Values above 3 are refused.
    virtual bool SetMirroring(unsigned bits);
    int GetMirroring() const { return m_mirroring; }
    // Maps a placement code 1..8 through the orientation and the mirroring.
    int TransformPlacement(int code) const;
    virtual void OnRectChanged(const RECT& rect);
    virtual void SetOwner(CGraphObjectOwner* owner) { m_owner = owner; }
    CGraphObjectOwner* GetOwner() const { return m_owner; }
    CSPGraph* GetGraph() const { return m_owner ? m_owner->GetGraph() : nullptr; }
    CSPDisplay* GetDisplay() const { return m_owner ? m_owner->GetDisplay() : nullptr; }
    // Marks what the object shows for repainting: the whole pane unless the object knows
    // better.
    virtual bool Invalidate(bool erase);
    bool InvalidateRect(const RECT& rect, bool erase);
    // Visible, owned, and the owner's window alive.
    bool CanDraw() const;
    virtual void ApplySettings(SSPSettings& settings);
    virtual bool GetSettings(SSPSettings& settings) const;

    bool IsOrientationChanged() const { return m_orientationChanged; }
    bool IsMirroringChanged() const { return m_mirroringChanged; }

protected:
    std::recursive_mutex& Lock() const { return m_lock; }

private:
    int m_visible = 0;
    int m_orientation = 0;
    bool m_orientationChanged = false;
    int m_mirroring = 0;
    bool m_mirroringChanged = false;
    CGraphObjectOwner* m_owner = nullptr;
    mutable std::recursive_mutex m_lock;
};

} // namespace qor
