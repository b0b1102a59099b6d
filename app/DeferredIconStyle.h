// The application's style without a display. The style's standard icons are read from image
// files the first time they are drawn or measured rather than when a widget asks for them:
// reading the first image loads every image-format plug-in, and the main window's menu bar
// asks for its (hidden) extension button's icon as it is built, which made every script run
// pay for them. What is drawn is the base style's icon, pixel for pixel.
#pragma once

#include <QProxyStyle>

namespace qor {

class CDeferredIconStyle final : public QProxyStyle {
public:
    // Wraps the application's default style.
    CDeferredIconStyle();

    QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption* option = nullptr,
        const QWidget* widget = nullptr) const override;
};

} // namespace qor
