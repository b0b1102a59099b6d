/*
 * Drives the shell's display proxy against a double that records each request handled for its
 * window on another thread. An operation of the proxy becomes zero or more requests, each a
 * message with numbered slots, and the proxy waits for the handler's result. Reads of state such
 * as the placement come from a snapshot and send nothing. Edit copies are fetched once per proxy
 * and ended when the proxy goes out of scope, which is why several tests close an inner scope
 * before they look at the records.
 */
#include "runtime/display/ShellDisplay.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <thread>
#include <vector>

#include "tests/runtime/DisplayDouble.h"

namespace qor::test {
namespace {

using namespace std::chrono_literals;

std::vector<tARGV_EX> Words(std::initializer_list<const wchar_t*> texts)
{
    std::vector<tARGV_EX> words;
    for (const wchar_t* text : texts)
        words.push_back({ kPlainWord, text });
    return words;
}

// Makes one option per letter, with an empty text: dc gives the two options d and c.
std::vector<tARGV_EX> Options(const wchar_t* letters)
{
    std::vector<tARGV_EX> options;
    for (const wchar_t* letter = letters; *letter; ++letter)
        options.push_back({ *letter, L"" });
    return options;
}

// One operation of the proxy and the requests it must send: message and leading slots.
struct SSent {
    // The messages are written as numbers in the table, so a renumbered constant fails here too.
    unsigned message;
    // Just the leading slots are listed and compared; an empty list checks the message alone.
    std::vector<std::int64_t> slots;
};

struct SProxyRow {
    const char* name;
    std::function<void(CShellDisplay&, CGraphWindow&)> call;
    std::vector<SSent> sent;
};

TEST(ShellDisplayTest, EachOperationSendsItsRequestWithItsSlots)
{
    const auto at
        = [](CGraphWindow& g) { return static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(&g)); };
    // Used for its address only; it is not one of the display's graphs.
    CGraphWindow graph;
    const std::int64_t g = at(graph);
    // The display's normal position is 0 0 640 480.
    const SProxyRow rows[] = {
        { "DeleteGraph", [](CShellDisplay& p, CGraphWindow& gr) { p.DeleteGraph(&gr); },
            { { 0x108D, { g } } } },
        { "SetPlacement",
            [](CShellDisplay& p, CGraphWindow&) {
                p.SetPlacement(Words({ L"10", L"20", L"400", L"300" }));
            },
            { { 0x1092, { 10, 20, 400, 300 } } } },
        { "SetPlacement keeps a width below 20 and words that do not evaluate",
            [](CShellDisplay& p, CGraphWindow&) {
                // x evaluates to 5, * does not evaluate and leaves y at 0, and since 10 and 19 are
                // below 20 the normal size 640 x 480 is kept.
                p.SetPlacement(Words({ L"5", L"*", L"10", L"19" }));
            },
            { { 0x1092, { 5, 0, 640, 480 } } } },
        { "SetPlacement with x only",
            [](CShellDisplay& p, CGraphWindow&) { p.SetPlacement(Words({ L"2+3" })); },
            { { 0x1092, { 5, 0, 640, 480 } } } },
        { "SetPlacement without words", [](CShellDisplay& p, CGraphWindow&) { p.SetPlacement({}); }, {} },
        { "AccessPlacement set",
            [](CShellDisplay& p, CGraphWindow&) {
                // True sends the placement; false, used further down, reads it from the snapshot
                // instead.
                SDisplayPlacement placement { 1, 2, 3, 4 };
                p.AccessPlacement(placement, true);
            },
            { { 0x1092, { 1, 2, 3, 4 } } } },
        { "Center", [](CShellDisplay& p, CGraphWindow&) { p.Center(); }, { { 0x1095, {} } } },
        { "Show NOWINDOW", [](CShellDisplay& p, CGraphWindow&) { p.Show(0, -1); },
            { { 0x1093, { 0, 0, -1 } } } },
        { "Show HIDDEN", [](CShellDisplay& p, CGraphWindow&) { p.Show(1, -1); },
            { { 0x1093, { 0, 1, -1 } } } },
        { "Show VISIBLE", [](CShellDisplay& p, CGraphWindow&) { p.Show(2, 1); },
            { { 0x1093, { 5, 0, 1 } } } },
        { "Show ENABLED", [](CShellDisplay& p, CGraphWindow&) { p.Show(3, -1); },
            { { 0x1093, { 5, 1, -1 } } } },
        { "Show of another state", [](CShellDisplay& p, CGraphWindow&) { p.Show(4, 1); }, {} },
        { "SetShowState",
            [](CShellDisplay& p, CGraphWindow&) {
                // States 0 to 3 are sent as 6, 9, 3 and 5 in this order. The states 4 and -1 send
                // nothing, so six calls give four requests.
                for (int state : { 0, 1, 2, 3, 4, -1 })
                    p.SetShowState(state);
            },
            { { 0x1094, { 6 } }, { 0x1094, { 9 } }, { 0x1094, { 3 } }, { 0x1094, { 5 } } } },
        { "ActivateGraph", [](CShellDisplay& p, CGraphWindow& gr) { EXPECT_EQ(p.ActivateGraph(&gr), &gr); },
            { { 0x109A, { g } }, { 0x1099, {} } } },
        { "ActivateGraph without a graph asks only",
            [](CShellDisplay& p, CGraphWindow&) { EXPECT_EQ(p.ActivateGraph(nullptr), nullptr); },
            { { 0x1099, {} } } },
        { "DeleteToolBar", [](CShellDisplay& p, CGraphWindow&) { p.DeleteToolBar(7); },
            { { 0x109C, { 7 } } } },
        { "ShowToolBar",
            [](CShellDisplay& p, CGraphWindow&) {
                p.ShowToolBar(2, true);
                p.ShowToolBar(3, false);
            },
            { { 0x109E, { 2 } }, { 0x109D, { 3 } } } },
        { "SetToolBarButton", [](CShellDisplay& p, CGraphWindow&) { p.SetToolBarButton(4003, 0, -1, 1); },
            { { 0x109F, { 4003, 0, -1, 1 } } } },
        { "DeletePopups", [](CShellDisplay& p, CGraphWindow&) { p.DeletePopups(); }, { { 0x10A1, {} } } },
        { "SetPopupItems enable, skipping words that are no numbers",
            [](CShellDisplay& p, CGraphWindow&) {
                // One request goes out for each word that evaluates: 3, and 100+3 as 103, while x
                // is skipped. The second slot carries enable and the third check, as 1 or 0, with
                // -1 where no option spoke of it.
                p.SetPopupItems(Words({ L"3", L"x", L"100+3" }), Options(L"E"));
            },
            { { 0x10A2, { 3, 1, -1 } }, { 0x10A2, { 103, 1, -1 } } } },
        { "SetPopupItems disable and check",
            [](CShellDisplay& p, CGraphWindow&) { p.SetPopupItems(Words({ L"250" }), Options(L"dc")); },
            { { 0x10A2, { 250, 0, 1 } } } },
        { "SetPopupItems uncheck",
            [](CShellDisplay& p, CGraphWindow&) { p.SetPopupItems(Words({ L"1" }), Options(L"U")); },
            { { 0x10A2, { 1, -1, 0 } } } },
        { "SetPopupItems without a state option",
            [](CShellDisplay& p, CGraphWindow&) { p.SetPopupItems(Words({ L"1" }), Options(L"P")); }, {} },
        { "SetDialogState (force, state)",
            [](CShellDisplay& p, CGraphWindow&) { EXPECT_EQ(p.SetDialogState(1, 3), 42); },
            { { 0x10A3, { 1, 3 } } } },
    };
    // Each row gets a new display, so its records hold this row's requests alone.
    for (const SProxyRow& row : rows) {
        CDisplayDouble display;
        display.dialogStateResult = 42;
        {
            // The proxy ends before the records are read, so anything its destructor sends would
            // be counted too.
            CShellDisplay proxy(&display);
            row.call(proxy, graph);
        }
        const std::vector<SRequestRecord> records = display.Records();
        ASSERT_EQ(records.size(), row.sent.size()) << row.name;
        for (std::size_t i = 0; i < records.size(); ++i) {
            EXPECT_EQ(records[i].message, row.sent[i].message) << row.name << " #" << i;
            for (std::size_t n = 0; n < row.sent[i].slots.size(); ++n)
                EXPECT_EQ(records[i].slots[n], row.sent[i].slots[n])
                    << row.name << " #" << i << " argument " << n + 1;
            // The handler must run on the display's own thread, not on the caller's.
            EXPECT_NE(records[i].thread, std::this_thread::get_id()) << row.name;
        }
    }
}

TEST(ShellDisplayTest, DataOfToolBarsAndPopupsReachesTheHandler)
{
    CDisplayDouble display;
    {
        CShellDisplay proxy(&display);
        // The 0 in the middle is passed on like the other ids, and the count 3 comes from the
        // array.
        const int ids[] = { 4001, 0, 4003 };
        proxy.AddToolBar(1, L"Tools", ids);
        // The item list goes over flat and unchanged: *, > and < reach the handler as they stand,
        // which leaves the nesting to it.
        proxy.AddPopup(L"File", Words({ L"Open", L"*", L">Recent", L"A", L"B", L"<", L"Close" }));
    }
    const std::vector<SRequestRecord> records = display.Records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].message, UWM_DISPLAY_ADD_TOOLBAR);
    EXPECT_EQ(records[0].toolBarId, 1);
    EXPECT_EQ(records[0].title, L"Tools");
    EXPECT_EQ(records[0].toolBarCount, 3);
    EXPECT_EQ(records[0].commands, (std::vector<int> { 4001, 0, 4003 }));
    EXPECT_EQ(records[1].message, UWM_DISPLAY_ADD_POPUP);
    EXPECT_TRUE(records[1].hasTitle);
    EXPECT_EQ(records[1].title, L"File");
    EXPECT_EQ(records[1].items,
        (std::vector<std::wstring> { L"Open", L"*", L">Recent", L"A", L"B", L"<", L"Close" }));
}

