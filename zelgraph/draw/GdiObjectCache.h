// CGdiObjectCache: the process-wide store of pens and solid brushes that meta segments paint
// with. One entry per distinct attribute combination, made on first use and kept until exit;
// the returned pointers stay valid for the life of the process. Display threads share it, so
// every lookup and insertion holds its mutex.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

#include "base/drawing/GdiTypes.h"

namespace qor {

// A solid brush: its colour.
struct SolidBrush {
    COLORREF color = 0;
};

class CGdiObjectCache {
public:
    // Null for a pen style the device context does not know, or a negative width.
    static const LOGPEN* GetPen(int style, int width, COLORREF color);
    static const SolidBrush* GetBrush(COLORREF color);
    // Number of cached pens and brushes (for tests of the reuse).
    static std::size_t GetPenCount();
    static std::size_t GetBrushCount();

private:
    static CGdiObjectCache& Instance();
    std::mutex m_lock;
    std::map<std::uint64_t, std::unique_ptr<LOGPEN>> m_pens;
    std::map<std::uint64_t, std::unique_ptr<SolidBrush>> m_brushes;
};

} // namespace qor
