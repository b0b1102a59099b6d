// CPrintPreviewButton: the button of the graph print dialog that draws a small picture of
// the printed page: the page, its header band, the area left for the graph and the graph.
#pragma once

#include <QAbstractButton>
#include <array>

#include "base/drawing/GdiTypes.h"

namespace qor {

struct PreviewLayout {
    bool landscape = false; // the caller has exchanged the page sizes
    int sizeMode = 0;
    float pageWidth = 21.0f, pageHeight = 29.5f; // cm
    float header = 1.0f;
    std::array<float, 4> margins { 1.0f, 1.0f, 1.0f, 1.0f }; // left, right, top, bottom
    float pictureWidth = 20.0f, pictureHeight = 15.0f;
};

// The rectangles of a preview in a button of the given size.
struct PreviewRects {
    RECT page;
    RECT available;
    RECT picture;
};
PreviewRects ComputePreview(const PreviewLayout& layout, int width, int height);

class CPrintPreviewButton : public QAbstractButton {
public:
    explicit CPrintPreviewButton(QWidget* parent = nullptr);
    // The header band always keeps 1 cm; the ignored value is the caller's header height.
    void SetPreviewLayout(bool landscape, int sizeMode, float pageWidth, float pageHeight, float ignored,
        float left, float right, float top, float bottom, float pictureWidth, float pictureHeight);
    const PreviewLayout& GetPreviewLayout() const { return m_layout; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    PreviewLayout m_layout;
};

} // namespace qor
