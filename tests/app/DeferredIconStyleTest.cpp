// The style without a display: its standard icons, read when first needed, are the base
// style's icons.
#include "app/DeferredIconStyle.h"

#include <gtest/gtest.h>

#include <memory>

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QStyleFactory>
#include <QWidget>

namespace qor::test {
namespace {

// Both sides are brought to one pixel format, so that a comparison of images depends on the pixels
// and not on how each was stored.
QImage ImageOf(const QIcon& icon, int size, QIcon::Mode mode = QIcon::Normal)
{
    return icon.pixmap(QSize(size, size), mode).toImage().convertToFormat(QImage::Format_ARGB32);
}

// Asks the deferred style and its base for the same icon and compares sizes and pixels, with the
// base style as the reference, so no stored images are needed.
TEST(DeferredIconStyleTest, StandardIconsAreTheBaseStylesIcons)
{
    CDeferredIconStyle style;
    QWidget widget;
    // Icons read from image files of several sizes, drawn ones, and one with a disabled mode.
    const QStyle::StandardPixmap cases[] = {
        QStyle::SP_ToolBarHorizontalExtensionButton,
        QStyle::SP_ToolBarVerticalExtensionButton,
        QStyle::SP_MessageBoxWarning,
        QStyle::SP_DialogOkButton,
        QStyle::SP_FileIcon,
        QStyle::SP_ArrowUp,
        QStyle::SP_TitleBarCloseButton,
    };
    for (QStyle::StandardPixmap which : cases) {
        SCOPED_TRACE(static_cast<int>(which));
        const QIcon deferred = style.standardIcon(which, nullptr, &widget);
        const QIcon base = style.baseStyle()->standardIcon(which, nullptr, &widget);
        // Stops here if the base has no such icon, as two empty images would compare equal and
        // prove nothing.
        ASSERT_FALSE(base.isNull());
        EXPECT_FALSE(deferred.isNull());
        EXPECT_EQ(deferred.availableSizes(), base.availableSizes());
        // Sizes that an icon may not hold exactly are included, so the choice and scaling of the
        // nearest one must agree too.
        for (int size : { 8, 16, 32, 48 }) {
            EXPECT_EQ(deferred.actualSize(QSize(size, size)), base.actualSize(QSize(size, size)));
            EXPECT_EQ(ImageOf(deferred, size), ImageOf(base, size));
        }
        EXPECT_EQ(ImageOf(deferred, 16, QIcon::Disabled), ImageOf(base, 16, QIcon::Disabled));
        // A copy of an icon not yet read reads the same icon.
        const QIcon copy = style.standardIcon(which, nullptr, &widget);
        // Copied before either object has been drawn, so the first read goes through the copy.
        const QIcon second = copy;
        EXPECT_EQ(ImageOf(second, 16), ImageOf(base, 16));
    }
}

TEST(DeferredIconStyleTest, AnIconOutlivesItsWidget)
{
    CDeferredIconStyle style;
    auto widget = std::make_unique<QWidget>();
    const QIcon deferred
        = style.standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton, nullptr, widget.get());
    // The widget goes before the icon is first drawn; a deferred read that still used the widget
    // would touch a deleted object.
    widget.reset();
    const QIcon base = style.baseStyle()->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton);
    EXPECT_EQ(ImageOf(deferred, 16), ImageOf(base, 16));
}

TEST(DeferredIconStyleTest, ItsBaseIsTheDefaultStyle)
{
    CDeferredIconStyle style;
    // The factory gives ownership to the caller, hence the unique_ptr. It returns null for an
    // unknown name, which the assertion catches before the pointer is used.
    std::unique_ptr<QStyle> plain(QStyleFactory::create(QApplication::style()->name()));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(style.baseStyle()->name(), plain->name());
    EXPECT_EQ(style.standardPalette(), plain->standardPalette());
}

} // namespace
} // namespace qor::test