// The result is written by the handler only after a while: a proxy that did not wait would
// see 0.
TEST(ShellDisplayTest, TheProxyWaitsForTheHandlersResult)
{
    CDisplayDouble display(2);
    display.delay = 50ms;
    CGraphWindow* graph = nullptr;
    {
        CShellDisplay proxy(&display);
        // The 2 gives Y0 and Y1 beside X, the next 1 is the create option, and the last three, 1,
        // 0 and 5, are the slots of the request. The first of these picks cell 1.
        graph = proxy.CreateGraph(2, 1, 1, 0, 5);
    }
    ASSERT_NE(graph, nullptr);
    ASSERT_EQ(display.Graphs().size(), 1u);
    EXPECT_EQ(graph, display.Graphs()[0].get());
    EXPECT_EQ(display.Layout().m_cells[1].m_pGraph, graph);
    const std::vector<SRequestRecord> records = display.Records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].message, UWM_DISPLAY_CREATE_GRAPH);
    EXPECT_EQ(records[0].Arg(1), 1);
    EXPECT_EQ(records[0].Arg(2), 0);
    EXPECT_EQ(records[0].Arg(3), 5);
    // The new graph gets its inputs X, Y0, Y1 and the create option.
    const std::vector<SRequestRecord> setup = display.Graphs()[0]->Records();
    ASSERT_EQ(setup.size(), 2u);
    EXPECT_EQ(setup[0].message, UWM_GRAPH_ADD_INPUTS);
    EXPECT_EQ(setup[0].Arg(1), 3);
    EXPECT_EQ(setup[0].names, (std::vector<std::wstring> { L"X", L"Y0", L"Y1" }));
    EXPECT_EQ(setup[1].message, UWM_GRAPH_SET_CREATE_OPTION);
    EXPECT_EQ(setup[1].Arg(1), 1);
}

