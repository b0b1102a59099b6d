// What a graph object needs of the pane that shows it: its client rectangle, its 1-based
// pane number, invalidation and whether its window is still alive. The pane plot area
// implements it; objects keep a plain pointer that their creator clears before the pane goes.
#pragma once

#include "base/drawing/GdiTypes.h"
#include "zelgraph/draw/GdiRegion.h"

namespace qor {

class CSPGraph;
class CSPDisplay;

class CGraphObjectOwner {
public:
    virtual ~CGraphObjectOwner() = default;
    virtual RECT GetClientRect() const = 0;
    virtual int GetPaneNumber() const = 0;
    // The window exists and can be painted.
    virtual bool IsWindow() const = 0;
    // Marks the rectangle (null: the whole client area) for repainting.
    virtual void InvalidateRect(const RECT* rect, bool erase) = 0;
    // Marks only the pixels of the region for repainting (its bounding box unless the owner
    // repaints regions).
    virtual void InvalidateRegion(const CGdiRegion& region, bool erase)
    {
        if (!region.IsEmpty()) {
            const RECT box = region.GetRgnBox();
            InvalidateRect(&box, erase);
        }
    }
    virtual CSPGraph* GetGraph() const = 0;
    virtual CSPDisplay* GetDisplay() const = 0;
    // The area being repainted while a paint is under way (objects skip work outside it).
    virtual RECT GetUpdateRect() const { return GetClientRect(); }
    // The pane fills its client area with its background before its objects draw; when it
    // does not, an object that paints straight must cover every pixel of its rectangle.
    virtual bool ErasesBeforeDrawing() const { return true; }
    // The height of one text line in the pane's font; 0 when the pane has not measured it.
    virtual int GetTextCellHeight() const { return 0; }
};

} // namespace qor
