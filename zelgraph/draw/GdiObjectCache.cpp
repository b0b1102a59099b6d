/*
 * Hands out shared pens and brushes: the attributes are packed into a map key, and under one mutex
 * the object is created on that key's first request. Later requests get the same pointer.
 */
#include "zelgraph/draw/GdiObjectCache.h"

namespace qor {

namespace {
// Style in bits 56..63, width in bits 24..55, colour in the low 24 bits.
std::uint64_t PenKey(int style, int width, COLORREF color)
{
    // Masking keeps each field within its bits: style 1, width 2, colour 0xFF give
    // 0x01000000020000FF.
    return (static_cast<std::uint64_t>(style & 0xFF) << 56)
        | (static_cast<std::uint64_t>(width & 0xFFFFFFFF) << 24) | (color & 0xFFFFFF);
}
} // namespace

CGdiObjectCache& CGdiObjectCache::Instance()
{
    static CGdiObjectCache cache;
    return cache;
}

const LOGPEN* CGdiObjectCache::GetPen(int style, int width, COLORREF color)
{
    // Must precede the key, whose 8-bit style mask would let style 256 share the entry of style 0.
    if (style < PS_SOLID || style > PS_INSIDEFRAME || width < 0)
        return nullptr;
    CGdiObjectCache& cache = Instance();
    std::lock_guard lock(cache.m_lock);
    auto& slot = cache.m_pens[PenKey(style, width, color)];
    // A new key leaves a null slot, filled while the lock is still held.
    if (!slot)
        slot = std::make_unique<LOGPEN>(LOGPEN { style, { width, 0 }, color & 0xFFFFFF });
    return slot.get();
}

const SolidBrush* CGdiObjectCache::GetBrush(COLORREF color)
{
    CGdiObjectCache& cache = Instance();
    std::lock_guard lock(cache.m_lock);
    auto& slot = cache.m_brushes[color & 0xFFFFFF];
    if (!slot)
        slot = std::make_unique<SolidBrush>(SolidBrush { color & 0xFFFFFF });
    return slot.get();
}

std::size_t CGdiObjectCache::GetPenCount()
{
    CGdiObjectCache& cache = Instance();
    std::lock_guard lock(cache.m_lock);
    return cache.m_pens.size();
}

std::size_t CGdiObjectCache::GetBrushCount()
{
    CGdiObjectCache& cache = Instance();
    std::lock_guard lock(cache.m_lock);
    return cache.m_brushes.size();
}

} // namespace qor
