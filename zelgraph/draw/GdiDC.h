// CGdiDC: the device context through which graph objects draw, over a QPainter. It keeps the
// state the graph code expects of a device context (pen, brush, font, text and background
// colours, background mode, text alignment, raster operation, mapping mode with window and
// viewport, world transform, current position) with save and restore, and draws with the
// conventions of that model: lines leave out their end pixel, rectangles fill left..right−1 by
// top..bottom−1, text is anchored by the alignment flags, point fonts keep their size in any
// mapping. Targets: images (96 dpi), printers and metafiles (CGdiMetafile).
//
// One context belongs to the thread that made it; it paints until it is destroyed.
#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPicture>
#include <QRawFont>
#include <memory>
#include <string_view>
#include <vector>

#include "base/drawing/GdiTypes.h"
#include "base/drawing/LogFont.h"
#include "zelgraph/draw/GdiRegion.h"

class QColor;
class QPaintDevice;
class QImage;

namespace qor {

class CGdiMetafile;

// The one conversion of a record colour to a Qt colour (opaque; the top byte is ignored).
QColor ToQColor(COLORREF color);

// A font made for one context: the font in logical units it was made from, its pixel size,
// the Qt font with its metrics and, for raster targets, its glyphs.
struct MadeFont {
    LogFont madeFrom;
    int pixels = 0;
    QFont qfont;
    QFontMetrics metrics;
    QRawFont raw;
};

// The resolution of screen pixels, images and the pixels of a picture's frame.
inline constexpr double kScreenDpi = 96.0;
// A frame whose pixels are millimetres (a page laid out at 0.1 mm per logical unit).
inline constexpr double kMillimetreFrameDpi = 25.4;

// An image of the given size for drawing into, at 96 dpi; a null image when memory cannot
// hold it.
QImage MakeGdiImage(int width, int height, bool premultipliedAlpha = false);

class CGdiDC {
public:
    // Paints on an image, a printer or any other paint device until destroyed.
    explicit CGdiDC(QPaintDevice& device);
    // Records into the metafile, in its logical frame (see CGdiMetafile).
    explicit CGdiDC(CGdiMetafile& metafile);
    // Paints on the device what a metafile of a frame of this size (see CGdiMetafile),
    // recorded and then replayed into target, would paint: the same logical frame,
    // resolution and measures as a context made for a metafile, without the recording.
    // frameDpi is how many of the frame's pixels make an inch on the target: screen pixels
    // for images, kMillimetreFrameDpi for a page laid out in millimetres; point fonts and
    // measures given in screen pixels keep their size on the target.
    CGdiDC(QPaintDevice& device, SIZE frame, const RECT& target, double frameDpi = kScreenDpi);
    // The same on the painter of another context (a page that already has other drawings),
    // whose painter state comes back when this context is destroyed.
    CGdiDC(CGdiDC& outer, SIZE frame, const RECT& target, double frameDpi = kScreenDpi);
    ~CGdiDC();
    CGdiDC(const CGdiDC&) = delete;
    CGdiDC& operator=(const CGdiDC&) = delete;

    // The painter, with every line drawn so far on it.
    QPainter& Painter();
    bool IsRasterTarget() const { return m_raster; }
    int GetLogPixelsX() const { return m_dpiX; }
    int GetLogPixelsY() const { return m_dpiY; }
    // Logical units (vertically) that cover what one pixel covers on the screen: 1 on the
    // screen, 10 in the frame of a picture of screen pixels, about 2.65 in a frame of
    // millimetres, the printer's pixels per screen pixel on a printer.
    double LogicalPerScreenPixel() const;
    // A length in screen pixels as logical units of this context, rounded.
    int ScreenToLogical(int screenPixels) const;
    // The pixels of the target image that a length of logical units along x covers, through
    // the frame's, the mapping's and the world's scaling, rounded; at least 1 for a positive
    // length. On a printer or in a recording, whose drawings are laid out in logical units,
    // the length itself.
    int ImagePixelsAlongX(int logicalLength) const;

    // State. SaveDC returns the new depth; RestoreDC(-1) restores the last saved state,
    // RestoreDC(n) the state saved as depth n. False when there is no such state.
    int SaveDC();
    bool RestoreDC(int saved = -1);

