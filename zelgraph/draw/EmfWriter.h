// An enhanced-metafile (EMF) file writer: a paint device whose engine turns what a painter
// draws into EMF records (objects, polylines, polygons, UTF-16 text and device-independent
// bitmaps) in device pixels of the device's size, each drawing under the painter's clip
// region (a region selected before it, none when unclipped). The header carries the bounds in pixels,
// the frame in 0.01 mm of the reference screen and the two-part description.
#pragma once

#include <QByteArray>
#include <QPaintDevice>
#include <QSizeF>
#include <memory>
#include <string>

namespace qor {

class CEmfPaintEngine;

class CEmfDevice : public QPaintDevice {
public:
    // A picture of width × height pixels; mmPerPixel is the reference screen's pixel size in
    // millimetres (x, y), which gives the frame.
    CEmfDevice(int width, int height, QSizeF mmPerPixel, std::wstring application, std::wstring picture);
    ~CEmfDevice() override;

    QPaintEngine* paintEngine() const override;
    // The whole file; valid once the painter on the device has ended.
    QByteArray Data() const;

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    int m_width;
    int m_height;
    QSizeF m_mmPerPixel;
    std::unique_ptr<CEmfPaintEngine> m_engine;
};

// The size in millimetres of one pixel of the primary screen (0.264583 mm, 96 dpi, when the
// screen gives no physical size).
QSizeF ScreenMillimetresPerPixel();

} // namespace qor
