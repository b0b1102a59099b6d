// The GRAPH keyword Print run by script lines on the world's shell: printing to a PDF named as
// the printer, the print dialog first (and its cancel), image files whose options stay in the
// print setup, and the clipboard.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QMimeData>
#include <QTimer>

#include <mutex>

#include "app/QtPrintDialog.h"
#include "base/drawing/PrintSetup.h"
#include "runtime/display/PrintDialogService.h"
#include "tests/support/ScratchFolder.h"
#include "tests/zelgraph/DisplayTestSupport.h"
#include "zelgraph/window/SPGraph.h"
#include "zelgraph/window/SPGraphPrintDlg.h"

namespace qor::test {
namespace {

// A print dialog that answers as told and remembers the window it was shown for.
class CDialogDouble final : public CPrintDialogService {
public:
    // Leaves the print setup as it is, so an accepted dialog prints to the g.pdf that SetUp put
    // there.
    bool ShowPrintDialog(SPrintSetup&, const SReferenceRect&, CItemObject* shownFor) override
    {
        ++shown;
        target = shownFor;
        return ok;
    }
    bool ok = true;
    int shown = 0;
    CItemObject* target = nullptr;
};

// Runs script lines against a display with one graph and checks what printing leaves behind:
// answers, events, files, clipboard and print setup. SetUp points the shared setup at a scratch
// PDF and replaces the dialog service by the double; TearDown puts both back, since they outlast a
// single test.
class GraphPrintCommandTest : public testing::Test {
protected:
    void SetUp() override
    {
        saved = CopyPrintSetup();
        {
            std::lock_guard lock(GetPrintSetupLock());
            GetPrintSetup()->printerName = Path("g.pdf");
        }
        // Install hands back the service it replaces, which TearDown needs.
        previousDialog = CPrintDialogService::Install(&dialog);
        ASSERT_EQ(world.Run(L"NEW DISPLAY d Graphs 1\nNEW GRAPH g 1 d 0\nd ENABLED * 10 10 400 300"), L"0");
        graph = world.Find<CSPGraph>(QStringLiteral("graph00"));
        ASSERT_NE(graph, nullptr);
    }
    void TearDown() override
    {
        // The double is a member of the fixture, so it must be uninstalled before the fixture is
        // destroyed.
        CPrintDialogService::Install(previousDialog);
        std::lock_guard lock(GetPrintSetupLock());
        *GetPrintSetup() = saved;
    }
    std::wstring Path(const char* name) const { return std::filesystem::path(folder.Name(name)).wstring(); }
    int Run(const std::wstring& line) { return std::stoi(world.Run(line)); }