TEST(ShellDisplayTest, AGraphThatWasNotMadeGetsNoSetUp)
{
    CDisplayDouble display(1);
    CShellDisplay proxy(&display);
    // Cell 3 does not exist in a display made with 1, so no graph comes back and the proxy has
    // nothing to send the set-up to.
    EXPECT_EQ(proxy.CreateGraph(1, 0, 3, 0, 0), nullptr);
    EXPECT_TRUE(display.Graphs().empty());
}

// A window that is gone refuses the post: every operation answers as for a handler that gave
// 0, at once and without a handler running.
TEST(ShellDisplayTest, AGoneWindowAnswersZeroWithoutWaiting)
{
    CDisplayDouble display(1);
    display.gone = true;
    // A minute's delay would make any wait for a handler plain to see.
    display.delay = std::chrono::milliseconds(60000);
    CShellDisplay proxy(&display);
    // Attached says that the proxy was given a window, not that the window still takes requests.
    EXPECT_TRUE(proxy.IsAttached());
    EXPECT_EQ(proxy.Send(SDisplayCenter {}), 0);
    EXPECT_EQ(proxy.CreateGraph(1, 0, 0, 0, 0), nullptr);
    EXPECT_EQ(proxy.BeginLayoutEdit(), nullptr);
    EXPECT_EQ(proxy.BeginSettingsEdit(), nullptr);
    EXPECT_EQ(proxy.ActivateGraph(nullptr), nullptr);
    EXPECT_EQ(proxy.SetDialogState(1, 1), 0);
    EXPECT_FALSE(proxy.SetWindowTitle(L"x"));
    proxy.Show(2, 1);
    EXPECT_TRUE(display.Records().empty());
}

