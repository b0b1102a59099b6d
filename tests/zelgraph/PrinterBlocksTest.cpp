// Printer names and mode records, the paper codes of Qt's page sizes, and block copies.
#include <gtest/gtest.h>

#include "zelgraph/draw/PrintSetup.h"
#include "zelgraph/draw/PrinterBlocks.h"

namespace qor {
namespace {

// Compares paper codes, printer records and block copies with known values. Page sizes go from
// Qt's enumeration through PaperCodeOfPageSize to GetPaperSizeCm, so a wrong mapping and a wrong
// table entry both show up as a size mismatch. The printer tests first get a names record and a
// mode record as a pair, then pass both to SetPrinterOrientation, which changes the mode record in
// place. Failing calls must leave the caller's pointers null.
TEST(PrinterBlocksTest, PaperCodesOfQtPageSizesHaveTheSizesOfThePaperTable)
{
    // Qt's own page dimensions check the paper table and the mapping together.
    int mapped = 0;
    for (int id = 0; id <= QPageSize::LastPageSize; ++id) {
        const auto pageId = static_cast<QPageSize::PageSizeId>(id);
        const int code = PaperCodeOfPageSize(pageId);
        // DMPAPER_USER stands for a page size without a code of its own, so it is skipped and
        // `mapped` counts real codes only.
        if (code == DMPAPER_USER)
            continue;
        ++mapped;
        const QSizeF mm = QPageSize(pageId).size(QPageSize::Millimeter);
        const QSizeF cm = GetPaperSizeCm(code);
        // Qt gives millimetres and the table centimetres, hence the division by 10. The tolerance
        // of 0.15 cm lets the two differ by 1.5 mm through rounding.
        EXPECT_NEAR(cm.width(), mm.width() / 10, 0.15) << code;
        EXPECT_NEAR(cm.height(), mm.height() / 10, 0.15) << code;
    }
    EXPECT_EQ(mapped, 37); // every code of the table but the second names of a size
    EXPECT_EQ(PaperCodeOfPageSize(QPageSize::A4), DMPAPER_A4);
    EXPECT_EQ(PaperCodeOfPageSize(QPageSize::Custom), DMPAPER_USER);
    EXPECT_EQ(PaperCodeOfPageSize(QPageSize::A0), DMPAPER_USER);
    EXPECT_EQ(PaperCodeOfPageSize(QPageSize::Folio), DMPAPER_USER);
}

TEST(PrinterBlocksTest, ThePdfFilePrinterPrintsOnA4)
{
    std::unique_ptr<SPrinterNames> names;
    std::unique_ptr<SPrinterMode> mode;
    ASSERT_TRUE(GetPrinterSetupBlocks(L"/tmp/out/Graph.PDF", &names, &mode));
    EXPECT_EQ(names->device, L"/tmp/out/Graph.PDF");
    EXPECT_EQ(names->output, L"/tmp/out/Graph.PDF");
    EXPECT_EQ(mode->deviceName, names->device);
    EXPECT_EQ(mode->paperSize, DMPAPER_A4);
    EXPECT_EQ(mode->orientation, DMORIENT_PORTRAIT);
    EXPECT_EQ(GetPaperSizeCm(*mode), QSizeF(21, 29.7));

    EXPECT_TRUE(SetPrinterOrientation(*mode, *names, DMORIENT_LANDSCAPE));
    // Equality, not a bit test: after the call orientation must be the only field marked.
    EXPECT_EQ(mode->fields, DM_ORIENTATION);
    EXPECT_EQ(mode->orientation, DMORIENT_LANDSCAPE);
    // Portrait is 1 and landscape 2, so 3 is refused.
    EXPECT_FALSE(SetPrinterOrientation(*mode, *names, 3));
}

TEST(PrinterBlocksTest, MissingRecordsAndUnknownPrintersGiveNothing)
{
    std::unique_ptr<SPrinterNames> names;
    std::unique_ptr<SPrinterMode> mode;
    EXPECT_FALSE(GetPrinterSetupBlocks(L"a.pdf", nullptr, &mode));
    EXPECT_FALSE(GetPrinterSetupBlocks(L"a.pdf", &names, nullptr));
    EXPECT_FALSE(GetPrinterSetupBlocks(L"no printer of this name \u00e4", &names, &mode));
    // Checked after all three failures, so a call that filled just one of the two records before
    // failing would be noticed.
    EXPECT_EQ(names, nullptr);
    EXPECT_EQ(mode, nullptr);
    SPrinterNames unknown;
    unknown.device = L"no printer of this name \u00e4";
    SPrinterMode m;
    EXPECT_FALSE(SetPrinterOrientation(m, unknown, DMORIENT_LANDSCAPE));
}

TEST(PrinterBlocksTest, UserPaperTakesItsOwnSize)
{
    SPrinterMode mode;
    mode.paperSize = DMPAPER_USER;
    // The lengths are in tenths of a millimetre: 1480 / 100 gives 14.8 cm.
    mode.paperWidth = 1480;
    mode.paperLength = 2100;
    EXPECT_EQ(GetPaperSizeCm(mode), QSizeF(14.8, 21));
}

TEST(PrinterBlocksTest, BlockCopiesAreNewBlocksWithTheSameContents)
{
    // The type has to be spelled out here, because nullptr gives the template nothing to deduce it
    // from.
    EXPECT_EQ(CopyGlobalBlock<SPrinterNames>(nullptr), nullptr);
    SPrinterNames names { L"driver", L"device", L"port", true };
    const std::unique_ptr<SPrinterNames> copy = CopyGlobalBlock(&names);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy.get(), &names);
    EXPECT_EQ(copy->device, L"device");
    EXPECT_EQ(copy->output, L"port");
    EXPECT_TRUE(copy->isDefault);
}

} // namespace
} // namespace qor
