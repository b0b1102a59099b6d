// Displays made and driven by script lines on the world's shell, the user acting on the
// windows with QTest: the whole way from a command through the proxy, the request and its
// handler to the window, and from the window through the event back to the script.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPointer>
#include <QTest>
#include <QUrl>

#include <atomic>
#include <thread>

#include "runtime/display/ShellDisplay.h"
#include "tests/zelgraph/DisplayTestSupport.h"
#include "zelgraph/display/DisplayModalScope.h"
#include "zelgraph/display/SPGraphContainerWnd.h"
#include "zelgraph/display/SPToolBar.h"
#include "zelgraph/window/SPGraph.h"

namespace qor::test {
namespace {

class DisplayScriptTest : public testing::Test {
protected:
    CSPDisplayFrame* Display(const QString& name)
    {
        return world.Find<CSPDisplayFrame>(QStringLiteral("display_") + name);
    }
    QAction* MenuItem(CSPDisplayFrame* d, int commandId) const
    {
        for (QAction* action : d->findChildren<QAction*>())
            if (!action->isSeparator() && !action->menu() && action->data().toInt() == commandId)
                return action;
        return nullptr;
    }

    CDisplayWorld world;
};

TEST_F(DisplayScriptTest, ADisplayWithGraphsToolBarAndMenu)
{
    ASSERT_EQ(world.Run(L"NEW DISPLAY d Demo 2 1 2\n"
                        L"NEW GRAPH g1 1 d 0\n"
                        L"NEW GRAPH g2 1 d 1 0\n"
                        L"NEW GRAPH g3 1 d 1 1\n"),
        L"0");
    ASSERT_EQ(world.Run(L"d VISIBLE * 10 10 400 300"), L"0");
    ASSERT_EQ(world.Run(L"d Height 1 3 /A"), L"0");
    ASSERT_EQ(world.Run(L"d AddToolBar 1 Tools play * stop"), L"0");
    ASSERT_EQ(world.Run(L"d AddPopup File Open * >Recent A B < Close"), L"0");
    CSPDisplayFrame* d = Display(QStringLiteral("d"));
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Demo"));

    world.Run(L"w := $(SET d[!WINDOW])\nc := $(SET d[!NCOLS])");
    EXPECT_EQ(world.Variable(L"w"), L"10 10 400 300");
    // The attribute's text is "1 2 "; as a word the script sees it without the blank.
    EXPECT_EQ(world.Variable(L"c"), L"1 2");
    // VISIBLE shows the window disabled, as a window that takes no input.
    EXPECT_EQ(d->GetWindowState(), WINDOWSTATE_VISIBLE);

    // Cells of 1 and 3 parts: shares 8192 and 24576 of the container's height less the bar.
    auto* container = world.Find<CSPGraphContainerWnd>(QStringLiteral("container"));
    auto* g00 = world.Find<CSPGraph>(QStringLiteral("graph00"));
    auto* g10 = world.Find<CSPGraph>(QStringLiteral("graph10"));
    auto* g11 = world.Find<CSPGraph>(QStringLiteral("graph11"));
    ASSERT_TRUE(container && g00 && g10 && g11);
    EXPECT_EQ(container->GetProportions(), (std::vector<int> { 8192, 24576 }));
    const int shared = container->height() - 3;
    EXPECT_EQ(g00->height(), (8192 * shared + 16384) / 32768);
    EXPECT_EQ(g00->width(), container->width());
    const int pairShared = container->width() - 3;
    EXPECT_EQ(g10->width(), (16384 * pairShared + 16384) / 32768);
    EXPECT_EQ(g10->height(), g11->height());
    EXPECT_EQ(g10->width() + 3 + g11->width(), container->width());
    // Each new graph shows its plot pane without any command that changes its layout (the two
    // half-width graphs leave their panes no width between the scales and labels).
    for (CSPGraph* graph : { g00, g10, g11 }) {
        ASSERT_NE(graph->GetPlotArea(0), nullptr);
        EXPECT_TRUE(graph->GetPlotArea(0)->isVisible()) << graph->objectName().toStdString();
    }
    EXPECT_GT(g00->GetPlotArea(0)->width(), 0);
    // The snapshot knows the cells' heights too.
    EXPECT_EQ(d->GetSnapshot().cellHeights[0], g00->height());
    EXPECT_EQ(d->GetSnapshot().cellHeights[1], g10->height());

    // The tool bar: play, a separator, stop.
    auto* bar = world.Find<CSPToolBar>(QStringLiteral("toolbar_1"));
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->actions().size(), 3);
    EXPECT_EQ(bar->actions()[0]->objectName(), QStringLiteral("play"));
    EXPECT_TRUE(bar->actions()[1]->isSeparator());
    EXPECT_EQ(bar->actions()[2]->objectName(), QStringLiteral("stop"));
    bar->actions()[0]->trigger();
    EXPECT_EQ(world.WaitForEvent(L"DISPLAY d TB*"), L"DISPLAY d TBCOMMAND 4001 play");

