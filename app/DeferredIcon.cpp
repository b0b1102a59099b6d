/*
 * Puts a function that makes an icon behind a QIconEngine. Drawing, measuring, name and null
 * queries all go through Icon(), which runs the function on first use and answers from the stored
 * icon afterwards. Clones copy just the shared pointer, so one run serves them all.
 */
#include "app/DeferredIcon.h"

#include <memory>
#include <utility>

#include <QIconEngine>

namespace qor {

namespace {

class CDeferredIconEngine final : public QIconEngine {
public:
    explicit CDeferredIconEngine(std::function<QIcon()> make)
        : m_icon(std::make_shared<SIcon>(SIcon { std::move(make), {} }))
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
        // QIcon multiplies the ratio in again, so it is divided out first: 64 x 64 at scale 2 asks
        // for 32 x 32 at ratio 2.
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
    QString key() const override { return QStringLiteral("QorDeferredIcon"); }
    QIconEngine* clone() const override { return new CDeferredIconEngine(*this); }

private:
    struct SIcon {
        std::function<QIcon()> make; // empty once the icon is made
        QIcon icon;
    };

    const QIcon& Icon()
    {
        SIcon& icon = *m_icon;
        if (icon.make) {
            icon.icon = icon.make();
            // Dropping the function marks the icon as made, even a null one, and releases what the
            // function captured.
            icon.make = nullptr;
        }
        return icon.icon;
    }

    std::shared_ptr<SIcon> m_icon;
};

} // namespace

QIcon DeferredIcon(std::function<QIcon()> make)
{
    // The QIcon takes ownership of the engine.
    return QIcon(new CDeferredIconEngine(std::move(make)));
}

} // namespace qor
