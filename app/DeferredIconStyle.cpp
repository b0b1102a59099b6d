#include "app/DeferredIconStyle.h"

#include <memory>

#include <QApplication>
#include <QIconEngine>
#include <QPointer>
#include <QWidget>

namespace qor {

namespace {

// The base style's icon, asked for when it is first needed; its copies share it.
class CDeferredIconEngine final : public QIconEngine {
public:
    CDeferredIconEngine(const QStyle* style, QStyle::StandardPixmap which, const QWidget* widget)
        : m_icon(std::make_shared<SIcon>(SIcon { style, widget, which, {}, false }))
    {
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        Icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return Icon().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        return Icon().pixmap(size / scale, scale, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return Icon().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return Icon().availableSizes(mode, state);
    }
    QString iconName() override { return Icon().name(); }
    bool isNull() override { return Icon().isNull(); }
    QString key() const override { return QStringLiteral("QorDeferredStandardIcon"); }
    QIconEngine* clone() const override { return new CDeferredIconEngine(*this); }

private:
    struct SIcon {
        QPointer<const QStyle> style;
        QPointer<const QWidget> widget;
        QStyle::StandardPixmap which;
        QIcon icon;
        bool made;
    };

    const QIcon& Icon()
    {
        SIcon& icon = *m_icon;
        if (!icon.made) {
            // A style or widget that has gone in the meantime asks the application's style,
            // without a widget.
            const QStyle* style = icon.style ? icon.style.data() : QApplication::style();
            icon.icon = style->standardIcon(icon.which, nullptr, icon.widget.data());
            icon.made = true;
        }
        return icon.icon;
    }

    std::shared_ptr<SIcon> m_icon;
};

} // namespace

CDeferredIconStyle::CDeferredIconStyle()
    : QProxyStyle()
{
}

QIcon CDeferredIconStyle::standardIcon(StandardPixmap standardIcon, const QStyleOption* option, const QWidget* widget) const
{
    // An option lives only as long as the call: such icons are made at once.
    if (option)
        return QProxyStyle::standardIcon(standardIcon, option, widget);
    return QIcon(new CDeferredIconEngine(baseStyle(), standardIcon, widget));
}

} // namespace qor
