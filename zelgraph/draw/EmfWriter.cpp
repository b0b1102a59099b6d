/*
 * Records what a QPainter draws on a CEmfDevice as an enhanced metafile in memory. The device
 * answers QPainter's size queries and owns a CEmfPaintEngine, which receives the drawing. begin()
 * empties the record body, updateState() takes over the painter's state, and the drawing calls
 * write the clip, pen, brush or font records that have changed, followed by the shape in device
 * pixels. end() adds the closing record and puts the header in front, which needs the final size
 * and record count. Data() therefore returns the finished picture only after painting has ended.
 */
#include "zelgraph/draw/EmfWriter.h"

#include <QGuiApplication>
#include <QImage>
#include <QPaintEngine>
#include <QPainterPath>
#include <QPixmap>
#include <QRegion>
#include <QScreen>
#include <QTextItem>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace qor {

namespace {

// Record types.
enum : std::uint32_t {
    // The numbers are fixed by the EMF format and must not be changed.
    EMR_HEADER = 1,
    EMR_POLYGON = 3,
    EMR_POLYLINE = 4,
    EMR_POLYPOLYLINE = 7,
    EMR_POLYPOLYGON = 8,
    EMR_EOF = 14,
    EMR_SETBKMODE = 18,
    EMR_SETPOLYFILLMODE = 19,
    EMR_SETTEXTALIGN = 22,
    EMR_SETTEXTCOLOR = 24,
    EMR_EXTSELECTCLIPRGN = 75,
    EMR_SELECTOBJECT = 37,
    EMR_CREATEPEN = 38,
    EMR_CREATEBRUSHINDIRECT = 39,
    EMR_DELETEOBJECT = 40,
    EMR_STRETCHDIBITS = 81,
    EMR_EXTCREATEFONTINDIRECTW = 82,
    EMR_EXTTEXTOUTW = 84,
};
constexpr std::uint32_t kSignature = 0x464D4520; // " EMF"
// The high bit marks a stock object, which exists without a create record and takes up no slot.
constexpr std::uint32_t kStockWhiteBrush = 0x80000000;
constexpr std::uint32_t kStockBlackPen = 0x80000007;
constexpr std::uint32_t kStockSystemFont = 0x8000000D;
// Object slots: 0 is reserved by the format.
enum : std::uint32_t { kPenSlot = 1, kBrushSlot = 2, kFontSlot = 3, kSlotCount = 4 };
constexpr std::uint32_t kHeaderSize = 108;
constexpr std::uint32_t kRgnCopy = 5;
constexpr std::uint32_t kRgnDataHeaderSize = 32;

// Little-endian record builder.
class Record {
public:
    explicit Record(std::uint32_t type)
    {
        // A record starts with its type and its size in bytes; the size stays 0 until Finish()
        // sets it.
        U32(type);
        U32(0);
    }
    Record& U32(std::uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            m_bytes.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
        return *this;
    }
    Record& I32(std::int32_t v) { return U32(static_cast<std::uint32_t>(v)); }
    Record& U16(std::uint16_t v)
    {
        m_bytes.push_back(static_cast<char>(v & 0xFF));
        m_bytes.push_back(static_cast<char>(v >> 8));
        return *this;
    }
    Record& U8(std::uint8_t v)
    {
        m_bytes.push_back(static_cast<char>(v));
        return *this;
    }
    Record& F32(float v)
    {
        std::uint32_t bits;
        // Copies the bit pattern; a cast would convert the value instead.
        std::memcpy(&bits, &v, 4);
        return U32(bits);
    }
    // right() and bottom() of a QRect are the last pixels inside it, so the bounds written are
    // inclusive.
    Record& Rect(const QRect& r) { return I32(r.left()).I32(r.top()).I32(r.right()).I32(r.bottom()); }
    Record& Bytes(const char* data, int n)
    {
        m_bytes.append(data, n);
        return *this;
    }
    Record& Pad()
    {
        while (m_bytes.size() % 4)
            m_bytes.push_back('\0');
        return *this;
    }
    int Size() const { return static_cast<int>(m_bytes.size()); }
    // The record with its size filled in.
    QByteArray Finish()
    {
        // Padding comes before the size is taken, because the length of an EMF record must be a
        // multiple of 4 and its size field counts the padding: 78 bytes become 80.
        Pad();
        const auto n = static_cast<std::uint32_t>(m_bytes.size());
        for (int i = 0; i < 4; ++i)
            m_bytes[4 + i] = static_cast<char>((n >> (8 * i)) & 0xFF);
        return m_bytes;
    }

private:
    QByteArray m_bytes;
};

std::uint32_t ColorRef(const QColor& c)
{
    // Red goes into the lowest byte and the top byte stays 0, so pure red is 0x000000FF. Alpha is
    // dropped.
    return static_cast<std::uint32_t>(c.red()) | (static_cast<std::uint32_t>(c.green()) << 8)
        | (static_cast<std::uint32_t>(c.blue()) << 16);
}

int PenStyle(Qt::PenStyle style)
{
    struct Row {
        Qt::PenStyle qt;
        int gdi;
    };
    static constexpr Row kStyles[] = { { Qt::NoPen, 5 }, { Qt::SolidLine, 0 }, { Qt::DashLine, 1 },
        { Qt::DotLine, 2 }, { Qt::DashDotLine, 3 }, { Qt::DashDotDotLine, 4 } };
    for (const Row& row : kStyles)
        if (row.qt == style)
            return row.gdi;
    // A style that is not in the table, such as Qt::CustomDashLine, is drawn solid.
    return 0;
}

QRect BoundsOf(const std::vector<QPoint>& points)
{
    if (points.empty())
        return QRect(0, 0, 1, 1);
    int l = points[0].x(), r = l, t = points[0].y(), b = t;
    for (const QPoint& p : points) {
        l = std::min(l, p.x());
        r = std::max(r, p.x());
        t = std::min(t, p.y());
        b = std::max(b, p.y());
    }
    // Built from two corners that both lie inside, so points at 0 and 10 give a right edge of 10.
    return QRect(QPoint(l, t), QPoint(r, b));
}

} // namespace

