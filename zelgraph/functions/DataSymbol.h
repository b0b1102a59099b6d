// CDataSymbol: the marks that x/y, scatter and parameter-track functions draw at their points:
// outlines (never filled) in a solid pen of width 1, centred on the point, with a half size of
// 4 x 4 device pixels in the context's logical units.
#pragma once

#include "base/drawing/GdiTypes.h"

namespace qor {

class CGdiDC;

// Symbol codes of the functions' draw flags; 0, 6 and 7 draw none.
inline constexpr int kSymbolSquare = 1;
inline constexpr int kSymbolTriangle = 2;
inline constexpr int kSymbolCircle = 3;
inline constexpr int kSymbolCross = 4;
inline constexpr int kSymbolDiamond = 5;

class CDataSymbol {
public:
    virtual ~CDataSymbol() = default;
    // Draws the symbol centred on p in the colour; the context's pen and brush come back.
    void Draw(CGdiDC& dc, POINT p, COLORREF color) const;
    // The half size: 4 x 4 device pixels as logical units of the context.
    static SIZE HalfSize(const CGdiDC& dc);
    // The symbol of a code, or null for a code that draws none.
    static const CDataSymbol* ForCode(int code);

protected:
    virtual void Outline(CGdiDC& dc, POINT p, SIZE half) const = 0;
};

class CSquareSymbol : public CDataSymbol {
protected:
    void Outline(CGdiDC& dc, POINT p, SIZE half) const override;
};

class CTriangleSymbol : public CDataSymbol {
protected:
    void Outline(CGdiDC& dc, POINT p, SIZE half) const override;
};

class CCircleSymbol : public CDataSymbol {
protected:
    void Outline(CGdiDC& dc, POINT p, SIZE half) const override;
};

class CCrossSymbol : public CDataSymbol {
protected:
    void Outline(CGdiDC& dc, POINT p, SIZE half) const override;
};

class CDiamondSymbol : public CDataSymbol {
protected:
    void Outline(CGdiDC& dc, POINT p, SIZE half) const override;
};

} // namespace qor