    // The menu: Close is item 3 of popup 0.
    QAction* close = MenuItem(d, 4103);
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->text(), QStringLiteral("Close"));
    close->trigger();
    EXPECT_EQ(world.WaitForEvent(L"DISPLAY d POPUP*"), L"DISPLAY d POPUP 3");

    // Keys on the enabled window, one event each.
    ASSERT_EQ(world.Run(L"d ENABLED"), L"0");
    EXPECT_EQ(d->GetWindowState(), WINDOWSTATE_ENABLED);
    QTest::keyClick(d, Qt::Key_F1);
    QTest::keyClick(d, Qt::Key_A, Qt::ControlModifier);
    world.Settle();
    std::vector<std::wstring> keys;
    for (const std::wstring& event : world.Events())
        if (event.starts_with(L"DISPLAY d KEY"))
            keys.push_back(event);
    EXPECT_EQ(keys, (std::vector<std::wstring> { L"DISPLAY d KEY 112 F1", L"DISPLAY d KEY 65601 Ca" }));

    // A close asks the script; the window stays.
    d->close();
    EXPECT_EQ(world.WaitForEvent(L"DISPLAY d CLOSE*"), L"DISPLAY d CLOSE 0");
    EXPECT_TRUE(d->isVisible());

    // Hidden first, then placed.
    ASSERT_EQ(world.Run(L"d HIDDEN * 20 20 300 200"), L"0");
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(d->geometry(), QRect(20, 20, 300, 200));
    world.Run(L"w := $(SET d[!WINDOW])");
    EXPECT_EQ(world.Variable(L"w"), L"20 20 300 200");
}

TEST_F(DisplayScriptTest, DeleteEndsTheWindowOnALaterTurnAndQueuedRequestsAnswer0)
{
    ASSERT_EQ(world.Run(L"NEW DISPLAY d Demo 1\nNEW GRAPH g 1 d 0"), L"0");
    QPointer<CSPDisplayFrame> d = Display(QStringLiteral("d"));
    ASSERT_FALSE(d.isNull());
    const QPointer<CSPGraph> g = world.Find<CSPGraph>(QStringLiteral("graph00"));
    std::atomic<std::intptr_t> queued { -1 };
    // A modal loop of the display keeps the window past the DELETE and holds what comes to it
    // meanwhile.
    std::optional<CDisplayModalScope> modal(std::in_place, d.data());
    ASSERT_EQ(world.Run(L"DELETE d"), L"0");
    EXPECT_TRUE(CDisplayWorld::PumpUntil([&] { return d->IsClosing(); }));
    EXPECT_FALSE(d.isNull());
    // Another shell's request, queued to the window that is ending.
    std::thread other([display = static_cast<CSPDisplay*>(d.data()), &queued] {
        CShellDisplay proxy(display);
        queued = reinterpret_cast<std::intptr_t>(proxy.BeginLayoutEdit());
    });
    EXPECT_TRUE(CDisplayWorld::PumpUntil([&] { return d->GetHeldMessageCount() == 1; }));
    modal.reset();
    EXPECT_TRUE(CDisplayWorld::PumpUntil([&] { return queued != -1; }));
    other.join();
    EXPECT_TRUE(CDisplayWorld::PumpUntil([&] { return d.isNull() && g.isNull(); }));
    EXPECT_EQ(queued, 0);
    EXPECT_TRUE(world.Displays().Displays().empty());
}

TEST_F(DisplayScriptTest, DeleteWaitsForBackgroundDrawing)
{
    ASSERT_EQ(world.Run(L"NEW DISPLAY d Demo 1"), L"0");
    QPointer<CSPDisplayFrame> d = Display(QStringLiteral("d"));
    std::atomic<bool> release { false };
    std::atomic<bool> entered { false };
    std::thread worker([&, display = static_cast<CSPDisplay*>(d.data())] {
        CDisplayBusy busy(display);
        entered = true;
        while (!release)
            std::this_thread::yield();
    });
    while (!entered)
        std::this_thread::yield();
    ASSERT_EQ(world.Run(L"DELETE d"), L"0");
    for (int i = 0; i < 20; ++i) {
        CDisplayWorld::Pump();
        QTest::qWait(5);
    }
    EXPECT_FALSE(d.isNull());
    release = true;
    worker.join();
    EXPECT_TRUE(CDisplayWorld::PumpUntil([&] { return d.isNull(); }));
}