class CEmfPaintEngine final : public QPaintEngine {
public:
    CEmfPaintEngine(int width, int height, QSizeF mmPerPixel, std::wstring application, std::wstring picture)
        : QPaintEngine(QPaintEngine::AllFeatures)
        , m_width(width)
        , m_height(height)
        , m_mmPerPixel(mmPerPixel)
        , m_application(std::move(application))
        , m_picture(std::move(picture))
    {
    }

    bool begin(QPaintDevice*) override
    {
        // Forgets everything the previous painting wrote. Empty keys, fill mode −1 and text colour
        // 0xFFFFFFFF match no real value, so the first use of each writes its record.
        m_body.clear();
        m_records = 0;
        m_penKey.clear();
        m_brushKey.clear();
        m_fontKey.clear();
        m_textColor = 0xFFFFFFFFu;
        m_fillMode = -1;
        m_clipRegion = QRegion();
        m_hasClip = false;
        m_clipEnabled = false;
        m_clipDirty = false;
        m_emittedClip = QRegion();
        m_emittedClipOn = false;
        Append(Record(EMR_SETBKMODE).U32(1)); // transparent
        Append(Record(EMR_SETTEXTALIGN).U32(24)); // left, baseline
        return true;
    }

    bool end() override
    {
        // No palette entries; the last word repeats the size of this record, five words of 4
        // bytes.
        Append(Record(EMR_EOF).U32(0).U32(16).U32(20));
        m_data = Header(kHeaderSize) + m_body;
        return true;
    }

    QByteArray Data() const { return m_data; }

    void updateState(const QPaintEngineState& engineState) override
    {
        // The transform has to be taken over first, because the clip branches map with it. No
        // record is written here; the drawing calls do that when they need the state.
        const DirtyFlags f = engineState.state();
        if (f & DirtyTransform)
            m_transform = engineState.transform();
        if (f & DirtyPen)
            m_pen = engineState.pen();
        if (f & DirtyBrush)
            m_brush = engineState.brush();
        if (f & DirtyFont)
            m_font = engineState.font();
        // A clip comes in the coordinates of the transform it was set under, which the painter
        // hands over together with it.
        if (f & DirtyClipRegion)
            SetClip(engineState.clipOperation(), m_transform.map(engineState.clipRegion()));
        if (f & DirtyClipPath)
            SetClip(engineState.clipOperation(),
                QRegion(engineState.clipPath().toFillPolygon(m_transform).toPolygon(),
                    engineState.clipPath().fillRule()));
        // Stands after the clip branches so that the painter's own flag overrules the enabling
        // done in SetClip().
        if (f & DirtyClipEnabled) {
            m_clipEnabled = engineState.isClipEnabled();
            m_clipDirty = true;
        }
    }

