/*
 * Keeps the state shared by drawn objects (visibility, orientation, mirroring, owner) and carries
 * it to and from settings records. Changes go through the setters, which take the re-entrant lock
 * that Draw also holds around OnDraw. Repaint requests pass through CanDraw to the owner.
 */
#include "zelgraph/objects/GraphObject.h"

namespace qor {

using Guard = std::lock_guard<std::recursive_mutex>;

CGraphObject::CGraphObject()
{
    Guard guard(m_lock);
    // Virtual calls in a constructor reach this class's versions. The members already hold 0, so
    // neither change flag is raised.
    SetVisible(0);
    SetOrientation(0);
    SetMirroring(0);
}

void CGraphObject::SetVisible(int visible)
{
    Guard guard(m_lock);
    m_visible = visible;
}

int CGraphObject::IsVisible() const
{
    Guard guard(m_lock);
    return m_visible;
}

int CGraphObject::Draw(CGdiDC& dc, const RECT& rect)
{
    Guard guard(m_lock);
    // OnDraw may take the lock again because it is recursive. Visibility is not tested here.
    return OnDraw(dc, rect, kColorModeScreen);
}

bool CGraphObject::SetOrientation(int degrees)
{
    Guard guard(m_lock);
    // The flag records that a change happened and stays set, even when the old angle returns.
    if (degrees != m_orientation) {
        m_orientation = degrees;
        m_orientationChanged = true;
    }
    return true;
}

bool CGraphObject::SetMirroring(unsigned bits)
{
    Guard guard(m_lock);
    if (bits > 3)
        return false;
    if (static_cast<int>(bits) != m_mirroring) {
        m_mirroring = static_cast<int>(bits);
        m_mirroringChanged = true;
    }
    return true;
}

int CGraphObject::TransformPlacement(int code) const
{
    static constexpr int kTable[4][4] = { { 1, 5, 7, 3 }, { 2, 6, 8, 4 }, { 3, 7, 5, 1 }, { 4, 8, 6, 2 } };
    Guard guard(m_lock);
    // A code outside 1..8 is not found and is treated as code 4, the entry at row 1, column 3.
    int r = 1;
    int c = 3;
    bool found = false;
    for (int row = 0; row < 2 && !found; ++row)
        for (int col = 0; col < 4 && !found; ++col)
            if (kTable[row][col] == code) {
                r = row;
                c = col;
                found = true;
            }
    int b0 = c & 1;
    int b1 = (c >> 1) & 1;
    const int a = m_orientation;
    int rotated = r;
    // From 180 degrees on, two quarter turns are expressed by flipping both column bits, since
    // rows 2 and 3 are rows 0 and 1 reversed. Code 1 at 90 degrees gives 2, at 180 gives 3.
    if (a >= 180) {
        rotated = (r + 2) % 4;
        b0 ^= 1;
        b1 ^= 1;
    }
    const int k = a / 90;
    const int row = (((k + rotated) % 4) + 4) % 4;
    const int m = m_mirroring;
    int x0 = b0 ^ (m & 1);
    int x1 = b1 ^ ((m >> 1) & 1);
    // In row 1 the two mirror bits trade roles: flipping both after one flip equals flipping the
    // other alone. Code 2 with mirroring 1 gives 8.
    if (r == 1 && (m == 1 || m == 2)) {
        x0 ^= 1;
        x1 ^= 1;
    }
    return kTable[row][x0 + 2 * x1];
}

void CGraphObject::OnRectChanged(const RECT&)
{
}

bool CGraphObject::CanDraw() const
{
    return IsVisible() && m_owner && m_owner->IsWindow();
}

bool CGraphObject::Invalidate(bool erase)
{
    if (!CanDraw())
        return false;
    m_owner->InvalidateRect(nullptr, erase);
    return true;
}

bool CGraphObject::InvalidateRect(const RECT& rect, bool erase)
{
    if (!CanDraw())
        return false;
    m_owner->InvalidateRect(&rect, erase);
    return true;
}

void CGraphObject::ApplySettings(SSPSettings& settings)
{
    // Records of another type yield null and are ignored.
    auto* record = dynamic_cast<SSPGraphObjectSettings*>(&settings);
    if (!record || !record->IsChanged(kChangeAny))
        return;
    if (record->IsChanged(0x4))
        SetVisible(record->visible);
    if (record->IsChanged(0x8))
        SetOrientation(record->orientation);
    // A negative value becomes a large unsigned one, which SetMirroring refuses.
    if (record->IsChanged(0x10))
        SetMirroring(static_cast<unsigned>(record->mirroring));
}

bool CGraphObject::GetSettings(SSPSettings& settings) const
{
    auto* record = dynamic_cast<SSPGraphObjectSettings*>(&settings);
    if (!record)
        return false;
    record->visible = IsVisible();
    record->orientation = m_orientation;
    record->mirroring = m_mirroring;
    return true;
}

} // namespace qor