    CScratchFolder folder { "graphprint" };
    SPrintSetup saved;
    CDialogDouble dialog;
    CPrintDialogService* previousDialog = nullptr;
    CDisplayWorld world;
    CSPGraph* graph = nullptr;
};

TEST_F(GraphPrintCommandTest, PrinterAndTheDialogPrintToTheNamedPdf)
{
    // The answer 0 comes before the printing has ended; the STOP event marks the end, so the file
    // is read after it.
    ASSERT_EQ(Run(L"g Print PRINTER /P"), 0);
    EXPECT_EQ(world.WaitForEvent(L"GRAPH g STOP*"), L"GRAPH g STOP 0");
    std::string pdf = ReadFile(folder.Name("g.pdf"));
    ASSERT_GT(pdf.size(), 100u);
    EXPECT_EQ(pdf.substr(0, 5), "%PDF-");
    EXPECT_EQ(CopyPrintSetup().options[2], 1);
    // Removed so that the second print can't pass on the file of the first.
    std::filesystem::remove(folder.Name("g.pdf"));

    // Without words the dialog comes first, shown for this graph.
    ASSERT_EQ(Run(L"g Print"), 0);
    EXPECT_EQ(dialog.shown, 1);
    EXPECT_EQ(dialog.target, static_cast<CItemObject*>(graph));
    EXPECT_EQ(world.WaitForEvent(L"GRAPH g STOP*"), L"GRAPH g STOP 0");
    pdf = ReadFile(folder.Name("g.pdf"));
    EXPECT_EQ(pdf.substr(0, 5), "%PDF-");

    // Cancelled, nothing is printed.
    std::filesystem::remove(folder.Name("g.pdf"));
    dialog.ok = false;
    EXPECT_EQ(Run(L"g Print"), 376);
    // Printing ends after the command's answer, so the absence of the file is checked after
    // settling.
    world.Settle();
    EXPECT_FALSE(std::filesystem::exists(folder.Name("g.pdf")));
}

TEST_F(GraphPrintCommandTest, TheDialogIsModalWithinTheGraphsDisplay)
{
    CQtPrintDialog real(false);
    // Takes the place of the double from SetUp. It is a local object, so the double goes back in
    // before the test ends.
    CPrintDialogService::Install(&real);
    CSPDisplayFrame* frame = world.Find<CSPDisplayFrame>(QStringLiteral("display_d"));
    ASSERT_NE(frame, nullptr);
    int depth = -1;
    QWidget* parent = nullptr;
    bool seen = false;
    // The dialog runs on the GUI thread while the shell waits; cancel it there.
    std::function<void()> cancel = [&] {
        // The dialog may not be up yet when the timer fires; then the function queues itself again
        // after 10 ms.
        auto* shown = dynamic_cast<CSPGraphPrintDlg*>(QApplication::activeModalWidget());
        if (!shown) {
            QTimer::singleShot(10, cancel);
            return;
        }
        seen = true;
        // Read while the dialog is open, because the depth is back at 0 once the command has
        // answered.
        depth = frame->GetModalDepth();
        parent = shown->parentWidget();
        shown->reject();
    };
    // Queued before the command, since Run doesn't return until the dialog is closed.
    QTimer::singleShot(0, cancel);
    EXPECT_EQ(Run(L"g Print"), 376);
    EXPECT_TRUE(seen);
    EXPECT_EQ(depth, 1);
    EXPECT_EQ(parent, frame);
    EXPECT_EQ(frame->GetModalDepth(), 0);
    CPrintDialogService::Install(&dialog);
}

TEST_F(GraphPrintCommandTest, ImageFilesKeepTheirOptionAndTheClipboardGetsBothFormats)
{
    ASSERT_EQ(Run(L"g Print '" + Path("g.png") + L"' /G"), 0);
    // Naming the format makes loading fail if the file holds something other than a PNG.
    QImage png(QString::fromStdWString(Path("g.png")), "PNG");
    ASSERT_FALSE(png.isNull());
    EXPECT_EQ(png.size(), graph->size());
    // The image option stays in force.
    ASSERT_EQ(Run(L"g Print '" + Path("h.png") + L"'"), 0);
    EXPECT_FALSE(QImage(QString::fromStdWString(Path("h.png")), "PNG").isNull());
    // The second command had no /G, so the 2 is what the first one left in the setup.
    EXPECT_EQ(CopyPrintSetup().options[3], 2);

    ASSERT_EQ(Run(L"g Print '" + Path("m.emf") + L"' /E"), 0);
    const std::string emf = ReadFile(folder.Name("m.emf"));
    // The signature is read from bytes 40 to 43, so the file must be longer than 44 bytes for the
    // checks that follow.
    ASSERT_GT(emf.size(), 44u);
    // An enhanced metafile opens with a header record of type 1, stored as four bytes with the
    // lowest first: 1, 0, 0, 0.
    EXPECT_EQ(static_cast<unsigned char>(emf[0]), 1);
    EXPECT_EQ(emf.substr(1, 3), std::string(3, '\0'));
    EXPECT_EQ(emf.substr(40, 4), " EMF");

    // Emptied first, so that formats left by something else can't satisfy the checks.
    QApplication::clipboard()->clear();
    ASSERT_EQ(Run(L"g Print clip"), 0);
    const QMimeData* data = QApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(data->hasFormat(QStringLiteral("image/x-emf")));
    EXPECT_TRUE(data->hasFormat(QStringLiteral("image/png")));
}

} // namespace
} // namespace qor::test
