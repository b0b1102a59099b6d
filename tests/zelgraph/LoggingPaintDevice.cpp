/*
 * A Qt paint engine that puts nothing on a surface: each line, fill and text it gets is appended
 * to the public vectors of the device that holds it, already mapped to device coordinates.
 * QPainter announces changes of transform, pen and brush through updateState, and the draw calls
 * that follow combine those kept values with the coordinates they get. The device holds the engine
 * and the engine refers back to the device, so the two live and die together.
 */
#include "LoggingPaintDevice.h"

#include <QPainter>
#include <QTextItem>
#include <cmath>

namespace qor::test {

namespace {

class LoggingEngine : public QPaintEngine {
public:
    // With all features claimed, QPainter leaves transforming to the engine, which is why each
    // recording method maps its points itself.
    explicit LoggingEngine(LoggingPaintDevice& device)
        : QPaintEngine(QPaintEngine::AllFeatures)
        , m_device(device)
    {
    }
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState& engineState) override
    {
        // The state marks only what changed, so a value without its flag must keep what an earlier
        // call stored.
        if (engineState.state() & DirtyTransform)
            m_transform = engineState.transform();
        if (engineState.state() & DirtyPen)
            m_pen = engineState.pen();
        if (engineState.state() & DirtyBrush)
            m_brush = engineState.brush();
    }
    Type type() const override { return QPaintEngine::User; }
    // Pictures leave no trace in the log.
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override { }

    void drawLines(const QLineF* lines, int count) override
    {
        for (int i = 0; i < count; ++i)
            m_device.lines.push_back(
                { m_transform.map(lines[i].p1()), m_transform.map(lines[i].p2()), m_pen.color() });
    }
    void drawLines(const QLine* lines, int count) override
    {
        for (int i = 0; i < count; ++i) {
            // Integer input is widened and sent through the floating-point overload, so the
            // mapping stands in one place.
            const QLineF line(lines[i]);
            drawLines(&line, 1);
        }
    }
    void drawRects(const QRectF* rects, int count) override
    {
        // Kept as a polygon because a rotated rectangle is no longer upright; it has five points,
        // the last repeating the first.
        for (int i = 0; i < count; ++i)
            m_device.fills.push_back({ m_transform.map(QPolygonF(rects[i])), m_brush.color() });
    }
    void drawRects(const QRect* rects, int count) override
    {
        for (int i = 0; i < count; ++i) {
            const QRectF rect(rects[i]);
            drawRects(&rect, 1);
        }
    }
    void drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) override
    {
        QPolygonF polygon;
        for (int i = 0; i < count; ++i)
            polygon << m_transform.map(points[i]);
        // An open polyline of n points becomes n − 1 lines in the pen's colour and never a fill.
        if (mode == PolylineMode) {
            for (int i = 1; i < count; ++i)
                m_device.lines.push_back({ polygon[i - 1], polygon[i], m_pen.color() });
            return;
        }
        if (m_brush.style() != Qt::NoBrush)
            m_device.fills.push_back({ polygon, m_brush.color() });
    }
    void drawPolygon(const QPoint* points, int count, PolygonDrawMode mode) override
    {
        QPolygonF polygon;
        for (int i = 0; i < count; ++i)
            polygon << QPointF(points[i]);
        drawPolygon(polygon.constData(), count, mode);
    }
    void drawTextItem(const QPointF& p, const QTextItem& item) override
    {
        // Subtracting the mapped origin removes the translation and leaves the direction of the
        // text. A painter rotated by 90 degrees maps (1, 0) to (0, 1), which gives 90.
        const QPointF origin = m_transform.map(QPointF(0, 0));
        const QPointF unit = m_transform.map(QPointF(1, 0)) - origin;
        const double angle = std::atan2(unit.y(), unit.x()) * 180.0 / M_PI;
        m_device.texts.push_back({ item.text(), m_transform.map(p), angle, m_pen.color() });
    }

private:
    LoggingPaintDevice& m_device;
    QTransform m_transform;
    QPen m_pen;
    QBrush m_brush;
};

} // namespace

LoggingPaintDevice::LoggingPaintDevice(int width, int height)
    : m_width(width)
    , m_height(height)
    , m_engine(std::make_unique<LoggingEngine>(*this))
{
}

LoggingPaintDevice::~LoggingPaintDevice() = default;

QPaintEngine* LoggingPaintDevice::paintEngine() const
{
    return m_engine.get();
}

int LoggingPaintDevice::metric(PaintDeviceMetric metric) const
{
    switch (metric) {
    case PdmWidth:
        return m_width;
    case PdmHeight:
        return m_height;
    case PdmWidthMM:
        // 25.4 mm per 96 pixels in whole numbers: 1000 pixels give 264 mm, the fraction dropped.
        // It must agree with the 96 dpi below.
        return m_width * 254 / 960;
    case PdmHeightMM:
        return m_height * 254 / 960;
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY:
        return 96;
    case PdmDepth:
        return 32;
    case PdmNumColors:
        return 0x7FFFFFFF;
    case PdmDevicePixelRatio:
        return 1;
    case PdmDevicePixelRatioScaled:
        return static_cast<int>(QPaintDevice::devicePixelRatioFScale());
    default:
        return 0;
    }
}

// Compares whole text items and returns copies; without a match the result is empty.
std::vector<LoggedText> LoggingPaintDevice::TextsOf(const QString& text) const
{
    std::vector<LoggedText> found;
    for (const LoggedText& t : texts)
        if (t.text == text)
            found.push_back(t);
    return found;
}

} // namespace qor::test
