/*
 * Carries out GDI-style drawing calls with a QPainter. The selected objects, colours and mapping
 * live in one state value that SaveDC copies; changes of pen, brush, font, raster operation or
 * mapping are pushed from it to the painter. Logical coordinates pass through the world transform,
 * then the window and viewport mapping, then, in a frame context, the scaling onto the target.
 * Lines are not drawn at once: DrawSegments collects them and FlushLines draws them with the pen
 * and modes then in force, so code that changes those or paints something else has to flush first.
 * Measuring text and drawing it with TextOut share one cached layout.
 */
#include "zelgraph/draw/GdiDC.h"

#include <QColor>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QImage>
#include <QPaintDevice>
#include <QPicture>
#include <QPolygon>
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/Memory.h"

namespace qor {

// A COLORREF holds red in its lowest byte, so the channels are taken out one by one: 0x0000FF is
// pure red. The result is opaque.
QColor ToQColor(COLORREF color)
{
    return QColor(GetRValue(color), GetGValue(color), GetBValue(color));
}

// Flushing before the painter is handed out keeps the drawing order: lines collected so far land
// below what the caller paints, and they are drawn before the caller can change the pen, clip or
// transform.
QPainter& CGdiDC::Painter()
{
    FlushLines();
    return m_painter;
}

// Sizes below 1 are raised to 1, so 0 × 20 gives a 1 × 20 image. A null image comes back when the
// pixels would not fit, so callers have to test for it before painting.
QImage MakeGdiImage(int width, int height, bool premultipliedAlpha)
{
    // A picture whose size a script chose may be larger than memory holds: no image then.
    constexpr std::uint64_t kPixelBytes = 4;
    // Both factors are widened before they are multiplied: 100000 × 100000 is 10^10, which
    // overflows a 32-bit int.
    if (!FitsInMemory(
            static_cast<std::uint64_t>(std::max(width, 1)) * static_cast<std::uint64_t>(std::max(height, 1)),
            kPixelBytes))
        return QImage();
    QImage image(std::max(width, 1), std::max(height, 1),
        premultipliedAlpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    // 96 dots per inch over 0.0254 m is 3779.5, rounded up. Font heights are worked out from the
    // device's logical resolution, so the image has to state it.
    constexpr int kDotsPerMeterAt96Dpi = 3780;
    image.setDotsPerMeterX(kDotsPerMeterAt96Dpi);
    image.setDotsPerMeterY(kDotsPerMeterAt96Dpi);
    // A new QImage has uninitialised pixels, so it is filled before anyone blends onto it.
    image.fill(premultipliedAlpha ? Qt::transparent : Qt::white);
    return image;
}

namespace {

QString ToQString(std::wstring_view text)
{
    // The length is passed along because a string view need not end in a null character.
    return QString::fromWCharArray(text.data(), static_cast<qsizetype>(text.size()));
}

// Dash patterns of the pen styles in pixels of a one-pixel pen.
QList<qreal> DashPattern(int style)
{
    // The entries alternate between dash and gap, starting with a dash; PS_DASHDOT repeats after 9
    // + 6 + 3 + 6 = 24 pixels. Solid and unlisted styles give an empty list, which callers take as
    // an unbroken line.
    switch (style) {
    case PS_DASH:
        return { 18, 6 };
    case PS_DOT:
        return { 3, 3 };
    case PS_DASHDOT:
        return { 9, 6, 3, 6 };
    case PS_DASHDOTDOT:
        return { 9, 3, 3, 3, 3, 3 };
    default:
        return {};
    }
}

// True when the transform maps whole pixels onto whole pixels one to one (no scaling beyond
// turns and mirrors by right angles).
bool IsPixelExact(const QTransform& t)
{
    // The comparisons are exact: a quarter turn (0, 1, -1, 0) passes, while a scale of 2, a shift
    // of 0.5 or a sine of 6e-17 in place of 0 fails and sends lines down the general route.
    auto unit = [](double v) { return v == 0.0 || v == 1.0 || v == -1.0; };
    return t.type() <= QTransform::TxRotate && unit(t.m11()) && unit(t.m12()) && unit(t.m21())
        && unit(t.m22()) && t.dx() == std::floor(t.dx()) && t.dy() == std::floor(t.dy());
}

// Coordinates beyond this lie far outside any target; they are held there.
constexpr double kCoordinateLimit = 1 << 30;

// Halves round away from zero (2.5 to 3, -2.5 to -3) and NaN becomes 0. The clamp comes before the
// conversion because a value outside the integer range has no defined result there.
POINT RoundPoint(const QPointF& p)
{
    auto round = [](double v) {
        return std::isnan(v)
            ? 0
            : static_cast<int>(std::lround(std::clamp(v, -kCoordinateLimit, kCoordinateLimit)));
    };
    return POINT { round(p.x()), round(p.y()) };
}

// True when a coordinate is too far out for the painter's fixed-point line drawing.
bool IsFarOut(const POINT& p)
{
    // Two points that pass lie within 2^24 of the origin, so their difference is at most 2^25 and
    // DrawSegments can subtract them without overflow.
    constexpr int kNear = 1 << 24;
    return p.x < -kNear || p.x > kNear || p.y < -kNear || p.y > kNear;
}

} // namespace

// ------------------------------------------------------------------------------------------
// CGdiMetafile

CGdiMetafile::CGdiMetafile(int width, int height)
    : m_width(std::max(width, 0))
    , m_height(std::max(height, 0))
    , m_picture(std::make_unique<QPicture>())
{
    // A negative size has been stored as 0 by now; PlayMetafile draws nothing for a picture
    // without width or height.
    m_picture->setBoundingRect(QRect(0, 0, m_width, m_height));
}

// ------------------------------------------------------------------------------------------
// CGdiDC

CGdiDC::CGdiDC(QPaintDevice& device)
    : m_ownPainter(std::make_unique<QPainter>(&device))
    , m_painter(*m_ownPainter)
    , m_raster(device.devType() == QInternal::Image)
    , m_imageDevice(m_raster)
    , m_dpiX(device.logicalDpiX())
    , m_dpiY(device.logicalDpiY())
{
    // Printed pages measure screen pixels by their physical size; screens and images
    // by their pixels.
    const int type = device.devType();
    // A printer with twice the dots of kScreenDpi gets the factor 2: a length of one screen pixel
    // then covers two device pixels.
    if (type == QInternal::Printer && m_dpiY > 0)
        m_devicePerScreenPixel = m_dpiY / kScreenDpi;
    Begin();
}

// The frame equals its target here, so the frame-to-device step changes nothing and ten logical
// units make one picture pixel. The painter stays open on the picture until the context is
// destroyed, so the metafile has to outlive it.
CGdiDC::CGdiDC(CGdiMetafile& metafile)
    : m_ownPainter(std::make_unique<QPainter>(&metafile.GetPicture()))
    , m_painter(*m_ownPainter)
{
    Begin();
    BeginFrame(SIZE { metafile.GetWidth(), metafile.GetHeight() },
        RECT { 0, 0, metafile.GetWidth(), metafile.GetHeight() });
}

// Frame contexts measure and draw as a recording context does: not as a raster target, at
// the screen resolution of the frame's pixels, whatever the device.
CGdiDC::CGdiDC(QPaintDevice& device, SIZE frame, const RECT& target, double frameDpi)
    : m_ownPainter(std::make_unique<QPainter>(&device))
    , m_painter(*m_ownPainter)
    , m_imageDevice(device.devType() == QInternal::Image)
{
    Begin();
    BeginFrame(frame, target, frameDpi);
}

// Borrows the outer context's painter; asking for it through Painter() first draws the outer
// context's collected lines. The save here is matched by the restore in the destructor, so a
// nested context has to be gone before the outer one draws again.
CGdiDC::CGdiDC(CGdiDC& outer, SIZE frame, const RECT& target, double frameDpi)
    : m_painter(outer.Painter())
    , m_imageDevice(outer.m_imageDevice)
{
    m_painter.save();
    Begin();
    BeginFrame(frame, target, frameDpi);
}

// The flush has to come first, as a borrowed painter's restore brings back the outer pen and
// transform. An owned painter is ended only if it is active, since beginning on the device may
// have failed.
CGdiDC::~CGdiDC()
{
    FlushLines();
    if (!m_ownPainter)
        m_painter.restore();
    else if (m_painter.isActive())
        m_painter.end();
}

// A 200 × 100 frame on a target from (10, 20) to (410, 220) is scaled by 2 and then shifted, so
// frame pixel (50, 25) lands on (110, 70). An empty frame or target leaves the frame-to-device
// transform as it was.
void CGdiDC::BeginFrame(SIZE frame, const RECT& target, double frameDpi)
{
    if (frameDpi > 0)
        m_devicePerScreenPixel = frameDpi / kScreenDpi;
    if (frame.cx > 0 && frame.cy > 0 && !target.IsEmpty())
        m_frameToDevice = QTransform::fromScale(static_cast<double>(target.Width()) / frame.cx,
                              static_cast<double>(target.Height()) / frame.cy)
            * QTransform::fromTranslate(target.left, target.top);
    // The mode has to be set first, because the two extent setters do nothing outside
    // MM_ANISOTROPIC. With these extents ten logical units make one frame pixel: x = 250 lies at
    // 25.
    SetMapMode(MM_ANISOTROPIC);
    SetWindowExt(frame.cx * 10, frame.cy * 10);
    SetViewportExt(frame.cx, frame.cy);
}

// Shared by the constructors. It brings the painter into line with the state, and it makes the
// first font, on which Metrics() and the text methods rely without a null test.
void CGdiDC::Begin()
{
    m_painter.setRenderHint(QPainter::Antialiasing, false);
    m_painter.setRenderHint(QPainter::TextAntialiasing, true);
    // Our images are pictures of levels and screen pixels (a spectrogram's dB, a dialog),
    // which a PDF must not store as JPEG.
    m_painter.setRenderHint(QPainter::LosslessImageRendering, true);
    MakeLogFont(m_state.font, 100, L"Arial Unicode MS", false, false, false);
    // The height 100 stored in the state is in tenths of a point, so the font is made directly at
    // 10 points instead of through SelectFont, which would read 100 as logical units. At 96 dpi
    // this is 13.33, rounded to 13 pixels.
    SetQFont(m_state.font, std::round(10.0 * m_dpiY / 72.0));
    ApplyPen();
    ApplyBrush();
    ApplyTransform();
}

// Returns the new depth, counted from 1, which is the number RestoreDC takes to come back to this
// state. The copy shares ownership of its made font, so the font survives being dropped from the
// cache.
int CGdiDC::SaveDC()
{
    m_saved.push_back(m_state);
    return static_cast<int>(m_saved.size());
}

// A positive number names a saved level and a negative one counts back from the latest: with three
// saved, 1 picks the first and -1 the third, while 0, 4 and -4 fail. The restored level and those
// above it are dropped.
bool CGdiDC::RestoreDC(int saved)
{
    FlushLines();
    const int depth = static_cast<int>(m_saved.size());
    const int index = saved < 0 ? depth + saved : saved - 1;
    if (index < 0 || index >= depth)
        return false;
    m_state = m_saved[static_cast<std::size_t>(index)];
    m_saved.resize(static_cast<std::size_t>(index));
    // SaveDC does not save the painter's own settings, so each part of the restored state is
    // pushed to it again.
    ApplyFont();
    ApplyPen();
    ApplyBrush();
    ApplyRop();
    ApplyTransform();
    return true;
}

// ---- objects -----------------------------------------------------------------------------

bool CGdiDC::IsCosmeticPen() const
{
    // Widths of 0 and 1 mean one device pixel at whatever scale. Under ten units to a pixel, a
    // width of 1 taken literally would be a tenth of a pixel.
    return m_state.pen.width.x <= 1;
}

// Does not flush by itself: collected lines would take on the new pen, so callers flush before
// they change it.
void CGdiDC::ApplyPen()
{
    const LOGPEN& lp = m_state.pen;
    if (lp.style == PS_NULL) {
        m_painter.setPen(Qt::NoPen);
        return;
    }
    QPen pen(ToQColor(lp.color));
    if (IsCosmeticPen()) {
        pen.setWidth(0);
        pen.setCosmetic(true);
        pen.setCapStyle(Qt::FlatCap);
        pen.setJoinStyle(Qt::MiterJoin);
    } else {
        pen.setWidthF(lp.width.x);
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
    }
    // QPen counts the pattern in pen widths, so a PS_DASH pen 4 units wide gets dashes of 72 and
    // gaps of 24 units, before its round caps lengthen the dashes.
    if (const QList<qreal> dashes = DashPattern(lp.style); !dashes.isEmpty())
        pen.setDashPattern(dashes);
    m_painter.setPen(pen);
}

void CGdiDC::ApplyBrush()
{
    if (m_state.nullBrush)
        m_painter.setBrush(Qt::NoBrush);
    else
        m_painter.setBrush(ToQColor(m_state.brush));
}

// The mode holds for whatever is painted afterwards, fills included. Exclusive-or undoes itself
// when the same thing is drawn twice: 0x12 with 0x5A gives 0x48, and 0x48 with 0x5A gives 0x12
// again.
void CGdiDC::ApplyRop()
{
    // On other targets the operation is kept in the state but the painter's composition mode is
    // left alone.
    if (!m_raster)
        return;
    // XOR pen: the bits of source and destination exclusive-or'ed (CompositionMode_Xor is
    // Porter-Duff alpha, not this).
    m_painter.setCompositionMode(m_state.rop2 == R2_NOT ? QPainter::RasterOp_NotDestination
            : m_state.rop2 == R2_XORPEN                 ? QPainter::RasterOp_SourceXorDestination
                                                        : QPainter::CompositionMode_SourceOver);
}

LOGPEN CGdiDC::SelectPen(const LOGPEN& pen)
{
    // FillRuns reads the colour and dash style from the state when it draws, so lines of the old
    // pen have to be out before the state changes.
    FlushLines();
    const LOGPEN old = m_state.pen;
    m_state.pen = pen;
    ApplyPen();
    return old;
}

// No flush is needed here, because collected lines do not use the brush.
void CGdiDC::SelectSolidBrush(COLORREF color)
{
    m_state.brush = color;
    m_state.nullBrush = false;
    ApplyBrush();
}

void CGdiDC::SelectNullBrush()
{
    m_state.nullBrush = true;
    ApplyBrush();
}

// The height is in logical units, not device pixels; the painter's transform scales the glyphs. It
// is rounded and kept at 1 or more, since Qt refuses a pixel size of 0.
QFont CGdiDC::MakeQFont(const LogFont& font, double pixelHeight) const
{
    QFont qfont(QString::fromWCharArray(
        font.GetFaceName().data(), static_cast<qsizetype>(font.GetFaceName().size())));
    qfont.setPixelSize(std::max(1, static_cast<int>(std::lround(pixelHeight))));
    // Weight 0 leaves the choice open in GDI and becomes normal here; other values are held within
    // Qt's usable range, so 950 becomes 900.
    qfont.setWeight(
        static_cast<QFont::Weight>(font.weight == 0 ? kFontWeightNormal : std::clamp(font.weight, 100, 900)));
    qfont.setItalic(font.italic);
    qfont.setUnderline(font.underline);
    qfont.setStrikeOut(font.strikeOut);
    qfont.setKerning(false); // texts are measured and drawn glyph by glyph
    return qfont;
}

// Finds or makes the font for a request and its size. Both belong to the key, because one request
// can lead to different sizes under different mappings. ApplyFont and LayoutGlyphs compare made
// fonts by address, which works because a repeated request gets the same object back.
void CGdiDC::SetQFont(const LogFont& font, double pixelHeight)
{
    const int pixels = std::max(1, static_cast<int>(std::lround(pixelHeight)));
    // A font made before is used again with its metrics and glyphs.
    for (const auto& made : m_fonts)
        if (made->pixels == pixels && made->madeFrom == font) {
            m_state.made = made;
            ApplyFont();
            return;
        }
    QFont qfont = MakeQFont(font, pixels);
    // Without a raster target the raw font stays invalid, which makes LayoutGlyphs fall back to
    // QFontMetrics and TextOut to drawText.
    QRawFont raw = m_raster ? QRawFont::fromFont(qfont) : QRawFont();
    auto made = std::make_shared<const MadeFont>(MadeFont { font, pixels, qfont, QFontMetrics(qfont), raw });
    constexpr std::size_t kKeptFonts = 32;
    // Drops the font made earliest, even if it was used recently. States that still hold it keep
    // it alive through the shared pointer.
    if (m_fonts.size() >= kKeptFonts)
        m_fonts.erase(m_fonts.begin());
    m_fonts.push_back(made);
    m_state.made = std::move(made);
    ApplyFont();
}

void CGdiDC::ApplyFont()
{
    if (m_state.made && m_painterFont != m_state.made.get()) {
        m_painter.setFont(m_state.made->qfont);
        m_painterFont = m_state.made.get();
    }
}

// Needed only before drawText; a glyph run carries its own raw font.
void CGdiDC::UseFontForText()
{
    // A save and restore of the painter's own (an object's paint, a clip) puts back the font
    // it had then, while the context still counts its own font as set.
    if (m_state.made && m_painter.font() != m_state.made->qfont) {
        m_painter.setFont(m_state.made->qfont);
        m_painterFont = m_state.made.get();
    }
}

const QFontMetrics& CGdiDC::Metrics() const
{
    return m_state.made->metrics;
}

// Device pixels per screen pixel times logical units per device pixel, along the vertical axis and
// without the world transform. With a factor of 1 and ten units to a pixel this is 10, so
// ScreenToLogical(3) gives 30.
double CGdiDC::LogicalPerScreenPixel() const
{
    const State& s = m_state;
    return m_devicePerScreenPixel * std::abs(static_cast<double>(s.windowExt.cy) / s.viewportExt.cy);
}

int CGdiDC::ScreenToLogical(int screenPixels) const
{
    return static_cast<int>(std::lround(screenPixels * LogicalPerScreenPixel()));
}

// Tells how many image pixels a horizontal logical length covers; on other devices, and for
// lengths of 0 or less, the length comes back unchanged. At 0.2 pixels per unit, 1000 units give
// 200.
int CGdiDC::ImagePixelsAlongX(int logicalLength) const
{
    if (!m_imageDevice || logicalLength <= 0)
        return logicalLength;
    const QTransform t = FullTransform() * m_frameToDevice;
    // The hypotenuse is the length of a unit x step after the transform, so a turn does not change
    // the result: (0.6, 0.8) still counts as 1.
    const double pixels = std::round(logicalLength * std::hypot(t.m11(), t.m12()));
    return std::max(1, static_cast<int>(std::min(pixels, kCoordinateLimit)));
}

LogFont CGdiDC::SelectPointFont(const LogFont& font)
{
    // The height in tenths of a point becomes whole pixels, then logical units through the
    // mapping, so that the text keeps its size in any frame. Pixels coarser than the
    // screen's (a frame of millimetres) round on the screen's pixels instead.
    int height = 0;
    // 720 is 72 points to the inch times ten. At 96 dpi a height of 120 (12 points) is 16 pixels,
    // which become 160 logical units at ten units to a pixel.
    if (m_devicePerScreenPixel >= 1.0) {
        SIZE size { 0, static_cast<int>(std::lround(std::abs(font.height) * m_dpiY / 720.0)) };
        DPtoLP(size);
        height = size.cy;
    } else {
        height = ScreenToLogical(static_cast<int>(std::lround(std::abs(font.height) * kScreenDpi / 720.0)));
    }
    LogFont logical = font;
    // The minus sign tells SelectFont that this is a character height, to be used as it is and not
    // fitted to a cell.
    logical.height = -std::abs(height);
    const LogFont old = m_state.font;
    SelectFont(logical);
    // SelectFont has stored the copy in logical units. Putting the request in tenths of a point
    // back lets the next SelectPointFont return a font that can be selected again under another
    // mapping.
    m_state.font = font;
    return old;
}

// A negative height is the character height, a positive one the height of the whole cell, and 0
// asks for the default of 10 points. The made font is keyed by the request as given, not by the
// height worked out from it.
LogFont CGdiDC::SelectFont(const LogFont& font)
{
    const LogFont old = m_state.font;
    m_state.font = font;
    double pixels = std::abs(font.height);
    // The same request as the current font has been fitted before, so its size is taken over
    // without making a trial font.
    if (font.height > 0 && m_state.made && font == m_state.made->madeFrom)
        pixels = m_state.made->pixels;
    else if (font.height > 0) {
        // A positive height is the cell height: scale the character height to fit it.
        const QFontMetricsF metrics(MakeQFont(font, pixels));
        if (metrics.height() > 0)
            pixels = pixels * pixels / metrics.height();
    }
    if (font.height == 0)
        pixels = std::round(10.0 * m_dpiY / 72.0);
    SetQFont(font, pixels);
    return old;
}

// This and the next three setters return the old value and leave the painter alone, as the text
// methods read these settings when they draw. Collected lines do not depend on them, so nothing is
// flushed.
COLORREF CGdiDC::SetTextColor(COLORREF color)
{
    return std::exchange(m_state.textColor, color);
}

COLORREF CGdiDC::SetBkColor(COLORREF color)
{
    return std::exchange(m_state.bkColor, color);
}

int CGdiDC::SetBkMode(int mode)
{
    return std::exchange(m_state.bkMode, mode);
}

int CGdiDC::SetTextAlign(int align)
{
    return std::exchange(m_state.textAlign, align);
}

int CGdiDC::SetROP2(int rop)
{
    // Collected lines are drawn with the painter's composition mode at that moment, so they have
    // to be out before it changes.
    FlushLines();
    const int old = std::exchange(m_state.rop2, rop);
    ApplyRop();
    return old;
}

// ---- mapping -----------------------------------------------------------------------------

int CGdiDC::SetMapMode(int mode)
{
    const int old = std::exchange(m_state.mapMode, mode);
    // MM_TEXT goes back to one unit per pixel but keeps the origins. Other modes keep the extents
    // that were set before.
    if (mode == MM_TEXT) {
        m_state.windowExt = { 1, 1 };
        m_state.viewportExt = { 1, 1 };
    }
    ApplyTransform();
    return old;
}

void CGdiDC::SetWindowOrg(int x, int y)
{
    m_state.windowOrg = { x, y };
    ApplyTransform();
}

// A zero extent is ignored, as PageTransform divides by it. A negative one is accepted and mirrors
// its axis.
void CGdiDC::SetWindowExt(int cx, int cy)
{
    if (m_state.mapMode != MM_ANISOTROPIC || cx == 0 || cy == 0)
        return;
    m_state.windowExt = { cx, cy };
    ApplyTransform();
}

void CGdiDC::SetViewportOrg(int x, int y)
{
    m_state.viewportOrg = { x, y };
    ApplyTransform();
}

void CGdiDC::SetViewportExt(int cx, int cy)
{
    // A zero here would leave the mapping without an inverse and would make the conversions that
    // divide by the viewport extent fail.
    if (m_state.mapMode != MM_ANISOTROPIC || cx == 0 || cy == 0)
        return;
    m_state.viewportExt = { cx, cy };
    ApplyTransform();
}

void CGdiDC::OffsetViewportOrg(int dx, int dy)
{
    SetViewportOrg(m_state.viewportOrg.x + dx, m_state.viewportOrg.y + dy);
}

int CGdiDC::SetGraphicsMode(int mode)
{
    const int old = std::exchange(m_state.graphicsMode, mode);
    // The world transform can be set only in GM_ADVANCED, so leaving that mode also drops it.
    if (mode != GM_ADVANCED)
        m_state.world = XFORM {};
    ApplyTransform();
    return old;
}

bool CGdiDC::SetWorldTransform(const XFORM& xform)
{
    if (m_state.graphicsMode != GM_ADVANCED)
        return false;
    m_state.world = xform;
    ApplyTransform();
    return true;
}

void CGdiDC::ResetWorldTransform()
{
    m_state.world = XFORM {};
    ApplyTransform();
}

// Qt applies the left factor first: shift by the window origin, scale, shift to the viewport
// origin. With window origin 100, extents 1000 to 500 and viewport origin 20, x = 300 gives (300 -
// 100) × 0.5 + 20 = 120.
QTransform CGdiDC::PageTransform() const
{
    const State& s = m_state;
    const double sx = static_cast<double>(s.viewportExt.cx) / s.windowExt.cx;
    const double sy = static_cast<double>(s.viewportExt.cy) / s.windowExt.cy;
    return QTransform::fromTranslate(-s.windowOrg.x, -s.windowOrg.y) * QTransform::fromScale(sx, sy)
        * QTransform::fromTranslate(s.viewportOrg.x, s.viewportOrg.y);
}

// World transform first, then the page mapping. The frame-to-device step is left out, so in a
// frame context DPtoLP and LPtoDP work in frame pixels and not in those of the real device.
QTransform CGdiDC::FullTransform() const
{
    const XFORM& w = m_state.world;
    return QTransform(w.eM11, w.eM12, w.eM21, w.eM22, w.eDx, w.eDy) * PageTransform();
}

// The mapping setters end here. The flush has to come before the new transform, because lines
// collected in logical units are mapped only when they are drawn.
void CGdiDC::ApplyTransform()
{
    FlushLines();
    m_painter.setWorldTransform(FullTransform() * m_frameToDevice);
}

void CGdiDC::DPtoLP(POINT* points, int count) const
{
    bool invertible = false;
    const QTransform inverse = FullTransform().inverted(&invertible);
    // Without an inverse the points stay as they were, and the caller is not told.
    if (!invertible)
        return;
    for (int i = 0; i < count; ++i)
        points[i] = RoundPoint(inverse.map(QPointF(points[i].x, points[i].y)));
}

// Rounding loses detail: at ten units to a pixel, 34 becomes pixel 3, which DPtoLP turns back into
// 30.
void CGdiDC::LPtoDP(POINT* points, int count) const
{
    const QTransform t = FullTransform();
    for (int i = 0; i < count; ++i)
        points[i] = RoundPoint(t.map(QPointF(points[i].x, points[i].y)));
}

// A size has no position or direction, so the origins, the world transform and the signs of the
// extents play no part.
void CGdiDC::DPtoLP(SIZE& size) const
{
    const State& s = m_state;
    size.cx = static_cast<int>(
        std::lround(static_cast<double>(size.cx) * std::abs(s.windowExt.cx) / std::abs(s.viewportExt.cx)));
    size.cy = static_cast<int>(
        std::lround(static_cast<double>(size.cy) * std::abs(s.windowExt.cy) / std::abs(s.viewportExt.cy)));
}

// ---- drawing -----------------------------------------------------------------------------

void CGdiDC::MoveTo(int x, int y)
{
    // The position is kept in logical units and belongs to the saved state, so RestoreDC brings it
    // back.
    m_state.position = { x, y };
}

// Sorts segments into two queues. One-pixel pens on a raster target whose transform keeps whole
// pixels are worked out in device pixels; other lines wait in logical units. Each route flushes
// the other's queue before it adds its own, which keeps the drawing order.
void CGdiDC::DrawSegments(const POINT* points, int count)
{
    if (count < 2 || m_state.pen.style == PS_NULL)
        return;
    const QTransform t = m_painter.worldTransform();
    const bool identity = t.type() == QTransform::TxNone;
    if (!(m_raster && IsCosmeticPen() && (identity || IsPixelExact(t)))) {
        // Collected in logical units and drawn together under the transform (FlushLines).
        if (!m_pendingLines.empty() || !m_pendingRuns.empty())
            FlushLines();
        // Repeated points add no segment, as on the pixel route below.
        for (int i = 1; i < count; ++i)
            if (!(points[i - 1] == points[i]))
                m_pendingLogicalLines.emplace_back(
                    points[i - 1].x, points[i - 1].y, points[i].x, points[i].y);
        return;
    }
    if (!m_pendingLogicalLines.empty())
        FlushLines();
    // The painter leaves out the pixel at the far end along a line's major axis; a line drawn
    // towards smaller coordinates is drawn from its end, shifted by one pixel, so that every
    // line keeps its start pixel and leaves out its end pixel. Vertical lines of a plain solid
    // pen are filled as one-pixel rectangles, which the raster target fills much faster.
    const bool copy = m_state.rop2 == R2_COPYPEN
        && (m_state.pen.style == PS_SOLID || m_state.pen.style == PS_INSIDEFRAME
            || !DashPattern(m_state.pen.style).isEmpty());
    // Lines of one pen are collected in device pixels and drawn together (FlushLines).
    std::vector<QLine>& lines = m_pendingLines;
    // Runs are drawn before the other lines whatever order they came in. That shows no difference,
    // since runs arise only in copy mode, where both kinds have the same pen colour; in other
    // modes nothing goes into the runs.
    std::vector<Run>& runs = m_pendingRuns;
    auto device
        = [&t, identity](const POINT& p) { return identity ? p : RoundPoint(t.map(QPointF(p.x, p.y))); };
    // Clipping the runs to the device is essential: FillRuns writes image memory directly and does
    // no bounds check of its own.
    const QRect bounds(0, 0, m_painter.device()->width(), m_painter.device()->height());
    POINT a = device(points[0]);
    for (int i = 1; i < count; ++i) {
        const POINT b = device(points[i]);
        if (IsFarOut(a) || IsFarOut(b)) {
            // Rare: a line from far outside; the painter clips it in floating point.
            FlushLines();
            // Both ends are already in device pixels, so the transform is taken off for this one
            // line.
            m_painter.resetTransform();
            m_painter.drawLine(QLineF(a.x, a.y, b.x, b.y));
            m_painter.setWorldTransform(t);
            a = b;
            continue;
        }
        const int dx = b.x - a.x;
        const int dy = b.y - a.y;
        if (dx == 0 && dy != 0 && copy) {
            // Rows a.y .. b.y without b.y; a pattern starts at a.
            const QRect pixels = QRect(a.x, dy > 0 ? a.y : b.y + 1, 1, std::abs(dy)).intersected(bounds);
            if (!pixels.isEmpty())
                runs.push_back(Run { pixels, QPoint(a.x, a.y), dy < 0 });
        } else if (dy == 0 && dx != 0 && copy) {
            const QRect pixels = QRect(dx > 0 ? a.x : b.x + 1, a.y, std::abs(dx), 1).intersected(bounds);
            if (!pixels.isEmpty())
                runs.push_back(Run { pixels, QPoint(a.x, a.y), dx < 0 });
        } else if (dx != 0 || dy != 0) {
            const bool xMajor = std::abs(dx) >= std::abs(dy);
            // From (10, 0) to (4, 3) the line is passed on as (5, 3) to (11, 0). The painter
            // leaves out column 11, so columns 5 to 10 are painted, with the start at 10 and
            // without the end at 4.
            if ((xMajor && dx < 0) || (!xMajor && dy < 0)) {
                const int sx = xMajor ? 1 : 0;
                const int sy = xMajor ? 0 : 1;
                lines.emplace_back(b.x + sx, b.y + sy, a.x + sx, a.y + sy);
            } else {
                lines.emplace_back(a.x, a.y, b.x, b.y);
            }
        }
        a = b;
    }
}

QImage* CGdiDC::DirectImage()
{
    // Plain opaque fills of a 32-bit image without clipping write its pixels directly, into
    // the buffer the painter paints.
    if (!m_raster || m_painter.hasClipping()
        || m_painter.compositionMode() != QPainter::CompositionMode_SourceOver)
        return nullptr;
    // The cast holds because m_raster is set from the device being a QImage.
    auto* image = static_cast<QImage*>(m_painter.device());
    const QImage::Format format = image->format();
    // An opaque colour has the same 32 bits in all three formats, premultiplied or not, so one
    // value can be written to each.
    const bool direct = format == QImage::Format_RGB32 || format == QImage::Format_ARGB32
        || format == QImage::Format_ARGB32_Premultiplied;
    return direct ? image : nullptr;
}

// Expects runs in device pixels, already clipped to the device, and a painter without a transform,
// as FlushLines prepares them.
void CGdiDC::FillRuns(const QList<qreal>& dashes, const QColor& color)
{
    // The pattern of a dashed pen as one flag per pixel of its period.
    std::vector<bool> on;
    // PS_DOT becomes three set and three clear flags: a line starting at x = 10 and going right
    // paints 10 to 12 and skips 13 to 15; going left, it paints 10 to 8.
    for (qsizetype i = 0; i < dashes.size(); ++i)
        on.insert(on.end(), static_cast<std::size_t>(dashes[i]), i % 2 == 0);
    QImage* image = DirectImage();
    if (!image) {
        for (const Run& run : m_pendingRuns) {
            if (on.empty()) {
                m_painter.fillRect(run.rect, color);
                continue;
            }
            for (int y = run.rect.top(); y <= run.rect.bottom(); ++y)
                for (int x = run.rect.left(); x <= run.rect.right(); ++x) {
                    const int along = run.rect.height() == 1 ? x - run.start.x() : y - run.start.y();
                    const std::size_t phase = static_cast<std::size_t>(std::abs(along)) % on.size();
                    if (on[phase])
                        m_painter.fillRect(QRect(x, y, 1, 1), color);
                }
        }
        return;
    }
    const QRgb pixel = color.rgba();
    // QImage::bits() would detach a shared image and write into a fresh copy that the painter does
    // not paint; constBits() keeps the buffer.
    uchar* bits = const_cast<uchar*>(image->constBits());
    const qsizetype stride = image->bytesPerLine();
    for (const Run& run : m_pendingRuns) {
        const bool horizontal = run.rect.height() == 1;
        auto* row = reinterpret_cast<QRgb*>(bits + run.rect.top() * stride) + run.rect.left();
        const int count = horizontal ? run.rect.width() : run.rect.height();
        // The step between pixels of a run, counted in pixels: 1 along a row, or a whole row down
        // a column, such as 100 for a stride of 400 bytes.
        const qsizetype next = horizontal ? 1 : stride / static_cast<qsizetype>(sizeof(QRgb));
        if (on.empty()) {
            for (int i = 0; i < count; ++i)
                row[i * next] = pixel;
            continue;
        }
        const int firstAlong = horizontal ? run.rect.left() - run.start.x() : run.rect.top() - run.start.y();
        for (int i = 0; i < count; ++i) {
            const std::size_t phase = static_cast<std::size_t>(std::abs(firstAlong + i)) % on.size();
            if (on[phase])
                row[i * next] = pixel;
        }
    }
}

// Draws the queues and empties them. It uses m_painter directly, because Painter() calls back here
// and would recurse while the queues are still full.
void CGdiDC::FlushLines()
{
    if (!m_pendingLogicalLines.empty()) {
        m_painter.drawLines(m_pendingLogicalLines.data(), static_cast<int>(m_pendingLogicalLines.size()));
        m_pendingLogicalLines.clear();
    }
    if (m_pendingLines.empty() && m_pendingRuns.empty())
        return;
    // These queues hold device pixels, so the transform is taken off while they are drawn and put
    // back afterwards.
    const QTransform t = m_painter.worldTransform();
    const bool identity = t.type() == QTransform::TxNone;
    if (!identity)
        m_painter.resetTransform();
    if (!m_pendingRuns.empty()) {
        // Horizontal and vertical runs fill their pixels; a dashed pen fills them with its
        // pattern, which starts at the start of each line.
        FillRuns(DashPattern(m_state.pen.style), ToQColor(m_state.pen.color));
    }
    if (!m_pendingLines.empty())
        m_painter.drawLines(m_pendingLines.data(), static_cast<int>(m_pendingLines.size()));
    if (!identity)
        m_painter.setWorldTransform(t);
    m_pendingLines.clear();
    m_pendingRuns.clear();
}

// The position moves on even when a null pen draws nothing.
void CGdiDC::LineTo(int x, int y)
{
    const POINT segment[] = { m_state.position, POINT { x, y } };
    DrawSegments(segment, 2);
    m_state.position = { x, y };
}

void CGdiDC::Line(int x0, int y0, int x1, int y1)
{
    MoveTo(x0, y0);
    LineTo(x1, y1);
}

// Leaves the current position alone. The result tells only whether the points were usable, so a
// null pen still gives true.
bool CGdiDC::Polyline(const POINT* points, int count)
{
    if (!points || count < 2)
        return false;
    DrawSegments(points, count);
    return true;
}

// The inside is filled without an outline, then the edges go through DrawSegments and so follow
// the same pixel rules as other lines. The edges stay collected and are drawn at the next flush.
void CGdiDC::Polygon(const POINT* points, int count)
{
    FlushLines();
    if (!points || count < 2)
        return;
    QPolygon polygon(count);
    for (int i = 0; i < count; ++i)
        polygon.setPoint(i, points[i].x, points[i].y);
    if (!m_state.nullBrush) {
        m_painter.save();
        m_painter.setPen(Qt::NoPen);
        m_painter.drawPolygon(polygon, Qt::OddEvenFill);
        m_painter.restore();
    }
    std::vector<POINT> closed(points, points + count);
    // The first point is added again to close the outline, so three points give three edges. If
    // the caller closed it already, the extra edge has no length and is dropped.
    closed.push_back(points[0]);
    DrawSegments(closed.data(), count + 1);
}

// Right and bottom are exclusive: with one unit to a pixel, (0, 0, 10, 5) fills columns 0 to 9 and
// rows 0 to 4, and a thin outline runs along column 9 and row 4. The fill comes first so that the
// outline lies on top.
void CGdiDC::Rectangle(int left, int top, int right, int bottom)
{
    if (right <= left || bottom <= top)
        return;
    int inset = 0;
    // Half the pen's width moves the outline's centre line inwards, so that a wide PS_INSIDEFRAME
    // pen stays inside the rectangle: width 4 moves it by 2.
    if (m_state.pen.style == PS_INSIDEFRAME && !IsCosmeticPen())
        inset = m_state.pen.width.x / 2;
    if (!m_state.nullBrush)
        FillRect(RECT { left, top, right, bottom }, m_state.brush);
    if (m_state.pen.style == PS_NULL)
        return;
    const POINT corners[5] = { { left + inset, top + inset }, { right - 1 - inset, top + inset },
        { right - 1 - inset, bottom - 1 - inset }, { left + inset, bottom - 1 - inset },
        { left + inset, top + inset } };
    Polyline(corners, 5);
}

void CGdiDC::Ellipse(int left, int top, int right, int bottom)
{
    if (right <= left || bottom <= top)
        return;
    FlushLines();
    // The size is one less because the outline itself takes the last column and row: for 0 to 10
    // it passes through 9. Fill and outline are painted together with the painter's current brush
    // and pen.
    m_painter.drawEllipse(QRectF(left, top, right - left - 1, bottom - top - 1));
}

void CGdiDC::FillRect(const RECT& rect, COLORREF color)
{
    FlushLines();
    if (rect.IsEmpty())
        return;
    m_painter.fillRect(QRectF(rect.left, rect.top, rect.Width(), rect.Height()), ToQColor(color));
}

void CGdiDC::SetPixel(int x, int y, COLORREF color)
{
    FlushLines();
    // Fills one logical unit, which is a whole pixel only where the mapping is one to one.
    m_painter.fillRect(QRectF(x, y, 1, 1), ToQColor(color));
}

void CGdiDC::FillRgn(const CGdiRegion& region, COLORREF color)
{
    FlushLines();
    const QColor qcolor = ToQColor(color);
    // The rectangles of a QRegion do not overlap, so no pixel is painted twice even under an
    // exclusive-or operation.
    for (const QRect& r : region.GetQRegion())
        m_painter.fillRect(r, qcolor);
}

void CGdiDC::FrameRgn(const CGdiRegion& region, COLORREF color, int width, int height)
{
    FillRgn(region.Frame(width, height), color);
}

// Blends by the image's alpha whatever SetROP2 has chosen; the restore brings the chosen mode
// back.
void CGdiDC::AlphaBlend(const QImage& image, int x, int y)
{
    FlushLines();
    m_painter.save();
    m_painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    m_painter.drawImage(QPoint(x, y), image);
    m_painter.restore();
}

// ---- text --------------------------------------------------------------------------------

bool CGdiDC::LayoutGlyphs(const QString& text) const
{
    // The last layout is kept, keyed by made font and text, so measuring a text and then drawing
    // it lays it out once. True means that the glyphs and positions are usable; on false only the
    // width is.
    const MadeFont* made = m_state.made.get();
    if (m_layoutFont == made && m_layoutText == text)
        return m_layoutGlyphs;
    m_layoutFont = made;
    m_layoutText = text;
    m_layoutGlyphs = false;
    if (made->raw.isValid()) {
        // Glyph by glyph without shaping or kerning, as text is measured and drawn here.
        m_glyphs = made->raw.glyphIndexesForString(text);
        // Glyph 0 stands for a character the font lacks. A single one sends the whole text to
        // QFontMetrics and drawText, which can take the character from another font.
        m_layoutGlyphs = !m_glyphs.contains(0u);
        if (m_layoutGlyphs) {
            const QList<QPointF> advances = made->raw.advancesForGlyphIndexes(m_glyphs);
            m_positions.resize(m_glyphs.size());
            double x = 0;
            for (qsizetype i = 0; i < m_glyphs.size(); ++i) {
                m_positions[i] = QPointF(x, 0);
                // Each advance is rounded before it is added, so glyphs start on whole units:
                // three advances of 6.4 give positions 0, 6 and 12 and a width of 18.
                x += std::round(advances[i].x());
            }
            m_layoutWidth = static_cast<int>(x);
        }
    }
    if (!m_layoutGlyphs)
        m_layoutWidth = made->metrics.horizontalAdvance(text);
    return m_layoutGlyphs;
}

int CGdiDC::TextWidth(const QString& text) const
{
    LayoutGlyphs(text);
    return m_layoutWidth;
}

// The height is that of one line whatever the text holds, so an empty text has width 0 and full
// height.
SIZE CGdiDC::GetTextExtent(std::wstring_view text) const
{
    return SIZE { TextWidth(ToQString(text)), Metrics().height() };
}

int CGdiDC::GetTextAscent() const
{
    return Metrics().ascent();
}

int CGdiDC::GetTextDescent() const
{
    return Metrics().descent();
}

void CGdiDC::FillTextCell(const QRectF& cell)
{
    const QColor color = ToQColor(m_state.bkColor);
    const QTransform t = m_painter.worldTransform();
    // Away from images, under a turn, or where pixels map exactly, the painter fills the cell as
    // it is.
    if (!m_imageDevice || t.type() > QTransform::TxScale || IsPixelExact(t)) {
        m_painter.fillRect(cell, color);
        return;
    }
    // Scaled onto an image, the cell's edges fall between pixels. A thin line at a logical row
    // lands on the pixel row its position falls in; the cell's edges do the same, so that a
    // cell ending where a line lies (a label over its bar) ends above that line's pixels, as
    // on the screen.
    const QRectF mapped = t.mapRect(cell);
    // The pixel a device coordinate falls in, for columns and rows alike.
    const auto pixel = [](double v) {
        return static_cast<int>(std::floor(std::clamp(v, -kCoordinateLimit, kCoordinateLimit)));
    };
    // QRect takes its last column and row inclusively, hence the minus one: edges at 10.4 and 20.7
    // fill columns 10 to 19. A cell lying within one pixel gives an empty rectangle and fills
    // nothing.
    const QRect pixels(QPoint(pixel(mapped.left()), pixel(mapped.top())),
        QPoint(pixel(mapped.right()) - 1, pixel(mapped.bottom()) - 1));
    m_painter.resetTransform();
    m_painter.fillRect(pixels, color);
    m_painter.setWorldTransform(t);
}

bool CGdiDC::TextOut(int x, int y, std::wstring_view text)
{
    FlushLines();
    const QString qtext = ToQString(text);
    const QFontMetrics& metrics = Metrics();
    // This call has to come before the width is read, as it is what sets m_layoutWidth.
    const bool glyphs = LayoutGlyphs(qtext);
    const int width = m_layoutWidth;
    // Offsets of the text cell's left edge and of the baseline from the anchor.
    int dx = 0;
    // With TA_RIGHT, a text 40 wide anchored at x = 100 starts at 60.
    switch (m_state.textAlign & TA_HORIZONTAL_MASK) {
    case TA_RIGHT:
        dx = -width;
        break;
    case TA_CENTER:
        dx = -width / 2;
        break;
    default:
        break;
    }
    // By default the anchor is the top of the cell: at y = 50 with an ascent of 12 the baseline
    // lies at 62. TA_BOTTOM puts it one descent above the anchor.
    int baseline = metrics.ascent();
    switch (m_state.textAlign & TA_VERTICAL_MASK) {
    case TA_BOTTOM:
        baseline = -metrics.descent();
        break;
    case TA_BASELINE:
        baseline = 0;
        break;
    default:
        break;
    }
    const QPen pen = m_painter.pen();
    const bool turned = m_state.font.escapement != 0;
    const QTransform transform = m_painter.worldTransform();
    // The cell is laid out about the anchor; a turned font turns it about the anchor.
    QPointF origin(x, y);
    if (turned) {
        m_painter.translate(x, y);
        // Escapement counts tenths of a degree counterclockwise, while QPainter turns clockwise,
        // hence the minus sign: 900 makes the text read upwards.
        m_painter.rotate(-m_state.font.escapement / 10.0);
        origin = QPointF(0, 0);
    }
    if (m_state.bkMode == OPAQUE)
        FillTextCell(
            QRectF(origin.x() + dx, origin.y() + baseline - metrics.ascent(), width, metrics.height()));
    m_painter.setPen(ToQColor(m_state.textColor));
    const QPointF start(origin.x() + dx, origin.y() + baseline);
    if (glyphs) {
        QGlyphRun run;
        run.setRawFont(m_state.made->raw);
        run.setGlyphIndexes(m_glyphs);
        run.setPositions(m_positions);
        m_painter.drawGlyphRun(start, run);
    } else {
        UseFontForText();
        m_painter.drawText(start, qtext);
    }
    // The painter's pen also draws the collected lines, so the text colour must not stay in it.
    m_painter.setPen(pen);
    if (turned)
        m_painter.setWorldTransform(transform);
    return true;
}

// Lays text out with Qt's own line breaking and alignment. With DT_CALCRECT it paints nothing and
// resizes the rectangle from its top left corner. The return value is the text height in logical
// units.
int CGdiDC::DrawText(std::wstring_view text, RECT& rect, unsigned format)
{
    FlushLines();
    int flags = 0;
    flags |= (format & DT_CENTER) ? Qt::AlignHCenter : (format & DT_RIGHT) ? Qt::AlignRight : Qt::AlignLeft;
    // Vertical alignment counts only together with DT_SINGLELINE, as in GDI; other text starts at
    // the top.
    if (format & DT_SINGLELINE)
        flags |= (format & DT_VCENTER) ? Qt::AlignVCenter
            : (format & DT_BOTTOM)     ? Qt::AlignBottom
                                       : Qt::AlignTop;
    else
        flags |= Qt::AlignTop;
    if (format & DT_SINGLELINE)
        flags |= Qt::TextSingleLine;
    if (format & DT_WORDBREAK)
        flags |= Qt::TextWordWrap;
    if (format & DT_NOCLIP)
        flags |= Qt::TextDontClip;
    const QString qtext = ToQString(text);
    const QRect box = ToQRect(rect);
    if (format & DT_CALCRECT) {
        // One line is as wide as it is measured and one text height high.
        if (format & DT_SINGLELINE) {
            rect.right = rect.left + TextWidth(qtext);
            rect.bottom = rect.top + Metrics().height();
            return Metrics().height();
        }
        const QRect needed = Metrics().boundingRect(box, flags, qtext);
        rect.right = rect.left + needed.width();
        rect.bottom = rect.top + needed.height();
        return needed.height();
    }
    QRect bounding;
    const QPen pen = m_painter.pen();
    // The background covers the box of the laid-out text, not the whole rectangle.
    if (m_state.bkMode == OPAQUE)
        m_painter.fillRect(Metrics().boundingRect(box, flags, qtext), ToQColor(m_state.bkColor));
    m_painter.setPen(ToQColor(m_state.textColor));
    UseFontForText();
    m_painter.drawText(box, flags, qtext, &bounding);
    m_painter.setPen(pen);
    return (format & DT_SINGLELINE) ? Metrics().height() : bounding.height();
}

// Narrows the clip for as long as the object lives; the rectangle is in logical units and only
// cuts down a clip already set. Its save has to pair with its own restore, so several clips must
// end in reverse order.
CPainterClip::CPainterClip(CGdiDC& dc, const RECT& rect)
    : m_dc(dc)
{
    QPainter& painter = m_dc.Painter();
    painter.save();
    painter.setClipRect(QRect(rect.left, rect.top, rect.Width(), rect.Height()), Qt::IntersectClip);
}

CPainterClip::~CPainterClip()
{
    // Painter() flushes first, so lines collected under the clip are still drawn within it.
    m_dc.Painter().restore();
}

void CGdiDC::PlayMetafile(const CGdiMetafile& metafile, const RECT& rect)
{
    FlushLines();
    if (metafile.GetWidth() <= 0 || metafile.GetHeight() <= 0 || rect.IsEmpty())
        return;
    m_painter.save();
    m_painter.translate(rect.left, rect.top);
    // A 200 × 100 picture played into a 400 × 200 rectangle is scaled by 2 each way; the
    // proportions may change.
    m_painter.scale(static_cast<double>(rect.Width()) / metafile.GetWidth(),
        static_cast<double>(rect.Height()) / metafile.GetHeight());
    // A picture replays itself enlarged by the device's resolution over its own (a printer's
    // 1200 dpi over 96); the rectangle is in the device's pixels already.
    const QPicture& picture = metafile.GetPicture();
    // At 1200 dpi the replay would enlarge a 96 dpi picture 12.5 times; the factor 96 / 1200 =
    // 0.08 cancels that. Resolutions of 0 are passed over to avoid dividing by them.
    if (const QPaintDevice* device = m_painter.device();
        device && device->logicalDpiX() > 0 && device->logicalDpiY() > 0)
        m_painter.scale(static_cast<double>(picture.logicalDpiX()) / device->logicalDpiX(),
            static_cast<double>(picture.logicalDpiY()) / device->logicalDpiY());
    m_painter.drawPicture(0, 0, picture);
    m_painter.restore();
}

} // namespace qor
