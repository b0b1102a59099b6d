// The graph print dialog's exchange and the rectangles of its page preview.
#include <QLineEdit>
#include <QRadioButton>
#include <gtest/gtest.h>

#include "zelgraph/window/PrintPreviewButton.h"
#include "zelgraph/window/SPGraphPrintDlg.h"

namespace qor {
namespace {

TEST(PrintDialogTest, CustomWidthCouplesTheHeightOnLandscapeA4)
{
    SPrintSetup setup;
    setup.printerName = L"/tmp/out.pdf"; // A4
    setup.orientation = 1;
    CSPGraphPrintDlg dialog(setup);
    EXPECT_NEAR(dialog.GetPageWidth(), 29.7, 1e-4);
    EXPECT_NEAR(dialog.GetPageHeight(), 21.0, 1e-4);
    dialog.findChild<QRadioButton*>("size3")->click();
    auto* width = dialog.findChild<QLineEdit*>("width");
    auto* height = dialog.findChild<QLineEdit*>("height");
    EXPECT_TRUE(width->isEnabled());
    EXPECT_FALSE(height->isEnabled());
    EXPECT_FALSE(dialog.findChild<QLineEdit*>("right")->isEnabled());
    width->setText("40");
    EXPECT_EQ(height->text(), "28.28");
    EXPECT_EQ(width->text(), "40") << "the edit being typed in is left alone";
    // Turned to portrait, the height would pass 50 cm: it is 50 and the width reduced.
    dialog.findChild<QRadioButton*>("portrait")->click();
    EXPECT_EQ(height->text(), "50.00");
    EXPECT_EQ(width->text(), "35.35");
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.GetSetup().sizeMode, PRINT_CUSTOM_WIDTH);
    EXPECT_EQ(dialog.GetSetup().orientation, 0);
    EXPECT_NEAR(dialog.GetSetup().extensions[0], 35.35, 0.01);
    EXPECT_NEAR(dialog.GetSetup().extensions[1], 50.0, 0.01);
}

TEST(PrintDialogTest, OutOfRangeMarginKeepsTheDialogOpen)
{
    CSPGraphPrintDlg dialog(SPrintSetup {});
    dialog.findChild<QLineEdit*>("left")->setText("12");
    // Validation refuses the value: the warning box would show; the exchange reports it.
    EXPECT_FALSE(dialog.DoDataExchange());
}

TEST(PrintDialogTest, PreviewRectangles)
{
    struct Case {
        int mode;
        float margins;
        float pictureWidth, pictureHeight;
        RECT page, picture;
    } cases[] = {
        // A portrait page in a square button: full height, centred across.
        { 0, 1, 20, 15, { 15, 1, 83, 97 }, { 18, 8, 80, 94 } },
        // The upper left quarter below the header band, without margins.
        { 2, 0, 20, 15, { 15, 1, 83, 97 }, { 15, 4, 49, 51 } },
        // A picture wider than the page reaches past its right edge (drawn clipped).
        { 4, 1, 30, 10, { 15, 1, 83, 97 }, { 18, 8, 115, 40 } },
    };
    for (const Case& c : cases) {
        PreviewLayout layout;
        layout.sizeMode = c.mode;
        layout.pageWidth = 21;
        layout.pageHeight = 29.5f;
        layout.margins = { c.margins, c.margins, c.margins, c.margins };
        layout.pictureWidth = c.pictureWidth;
        layout.pictureHeight = c.pictureHeight;
        const PreviewRects r = ComputePreview(layout, 100, 100);
        EXPECT_EQ(r.page.left, c.page.left) << c.mode;
        EXPECT_EQ(r.page.top, c.page.top) << c.mode;
        EXPECT_EQ(r.page.right, c.page.right) << c.mode;
        EXPECT_EQ(r.page.bottom, c.page.bottom) << c.mode;
        EXPECT_EQ(r.picture.left, c.picture.left) << c.mode;
        EXPECT_EQ(r.picture.top, c.picture.top) << c.mode;
        EXPECT_EQ(r.picture.right, c.picture.right) << c.mode;
        EXPECT_EQ(r.picture.bottom, c.picture.bottom) << c.mode;
    }
}

} // namespace
} // namespace qor