TEST(ShellDisplayTest, ADetachedProxySendsNothing)
{
    // Without a display no call may reach for one: pointers come back null, results 0.
    CShellDisplay proxy(nullptr);
    EXPECT_FALSE(proxy.IsAttached());
    EXPECT_EQ(proxy.CreateGraph(1, 0, 0, 0, 0), nullptr);
    EXPECT_EQ(proxy.BeginLayoutEdit(), nullptr);
    EXPECT_EQ(proxy.ChangeLayout(), nullptr);
    EXPECT_EQ(proxy.BeginSettingsEdit(), nullptr);
    EXPECT_EQ(proxy.EndEdits(true), 0);
    EXPECT_EQ(proxy.ActivateGraph(nullptr), nullptr);
    EXPECT_EQ(proxy.SetDialogState(1, 1), 0);
    EXPECT_FALSE(proxy.SetWindowTitle(L"x"));
    SDisplayPlacement placement { 1, 2, 3, 4 };
    // The caller's placement stays as it was when there is nothing to read, so it must hold usable
    // values before the call.
    proxy.AccessPlacement(placement, false);
    EXPECT_EQ(placement, (SDisplayPlacement { 1, 2, 3, 4 }));
    EXPECT_EQ(proxy.GetSnapshot().windowState, WINDOWSTATE_NOWINDOW);
}

TEST(ShellDisplayTest, EditCopiesAreFetchedOnceAndCommittedOnlyWhenAsked)
{
    CDisplayDouble display(2);
    {
        CShellDisplay proxy(&display);
        SDisplayLayout* layout = proxy.BeginLayoutEdit();
        ASSERT_NE(layout, nullptr);
        // The second call returns the copy already fetched and sends no request, as the message
        // list below shows.
        EXPECT_EQ(proxy.BeginLayoutEdit(), layout);
        layout->m_bTopMost = 1;
    }
    // Ended without commit: the change waits in the display's copy.
    EXPECT_EQ(
        display.Messages(), (std::vector<unsigned> { UWM_DISPLAY_BEGIN_LAYOUT, UWM_DISPLAY_END_LAYOUT }));
    EXPECT_EQ(display.Records()[1].Arg(1), 0);
    // The change is in the edit copy alone: the live layout keeps 0 while the copy has 1.
    EXPECT_EQ(display.Layout().m_bTopMost, 0);
    EXPECT_TRUE(display.HasLayoutEdit());
    display.ClearRecords();
    {
        CShellDisplay proxy(&display);
        SDisplaySettings* settings = proxy.BeginSettingsEdit();
        ASSERT_NE(settings, nullptr);
        settings->m_bLegend = 1;
        // ChangeLayout fetches the copy like BeginLayoutEdit but also asks for the commit when the
        // proxy ends. The commit takes in the settings edit as well, though that was just begun:
        // both end requests carry 1.
        SDisplayLayout* layout = proxy.ChangeLayout();
        ASSERT_NE(layout, nullptr);
        // The edit left over from the first proxy is taken up again, so its 1 is there.
        EXPECT_EQ(layout->m_bTopMost, 1);
    }
    // The commit ends the layout edit first, then the settings edit.
    EXPECT_EQ(display.Messages(),
        (std::vector<unsigned> { UWM_DISPLAY_BEGIN_SETTINGS, UWM_DISPLAY_BEGIN_LAYOUT, UWM_DISPLAY_END_LAYOUT,
            UWM_DISPLAY_END_SETTINGS }));
    EXPECT_EQ(display.Records()[2].Arg(1), 1);
    EXPECT_EQ(display.Records()[3].Arg(1), 1);
    EXPECT_EQ(display.Layout().m_bTopMost, 1);
    EXPECT_EQ(display.Settings().m_bLegend, 1);
    EXPECT_FALSE(display.HasLayoutEdit());
}

TEST(ShellDisplayTest, PlacementIsReadFromTheSnapshot)
{
    CDisplayDouble display;
    // The placement is put into the snapshot alone, with no request, and the proxy must find it
    // there.
    display.Update([](SDisplaySnapshot& s) { s.placement = { 7, 8, 90, 100 }; });
    CShellDisplay proxy(&display);
    SDisplayPlacement placement;
    proxy.AccessPlacement(placement, false);
    EXPECT_EQ(placement, (SDisplayPlacement { 7, 8, 90, 100 }));
    EXPECT_TRUE(display.Records().empty());
    EXPECT_TRUE(proxy.SetWindowTitle(L"Demo"));
    EXPECT_EQ(display.GetSnapshot().title, L"Demo");
}

} // namespace
} // namespace qor::test