    void drawLines(const QLineF* lines, int count) override
    {
        FlushClip();
        SelectPen();
        for (int i = 0; i < count; ++i)
            Poly(EMR_POLYLINE, { Map(lines[i].p1()), Map(lines[i].p2()) });
    }

    void drawRects(const QRectF* rects, int count) override
    {
        FlushClip();
        SelectPen();
        SelectBrush();
        for (int i = 0; i < count; ++i) {
            const QRectF& r = rects[i];
            // Four mapped corners keep the shape of a rotated or sheared rectangle. The fill mode
            // can stay as it is, since an outline that does not cross itself fills alike in both
            // modes.
            Poly(EMR_POLYGON,
                { Map(r.topLeft()), Map(r.topRight()), Map(r.bottomRight()), Map(r.bottomLeft()) });
        }
    }

    void drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) override
    {
        FlushClip();
        std::vector<QPoint> mapped;
        mapped.reserve(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i)
            mapped.push_back(Map(points[i]));
        SelectPen();
        if (mode == PolylineMode) {
            Poly(EMR_POLYLINE, mapped);
            return;
        }
        // Odd-even filling is 1 and winding is 2; a polygon announced as convex takes 2 as well.
        SetFillMode(mode == OddEvenMode ? 1 : 2);
        SelectBrush();
        Poly(EMR_POLYGON, mapped);
    }

    void drawPath(const QPainterPath& path) override
    {
        FlushClip();
        // The subpaths come back as straight lines and already transformed, so their points are
        // only rounded and must not go through Map() again.
        const QList<QPolygonF> parts = path.toSubpathPolygons(m_transform);
        if (parts.isEmpty())
            return;
        const bool filled = m_brush.style() != Qt::NoBrush;
        SelectPen();
        if (filled) {
            SetFillMode(path.fillRule() == Qt::OddEvenFill ? 1 : 2);
            SelectBrush();
        }
        std::vector<std::vector<QPoint>> polys;
        for (const QPolygonF& part : parts) {
            std::vector<QPoint> points;
            for (const QPointF& p : part)
                points.push_back(p.toPoint());
            if (points.size() >= 2)
                polys.push_back(std::move(points));
        }
        // One record for all subpaths lets the fill rule work across them, so that an inner
        // outline can stay a hole. Without a brush they are written as lines.
        PolyPoly(filled ? EMR_POLYPOLYGON : EMR_POLYPOLYLINE, polys);
    }

    void drawPixmap(const QRectF& r, const QPixmap& pm, const QRectF& sr) override
    {
        drawImage(r, pm.toImage(), sr, Qt::AutoColor);
    }

    void drawImage(const QRectF& r, const QImage& image, const QRectF& sr, Qt::ImageConversionFlags) override
    {
        FlushClip();
        // Cut to the source part first, so that only the pixels needed are stored. Each pixel
        // takes 4 bytes in this format, so rows need no padding.
        const QImage source = image.copy(sr.toAlignedRect()).convertToFormat(QImage::Format_RGB32);
        if (source.isNull())
            return;
        const QRect dest = m_transform.mapRect(r).toRect();
        const int w = source.width();
        const int h = source.height();
        const std::uint32_t bitsSize = static_cast<std::uint32_t>(w) * static_cast<std::uint32_t>(h) * 4;
        Record rec(EMR_STRETCHDIBITS);
        rec.Rect(dest);
        rec.I32(dest.left()).I32(dest.top()).I32(0).I32(0).I32(w).I32(h);
        // The fixed fields end at byte 80, where the bitmap header of 40 bytes starts; the pixels
        // follow at 120.
        rec.U32(80).U32(40).U32(120).U32(bitsSize);
        rec.U32(0).U32(0x00CC0020).I32(dest.width()).I32(dest.height());
        // BITMAPINFOHEADER: 32 bits, uncompressed, rows from the bottom.
        rec.U32(40).I32(w).I32(h).U16(1).U16(32).U32(0).U32(bitsSize).I32(3780).I32(3780).U32(0).U32(0);
        // The positive height in the bitmap header means that the bottom row comes first.
        for (int y = h - 1; y >= 0; --y)
            rec.Bytes(reinterpret_cast<const char*>(source.constScanLine(y)), w * 4);
        Append(std::move(rec));
    }

    void drawTextItem(const QPointF& p, const QTextItem& item) override
    {
        FlushClip();
        const QString text = item.text();
        if (text.isEmpty())
            return;
        const QFont font = item.font();
        SelectFont(font);
        // Text takes the pen's colour, which has its own record and is written only when it
        // differs from the last one.
        const std::uint32_t color = ColorRef(m_pen.color());
        if (color != m_textColor) {
            m_textColor = color;
            Append(Record(EMR_SETTEXTCOLOR).U32(color));
        }
        const QPoint at = Map(p);
        const QFontMetricsF metrics(font);
        // p lies on the baseline, so the box begins one ascent above it.
        const QRect bounds = m_transform
                                 .mapRect(QRectF(p.x(), p.y() - metrics.ascent(),
                                     metrics.horizontalAdvance(text), metrics.height()))
                                 .toAlignedRect();
        const std::u16string chars = text.toStdU16String();
        const auto n = static_cast<std::uint32_t>(chars.size());
        // The fixed fields take 76 bytes, the string follows, and the advances start at the next
        // multiple of 4. Three characters take 6 bytes, rounded up to 8, so their advances start
        // at 84.
        const std::uint32_t offString = 76;
        const std::uint32_t stringBytes = ((n * 2 + 3) / 4) * 4;
        Record rec(EMR_EXTTEXTOUTW);
        rec.Rect(bounds).U32(1).F32(1.0f).F32(1.0f);
        rec.I32(at.x())
            .I32(at.y())
            .U32(n)
            .U32(offString)
            .U32(0)
            .Rect(QRect(0, 0, 0, 0))
            .U32(offString + stringBytes);
        for (char16_t c : chars)
            rec.U16(static_cast<std::uint16_t>(c));
        rec.Pad();
        // Character advances in device pixels.
        const double scale = std::hypot(m_transform.m11(), m_transform.m12());
        // The running position is rounded, not each advance, so that errors do not add up: three
        // advances of 5.4 are written as 5, 6 and 5, together 16.
        double x = 0;
        int placed = 0;
        for (char16_t c : chars) {
            x += metrics.horizontalAdvance(QChar(c)) * scale;
            const int next = static_cast<int>(std::lround(x));
            rec.I32(next - placed);
            placed = next;
        }
        Append(std::move(rec));
    }

    Type type() const override { return QPaintEngine::User; }