TEST_F(DisplayScriptTest, AModalDisplayDisablesItsOwnerUntilDeleted)
{
    ASSERT_EQ(world.Run(L"NEW DISPLAY d Demo 1\nd VISIBLE"), L"0");
    ASSERT_EQ(world.Run(L"NEW DISPLAY e Modal 1 /O=d /M"), L"0");
    CSPDisplayFrame* d = Display(QStringLiteral("d"));
    ASSERT_NE(d, nullptr);
    EXPECT_FALSE(d->isEnabled());
    ASSERT_EQ(world.Run(L"DELETE e"), L"0");
    EXPECT_TRUE(CDisplayWorld::PumpUntil([&] { return d->isEnabled(); }));
    EXPECT_TRUE(CDisplayWorld::PumpUntil([&] { return Display(QStringLiteral("e")) == nullptr; }));
}

TEST_F(DisplayScriptTest, TheOwnerOfAModalDisplayReadsEnabledAsSoonAsDeleteReturns)
{
    struct SCase {
        const wchar_t* show; // the modal display's show line, empty for a display never shown
        const wchar_t* modalMode;
    };
    const SCase cases[] = {
        { L"", L"HIDDEN" },
        { L"e ENABLED * 40 40 200 100", L"ENABLED" },
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(QString::fromWCharArray(c.show).toStdString());
        ASSERT_EQ(world.Run(L"NEW DISPLAY d Owner 1\nd ENABLED * 10 10 300 200"), L"0");
        ASSERT_EQ(world.Run(L"NEW DISPLAY e Modal 1 /O=d /M"), L"0");
        if (*c.show) {
            ASSERT_EQ(world.Run(c.show), L"0");
        }
        // Read on the shell's thread in one run: DELETE is all that may wait for the GUI thread.
        ASSERT_EQ(world.Run(L"up := $(SET d[!MODE])\nmodal := $(SET e[!MODE])\n"
                            L"DELETE e\nafter := $(SET d[!MODE])"),
            L"0");
        EXPECT_EQ(world.Variable(L"up"), L"VISIBLE");
        EXPECT_EQ(world.Variable(L"modal"), c.modalMode);
        EXPECT_EQ(world.Variable(L"after"), L"ENABLED");
        CSPDisplayFrame* d = Display(QStringLiteral("d"));
        ASSERT_NE(d, nullptr);
        EXPECT_TRUE(d->isEnabled());
        ASSERT_EQ(world.Run(L"DELETE d"), L"0");
        EXPECT_TRUE(CDisplayWorld::PumpUntil([&] {
            return Display(QStringLiteral("d")) == nullptr && Display(QStringLiteral("e")) == nullptr;
        }));
    }
}

void DropOn(QWidget* target, QMimeData& data)
{
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &drop);
}

TEST_F(DisplayScriptTest, ADisplayMadeWithOptionRTakesDroppedFiles)
{
    CScratchFolder folder;
    const std::wstring file = folder.File("dropped one.txt");
    ASSERT_EQ(world.Run(L"NEW DISPLAY f Drop 1 /R\nNEW DISPLAY p Plain 1"), L"0");
    QMimeData data;
    data.setUrls({ QUrl::fromLocalFile(QString::fromStdWString(file)) });
    DropOn(Display(QStringLiteral("f")), data);
    const std::optional<std::wstring> event = world.WaitForEvent(L"DISPLAY f DROPFILE *");
    ASSERT_TRUE(event.has_value());
    const std::wstring table = event->substr(std::wstring(L"DISPLAY f DROPFILE ").size());
    world.OnShell([&](CShell& shell) {
        SIdNode* node = shell.FindItemNode(table, ITEM_TABLE);
        ASSERT_NE(node, nullptr);
        auto* t = static_cast<CShellTable*>(node->data);
        std::wstring text;
        EXPECT_EQ(t->GetNumEntries(), 1);
        EXPECT_TRUE(t->GetText(0, 0, text));
        EXPECT_EQ(text, file);
    });

    EXPECT_FALSE(Display(QStringLiteral("p"))->acceptDrops());
    DropOn(Display(QStringLiteral("p")), data);
    world.Settle();
    EXPECT_TRUE(world.Events().empty());
}

TEST_F(DisplayScriptTest, TheTitleKeywordSetsTheWindowTextAtOnce)
{
    ASSERT_EQ(world.Run(L"NEW DISPLAY d Demo 1"), L"0");
    ASSERT_EQ(world.Run(L"d Title * * * 'New title'"), L"0");
    EXPECT_EQ(Display(QStringLiteral("d"))->windowTitle(), QStringLiteral("New title"));
}

} // namespace
} // namespace qor::test