    LOGPEN SelectPen(const LOGPEN& pen);
    LOGPEN GetPen() const { return m_state.pen; }
    void SelectSolidBrush(COLORREF color);
    void SelectNullBrush();
    COLORREF GetBrushColor() const { return m_state.brush; }
    // A point font: the height in tenths of a point, made for this context's resolution and
    // mapping. Returns the previous font.
    LogFont SelectPointFont(const LogFont& font);
    // A font whose height is in logical units (negative: character height, positive: cell).
    LogFont SelectFont(const LogFont& font);
    const LogFont& GetFont() const { return m_state.font; }
    COLORREF SetTextColor(COLORREF color);
    COLORREF GetTextColor() const { return m_state.textColor; }
    COLORREF SetBkColor(COLORREF color);
    COLORREF GetBkColor() const { return m_state.bkColor; }
    int SetBkMode(int mode);
    int GetBkMode() const { return m_state.bkMode; }
    int SetTextAlign(int align);
    int GetTextAlign() const { return m_state.textAlign; }
    int SetROP2(int rop);

    int SetMapMode(int mode);
    int GetMapMode() const { return m_state.mapMode; }
    void SetWindowOrg(int x, int y);
    void SetWindowExt(int cx, int cy);
    void SetViewportOrg(int x, int y);
    void SetViewportExt(int cx, int cy);
    void OffsetViewportOrg(int dx, int dy);
    SIZE GetWindowExt() const { return m_state.windowExt; }
    SIZE GetViewportExt() const { return m_state.viewportExt; }
    POINT GetViewportOrg() const { return m_state.viewportOrg; }
    int SetGraphicsMode(int mode);
    int GetGraphicsMode() const { return m_state.graphicsMode; }
    // Only in GM_ADVANCED; false otherwise.
    bool SetWorldTransform(const XFORM& xform);
    XFORM GetWorldTransform() const { return m_state.world; }
    void ResetWorldTransform();

    void DPtoLP(POINT* points, int count) const;
    void LPtoDP(POINT* points, int count) const;
    // Sizes scale by the window and viewport extents alone.
    void DPtoLP(SIZE& size) const;

    // Drawing.
    void MoveTo(int x, int y);
    POINT GetCurrentPosition() const { return m_state.position; }
    void LineTo(int x, int y);
    // MoveTo (x0, y0), then LineTo (x1, y1).
    void Line(int x0, int y0, int x1, int y1);
    bool Polyline(const POINT* points, int count);
    // Filled with the brush by the alternate rule, outlined with the pen.
    void Polygon(const POINT* points, int count);
    void Rectangle(int left, int top, int right, int bottom);
    // The ellipse inside the box (right and bottom exclusive), filled with the brush and
    // outlined with the pen.
    void Ellipse(int left, int top, int right, int bottom);
    void FillRect(const RECT& rect, COLORREF color);
    void SetPixel(int x, int y, COLORREF color);
    void FillRgn(const CGdiRegion& region, COLORREF color);
    void FrameRgn(const CGdiRegion& region, COLORREF color, int width, int height);
    // Draws an image with its alpha over the target, its top left at (x, y).
    void AlphaBlend(const QImage& image, int x, int y);

    // Text in the selected font.
    bool TextOut(int x, int y, std::wstring_view text);
    SIZE GetTextExtent(std::wstring_view text) const;
    int GetTextAscent() const;
    int GetTextDescent() const;
    // Returns the height of the text; DT_CALCRECT only widens and heightens rect.
    int DrawText(std::wstring_view text, RECT& rect, unsigned format);

    // Replays a metafile scaled into rect.
    void PlayMetafile(const CGdiMetafile& metafile, const RECT& rect);

private:
    struct State {
        LOGPEN pen { PS_SOLID, { 0, 0 }, 0 };
        COLORREF brush = 0xFFFFFF;
        bool nullBrush = false;
        LogFont font {};
        std::shared_ptr<const struct MadeFont> made;
        COLORREF textColor = 0;
        COLORREF bkColor = 0xFFFFFF;
        int bkMode = OPAQUE;
        int textAlign = TA_LEFT | TA_TOP;
        int rop2 = R2_COPYPEN;
        int mapMode = MM_TEXT;
        int graphicsMode = GM_COMPATIBLE;
        POINT windowOrg {};
        SIZE windowExt { 1, 1 };
        POINT viewportOrg {};
        SIZE viewportExt { 1, 1 };
        XFORM world {};
        POINT position {};
    };