private:
    QPoint Map(const QPointF& p) const { return m_transform.map(p).toPoint(); }

    void Append(Record record)
    {
        // Records must reach the body through here, since the count kept beside it goes into the
        // header.
        m_body += record.Finish();
        ++m_records;
    }

    void Poly(std::uint32_t type, const std::vector<QPoint>& points)
    {
        if (points.empty())
            return;
        Record rec(type);
        rec.Rect(BoundsOf(points)).U32(static_cast<std::uint32_t>(points.size()));
        for (const QPoint& p : points)
            rec.I32(p.x()).I32(p.y());
        Append(std::move(rec));
    }

    void PolyPoly(std::uint32_t type, const std::vector<std::vector<QPoint>>& polys)
    {
        if (polys.empty())
            return;
        // The points of all polygons stand in one row after the list of their counts, and a reader
        // cuts the row by those counts. Both must therefore keep the same order.
        std::vector<QPoint> all;
        for (const auto& poly : polys)
            all.insert(all.end(), poly.begin(), poly.end());
        Record rec(type);
        rec.Rect(BoundsOf(all))
            .U32(static_cast<std::uint32_t>(polys.size()))
            .U32(static_cast<std::uint32_t>(all.size()));
        for (const auto& poly : polys)
            rec.U32(static_cast<std::uint32_t>(poly.size()));
        for (const QPoint& p : all)
            rec.I32(p.x()).I32(p.y());
        Append(std::move(rec));
    }

    void SetClip(Qt::ClipOperation operation, const QRegion& region)
    {
        if (operation == Qt::NoClip) {
            m_clipRegion = QRegion();
            m_hasClip = false;
        } else {
            // An intersection while no clip is set has nothing to cut and takes the region as it
            // is, like a replacement.
            m_clipRegion
                = operation == Qt::IntersectClip && m_hasClip ? m_clipRegion.intersected(region) : region;
            m_hasClip = true;
            m_clipEnabled = true;
        }
        // Only marked here, so that several clip changes between two drawings cost at most one
        // record.
        m_clipDirty = true;
    }

    // The clip in force before a drawing record: the device's region as rectangles (right and
    // bottom exclusive), or no region at all for an unclipped drawing. Written only on change.
    void FlushClip()
    {
        if (!m_clipDirty)
            return;
        m_clipDirty = false;
        const bool on = m_clipEnabled && m_hasClip;
        // Compared with what the file has, so a clip that is set and taken back before the next
        // drawing writes nothing. The regions matter only while clipping is on.
        if (on == m_emittedClipOn && (!on || m_clipRegion == m_emittedClip))
            return;
        m_emittedClipOn = on;
        m_emittedClip = m_clipRegion;
        Record rec(EMR_EXTSELECTCLIPRGN);
        if (!on) {
            rec.U32(0).U32(kRgnCopy);
            Append(std::move(rec));
            return;
        }
        const auto count = static_cast<std::uint32_t>(m_clipRegion.rectCount());
        // A header of 32 bytes and 16 for each rectangle: three rectangles take 80. An empty
        // region still writes its header with count 0, which is different from the unclipped form
        // above.
        rec.U32(kRgnDataHeaderSize + 16 * count).U32(kRgnCopy);
        const auto exclusive = [&rec](const QRect& r) {
            rec.I32(r.left()).I32(r.top()).I32(r.left() + r.width()).I32(r.top() + r.height());
        };
        rec.U32(kRgnDataHeaderSize).U32(1).U32(count).U32(16 * count);
        exclusive(m_clipRegion.boundingRect());
        for (const QRect& r : m_clipRegion)
            exclusive(r);
        Append(std::move(rec));
    }

    void SetFillMode(int mode)
    {
        if (mode != m_fillMode) {
            m_fillMode = mode;
            Append(Record(EMR_SETPOLYFILLMODE).U32(static_cast<std::uint32_t>(mode)));
        }
    }

    // Replaces the object in a slot: the stock object is selected while the old one goes.
    void Replace(std::uint32_t slot, std::uint32_t stock, Record create)
    {
        // A selected object must not be deleted, so the stock object takes its place first. The
        // slot has to be free before the create record fills it again, and the new object takes
        // effect only when selected.
        Append(Record(EMR_SELECTOBJECT).U32(stock));
        Append(Record(EMR_DELETEOBJECT).U32(slot));
        Append(std::move(create));
        Append(Record(EMR_SELECTOBJECT).U32(slot));
    }

    void SelectPen()
    {
        // Length of the transformed horizontal unit vector: under a scale of 1.5 a pen of width 2
        // becomes 3.
        const double scale = std::hypot(m_transform.m11(), m_transform.m12());
        const int style = PenStyle(m_pen.style());
        // A cosmetic pen ignores the scale; width 0 gives it the thinnest line at any size.
        const int width = m_pen.isCosmetic() ? 0 : static_cast<int>(std::lround(m_pen.widthF() * scale));
        const std::uint32_t color = ColorRef(m_pen.color());
        // The key holds the values the pen record is made of. A value added to the record has to
        // join the key, or a change in it would write nothing.
        const QByteArray key
            = QByteArray::number(style) + ':' + QByteArray::number(width) + ':' + QByteArray::number(color);
        if (key == m_penKey)
            return;
        m_penKey = key;
        Record create(EMR_CREATEPEN);
        create.U32(kPenSlot).U32(static_cast<std::uint32_t>(style)).I32(width).I32(0).U32(color);
        Replace(kPenSlot, kStockBlackPen, std::move(create));
    }

    void SelectBrush()
    {
        const bool none = m_brush.style() == Qt::NoBrush;
        const std::uint32_t color = ColorRef(m_brush.color());
        // The colour of an absent brush is left out, so changing it causes no new record.
        const QByteArray key = none ? QByteArray("none") : QByteArray::number(color);
        if (key == m_brushKey)
            return;
        m_brushKey = key;
        Record create(EMR_CREATEBRUSHINDIRECT);
        // Any style other than NoBrush is written as a solid brush in its colour.
        create.U32(kBrushSlot).U32(none ? 1 : 0).U32(color).U32(0);
        Replace(kBrushSlot, kStockWhiteBrush, std::move(create));
    }

    void SelectFont(const QFont& font)
    {
        // Letter height follows the vertical scale, whereas the advances in drawTextItem() follow
        // the horizontal one.
        const double scale = std::hypot(m_transform.m21(), m_transform.m22());
        // A font set in points has no pixel size and is converted at 96 pixels per inch, the
        // resolution metric() reports: 12 points are 16 pixels.
        const double pixels = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * 96.0 / 72.0;
        // A negative height asks for the character height without the internal leading, which is
        // what a font's pixel size measures.
        const int height = -static_cast<int>(std::lround(pixels * scale));
        // Tenths of a degree, counted anticlockwise, while Qt's angles grow clockwise, hence the
        // minus sign. A clockwise quarter turn gives −900.
        const int escapement
            = static_cast<int>(std::lround(-std::atan2(m_transform.m12(), m_transform.m11()) * 1800 / M_PI));
        const int weight = font.weight() >= QFont::Bold ? 700 : 400;
        // The face field holds 32 characters including a closing zero, so at most 31 are taken;
        // the loop below fills the rest with zeros.
        const std::u16string face = font.family().left(31).toStdU16String();
        const QByteArray key = QByteArray::number(height) + ':' + QByteArray::number(escapement) + ':'
            + QByteArray::number(weight) + ':' + QByteArray::number(font.italic()) + ':'
            + QByteArray::number(font.underline()) + ':' + font.family().toUtf8();
        if (key == m_fontKey)
            return;
        m_fontKey = key;
        Record create(EMR_EXTCREATEFONTINDIRECTW);
        create.U32(kFontSlot).I32(height).I32(0).I32(escapement).I32(escapement).I32(weight);
        create.U8(font.italic() ? 1 : 0).U8(font.underline() ? 1 : 0).U8(font.strikeOut() ? 1 : 0).U8(1);
        create.U8(0).U8(0).U8(0).U8(0);
        for (int i = 0; i < 32; ++i)
            create.U16(i < static_cast<int>(face.size())
                    ? static_cast<std::uint16_t>(face[static_cast<std::size_t>(i)])
                    : 0);
        Replace(kFontSlot, kStockSystemFont, std::move(create));
    }

    QByteArray Header(std::uint32_t headerSize) const
    {
        // Each name ends in a zero and one more zero closes the pair. Names of one letter each
        // give 5 characters, which is 10 bytes, padded to 12.
        const std::u16string description = QString::fromStdWString(m_application).toStdU16String() + u'\0'
            + QString::fromStdWString(m_picture).toStdU16String() + u'\0' + u'\0';
        const auto descriptionChars = static_cast<std::uint32_t>(description.size());
        const std::uint32_t descriptionBytes = ((descriptionChars * 2 + 3) / 4) * 4;
        const std::uint32_t size = headerSize + descriptionBytes;
        // The size is worked out before the header exists, so the rounding above must match the
        // padding that Finish() adds.
        const auto total = static_cast<std::uint32_t>(size + m_body.size());
        // Reference device: the primary screen in pixels and millimetres.
        QSize screenPixels(1920, 1080);
        if (QScreen* screen = QGuiApplication::primaryScreen())
            screenPixels = screen->size();
        const int screenMmX = static_cast<int>(std::lround(screenPixels.width() * m_mmPerPixel.width()));
        const int screenMmY = static_cast<int>(std::lround(screenPixels.height() * m_mmPerPixel.height()));
        Record rec(EMR_HEADER);
        // Inclusive pixel bounds: a width of 100 gives a right edge of 99. The frame that follows
        // is in hundredths of a millimetre, so 100 pixels of 0.25 mm give 2500.
        rec.Rect(QRect(0, 0, m_width, m_height));
        rec.I32(0)
            .I32(0)
            .I32(static_cast<std::int32_t>(std::lround(m_width * m_mmPerPixel.width() * 100)))
            .I32(static_cast<std::int32_t>(std::lround(m_height * m_mmPerPixel.height() * 100)));
        // The header is a record too, but Append() has not counted it, hence the 1 added.
        rec.U32(kSignature).U32(0x10000).U32(total).U32(static_cast<std::uint32_t>(m_records + 1));
        // The slot count includes the reserved slot 0.
        rec.U16(kSlotCount).U16(0).U32(descriptionChars).U32(headerSize).U32(0);
        rec.I32(screenPixels.width()).I32(screenPixels.height()).I32(screenMmX).I32(screenMmY);
        rec.U32(0).U32(0).U32(0); // no pixel format, no OpenGL
        // The screen size once more, in micrometres.
        rec.U32(static_cast<std::uint32_t>(screenMmX * 1000))
            .U32(static_cast<std::uint32_t>(screenMmY * 1000));
        for (char16_t c : description)
            rec.U16(static_cast<std::uint16_t>(c));
        return rec.Finish();
    }

    int m_width;
    int m_height;
    QSizeF m_mmPerPixel;
    std::wstring m_application;
    std::wstring m_picture;
    QTransform m_transform;
    QPen m_pen;
    QBrush m_brush;
    QFont m_font;
    // These keys, the text colour and the fill mode mirror what the file has last been told, and
    // they save repeated records.
    QByteArray m_penKey;
    QByteArray m_brushKey;
    QByteArray m_fontKey;
    std::uint32_t m_textColor = 0xFFFFFFFFu;
    int m_fillMode = -1;
    // The clip as the painter has it (device pixels) and as the file has it last.
    QRegion m_clipRegion;
    bool m_hasClip = false;
    bool m_clipEnabled = false;
    bool m_clipDirty = false;
    QRegion m_emittedClip;
    bool m_emittedClipOn = false;
    // The finished records without the header, which is joined to them in m_data by end().
    QByteArray m_body;
    int m_records = 0;
    QByteArray m_data;
};

