// A paint device that records what is drawn on it, in device coordinates: lines, filled
// rectangles and polygons, and texts with their baseline positions. Tests check the structure
// of a drawing with it where pixels would say too little.
#pragma once

#include <QPaintDevice>
#include <QPaintEngine>
#include <QString>
#include <memory>
#include <vector>

namespace qor::test {

struct LoggedLine {
    QPointF from;
    QPointF to;
    QColor color;
};

struct LoggedText {
    QString text;
    QPointF baseline; // start of the baseline in device coordinates
    double angle = 0; // rotation in degrees (clockwise on the screen)
    QColor color;
};

struct LoggedFill {
    QPolygonF polygon;
    QColor color;
};

class LoggingPaintDevice : public QPaintDevice {
public:
    LoggingPaintDevice(int width, int height);
    ~LoggingPaintDevice() override;
    QPaintEngine* paintEngine() const override;

    std::vector<LoggedLine> lines;
    std::vector<LoggedText> texts;
    std::vector<LoggedFill> fills;

    // Texts equal to text, in drawing order.
    std::vector<LoggedText> TextsOf(const QString& text) const;

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    int m_width;
    int m_height;
    std::unique_ptr<QPaintEngine> m_engine;
};

} // namespace qor::test