    void Begin();
    // A metafile's logical frame (width·10 by height·10 over width by height), placed onto
    // target by the painter.
    void BeginFrame(SIZE frame, const RECT& target, double frameDpi = kScreenDpi);
    void ApplyTransform();
    void ApplyPen();
    void ApplyBrush();
    void ApplyRop();
    QTransform PageTransform() const;
    QTransform FullTransform() const;
    bool IsCosmeticPen() const;
    // The lines between consecutive points, each leaving out its end point.
    void DrawSegments(const POINT* points, int count);
    void FlushLines();
    QFont MakeQFont(const LogFont& font, double pixelHeight) const;
    void SetQFont(const LogFont& font, double pixelHeight);
    void ApplyFont();
    // Before the painter draws a text: the selected font, whatever the painter was given back.
    void UseFontForText();
    const QFontMetrics& Metrics() const;
    // Glyphs and positions of a text in the current font, each glyph advanced by its rounded
    // advance as the text is measured; false when the font lacks a glyph of the text.
    bool LayoutGlyphs(const QString& text) const;
    int TextWidth(const QString& text) const;
    // Fills the background of a text's cell, given in logical units, with the background colour.
    void FillTextCell(const QRectF& cell);

    std::unique_ptr<QPainter> m_ownPainter; // null when painting on another context's painter
    QPainter& m_painter;
    // From the frame of a metafile context to the device; identity for other contexts.
    QTransform m_frameToDevice;
    bool m_raster = false;
    // The device is an image, drawn directly or through a frame.
    bool m_imageDevice = false;
    int m_dpiX = 96;
    int m_dpiY = 96;
    // Device pixels (frame pixels in a frame context) per screen pixel.
    double m_devicePerScreenPixel = 1.0;
    State m_state;
    std::vector<State> m_saved;
    // Lines of the current pen in device pixels, not yet drawn: lines drawn one after another
    // are handed to the painter together before anything else is drawn or the pen changes.
    std::vector<QLine> m_pendingLines;
    // The same in logical units on other targets, drawn under the transform.
    std::vector<QLineF> m_pendingLogicalLines;
    struct Run {
        QRect rect; // a horizontal or vertical line as the pixels it covers
        QPoint start; // where the line starts
        bool reversed = false; // drawn towards smaller coordinates
    };
    std::vector<Run> m_pendingRuns;
    // Fills the pending runs with the pen's colour, dashed by the pattern when it has one.
    void FillRuns(const QList<qreal>& dashes, const QColor& color);
    QImage* DirectImage();
    // Fonts made by this context, reused when selected again.
    std::vector<std::shared_ptr<const MadeFont>> m_fonts;
    const MadeFont* m_painterFont = nullptr;
    // The last text laid out, with its font: graph objects measure a text and then draw it.
    mutable QString m_layoutText;
    mutable const MadeFont* m_layoutFont = nullptr;
    mutable bool m_layoutGlyphs = false;
    mutable int m_layoutWidth = 0;
    mutable QList<quint32> m_glyphs;
    mutable QList<QPointF> m_positions;
};

// The context's painter clipped to a rectangle of its logical coordinates, within the clip
// already set, while the object lives. What was drawn meanwhile goes to the painter under the
// clip before its state comes back, pen, font and transform included: select them back, or
// restore the context, after the object ends.
class CPainterClip {
public:
    CPainterClip(CGdiDC& dc, const RECT& rect);
    ~CPainterClip();
    CPainterClip(const CPainterClip&) = delete;
    CPainterClip& operator=(const CPainterClip&) = delete;

private:
    CGdiDC& m_dc;
};

// A recorded drawing that replays into any target. Recording happens through a CGdiDC made
// for the metafile, in the logical frame (width·10) × (height·10) over a device frame of
// width × height pixels, so one logical unit is a tenth of a pixel of the frame (0.1 mm when
// the frame is laid out in millimetres).
class CGdiMetafile {
public:
    CGdiMetafile(int width, int height);
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    QPicture& GetPicture() { return *m_picture; }
    const QPicture& GetPicture() const { return *m_picture; }

private:
    int m_width;
    int m_height;
    std::unique_ptr<QPicture> m_picture;
};

} // namespace qor