CEmfDevice::CEmfDevice(
    int width, int height, QSizeF mmPerPixel, std::wstring application, std::wstring picture)
    : m_width(width)
    , m_height(height)
    , m_mmPerPixel(mmPerPixel)
    , m_engine(std::make_unique<CEmfPaintEngine>(
          width, height, mmPerPixel, std::move(application), std::move(picture)))
{
}

// Defined here, where CEmfPaintEngine is a complete type and can be deleted.
CEmfDevice::~CEmfDevice() = default;

QPaintEngine* CEmfDevice::paintEngine() const
{
    // The device keeps ownership, so it must outlive the QPainter that uses the pointer.
    return m_engine.get();
}

QByteArray CEmfDevice::Data() const
{
    return m_engine->Data();
}

int CEmfDevice::metric(PaintDeviceMetric metric) const
{
    switch (metric) {
    case PdmWidth:
        return m_width;
    case PdmHeight:
        return m_height;
    case PdmWidthMM:
        // Uses the same ratio as the frame in the header, so the size reported to QPainter and the
        // size in the file agree.
        return static_cast<int>(std::lround(m_width * m_mmPerPixel.width()));
    case PdmHeightMM:
        return static_cast<int>(std::lround(m_height * m_mmPerPixel.height()));
    case PdmNumColors:
        return 0x7FFFFFFF;
    case PdmDepth:
        return 32;
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY:
        // Fixed whatever the screen, so that point sizes turn into the pixel sizes SelectFont()
        // works out.
        return 96;
    case PdmDevicePixelRatio:
        return 1;
    case PdmDevicePixelRatioScaled:
        return static_cast<int>(QPaintDevice::devicePixelRatioFScale());
    default:
        return 0;
    }
}

QSizeF ScreenMillimetresPerPixel()
{
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QSizeF mm = screen->physicalSize();
        const QSize px = screen->size();
        // A screen may report no physical size, and a ratio of 0 would give the picture no extent.
        if (mm.width() > 0 && mm.height() > 0 && px.width() > 0 && px.height() > 0)
            return QSizeF(mm.width() / px.width(), mm.height() / px.height());
    }
    // 96 pixels per inch, about 0.265 mm for each pixel.
    return QSizeF(25.4 / 96, 25.4 / 96);
}

} // namespace qor
