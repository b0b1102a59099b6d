#include "app/DeferredIconStyle.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

#include "app/DeferredIcon.h"

namespace qor {

CDeferredIconStyle::CDeferredIconStyle()
    : QProxyStyle()
{
}

QIcon CDeferredIconStyle::standardIcon(
    StandardPixmap standardIcon, const QStyleOption* option, const QWidget* widget) const
{
    // An option lives only as long as the call: such icons are made at once.
    if (option)
        return QProxyStyle::standardIcon(standardIcon, option, widget);
    return DeferredIcon([style = QPointer<const QStyle>(baseStyle()),
                            widget = QPointer<const QWidget>(widget), standardIcon] {
        // A style or widget that has gone in the meantime asks the application's style,
        // without a widget.
        const QStyle* from = style ? style.data() : QApplication::style();
        return from->standardIcon(standardIcon, nullptr, widget.data());
    });
}

} // namespace qor
