// A LISTVIEW of a script dialog over a table, made by script lines on the world's shell and
// worked by the user with QTest: clicks select and open the cell editors, edits, header clicks
// and column sizing come back as events, and /R and /W move the work between list and table.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QHeaderView>
#include <QImage>
#include <QPixmap>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "platform/Text.h"
#include "runtime/items/ShellTable.h"
#include "tests/zelgraph/DisplayTestSupport.h"
#include "tests/zelgraph/ListTextsWhole.h"
#include "zelgraph/dialog/list/SPListCtrl.h"
#include "zelgraph/window/ToolTipWnd.h"

namespace qor::test {
namespace {

class ListViewWorldTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(world.Run(L"NEW DISPLAY d 'Lists' 0 /S=D /D=A\n"
                            L"NEW MENU m d\n"
                            L"NEW TABLE tab 3 a b c\n"
                            L"tab[0,a] := c\n"
                            L"tab[1,a] := a\n"
                            L"tab[2,a] := d\n"
                            L"tab[3,a] := b\n"
                            L"tab[4,a] := e\n"
                            L"tab[4,c] := abc\n"
                            L"tab CONFIG a * * * * * * * * 10 * 1 *\n"
                            L"tab CONFIG c * * * * * * * * 10 * * 1\n"
                            L"SELVAR := 0\n"),
            L"0");
    }
    CSPListCtrl* MakeList(const wchar_t* line)
    {
        EXPECT_EQ(world.Run(line), L"0");
        EXPECT_EQ(world.Run(L"m ENABLED /W"), L"0");
        auto* list = world.Find<CSPListCtrl>(QStringLiteral("1011"));
        if (!list)
            return nullptr;
        list->window()->activateWindow();
        list->setFocus(Qt::OtherFocusReason);
        CDisplayWorld::PumpUntil([list] { return list->hasFocus(); });
        world.Settle();
        return list;
    }
    int CountEvents(const wchar_t* text)
    {
        const std::vector<std::wstring> events = world.Events();
        return static_cast<int>(std::count(events.begin(), events.end(), std::wstring(text)));
    }
    void Expect(const wchar_t* pattern)
    {
        EXPECT_TRUE(world.WaitForEvent(pattern))
            << "no event " << QString::fromWCharArray(pattern).toStdString();
    }
    void ClickCell(CSPListCtrl* list, int column, int row)
    {
        const QRect cell = list->GetCellRect(column, row);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.center());
    }
    std::wstring Value(const wchar_t* expression)
    {
        world.Run(std::wstring(L"VALUE := ") + expression);
        return world.Variable(L"VALUE");
    }
    double FieldWidth(int field)
    {
        std::wstring text;
        world.OnShell([&](CShell& shell) {
            if (auto* table = FindItem<CShellTable>(shell, L"tab"))
                table->GetFieldSetting(field, L"WIDTH", text);
        });
        return std::stod(text);
    }

    CDisplayWorld world;
};

TEST_F(ListViewWorldTest, ClicksEditsHeaderClicksAndSizing)
{
    CSPListCtrl* list = MakeList(L"m 11 LISTVIEW 1 1 * SELVAR 30 8 tab /E /S /G");
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetColumnCount(), 3);
    ASSERT_EQ(list->GetRowCount(), 5);
    EXPECT_EQ(list->GetItemText(2, 4), L"abc ") << "the table's default format ends with a blank";
    EXPECT_TRUE(list->GetHeader()->isVisible()) << "/S shows the header";

    // A click on a row of the focused list: UPDATE at once and when the selection command
    // arrives.
    const int before = CountEvents(L"MENU m UPDATE 11");
    ClickCell(list, 0, 4);
    ASSERT_TRUE(CDisplayWorld::PumpUntil([&] { return CountEvents(L"MENU m UPDATE 11") >= before + 2; }));
    world.Settle();
    EXPECT_EQ(CountEvents(L"MENU m UPDATE 11"), before + 2);
    EXPECT_EQ(list->GetFirstSelectedRow(), 4);

    // The second click on the editable cell opens its editor; Enter takes the text.
    ClickCell(list, 2, 4);
    CInPlaceEdit* editor = list->GetTextEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("abc"));
    EXPECT_EQ(Value(L"m[!EDITING,11]"), L"1");
    QTest::keyClicks(editor, QStringLiteral("a b"));
    QTest::keyClick(editor, Qt::Key_Return);
    Expect(L"MENU m CELLEDITED 11 4 2 3 a b 3 abc");
    EXPECT_EQ(Value(L"m[!EDITING,11]"), L"0");
    EXPECT_EQ(Value(L"m[!EDITING,12]"), L"*");
    ASSERT_EQ(world.Run(L"m 11 /R"), L"0");
    EXPECT_EQ(Value(L"tab[4,c]"), L"a b");
    EXPECT_EQ(world.Variable(L"SELVAR"), L"4");
    EXPECT_EQ(Value(L"tab[4,!tag]"), L"1");

    // Escape cancels.
    ClickCell(list, 2, 4);
    ASSERT_NE(list->GetTextEditor(), nullptr);
    QTest::keyClicks(list->GetTextEditor(), QStringLiteral("zzz"));
    QTest::keyClick(list->GetTextEditor(), Qt::Key_Escape);
    Expect(L"MENU m CELLCANCELLED 11 4 2");
    EXPECT_EQ(list->GetItemText(2, 4), L"a b");

    // The script opens an editor: 185 for a column that is not editable, 186 while one is open.
    EXPECT_EQ(world.Run(L"m 11 STARTEDIT 0 4"), L"185");
    EXPECT_EQ(world.Run(L"m 11 STARTEDIT 2 9"), L"182");
    EXPECT_EQ(world.Run(L"m 11 STARTEDIT 2 1"), L"0");
    EXPECT_EQ(world.Run(L"m 11 STARTEDIT 2 2"), L"186");
    EXPECT_EQ(world.Run(L"m 11 STARTEDIT 2 2 /F"), L"0");
    Expect(L"MENU m CELLCANCELLED 11 1 2");
    ASSERT_NE(list->GetTextEditor(), nullptr);
    QTest::keyClick(list->GetTextEditor(), Qt::Key_Escape);
    Expect(L"MENU m CELLCANCELLED 11 2 2");

    // Ctrl with the keypad plus sizes the columns to their texts; the table keeps its widths.
    const double width = FieldWidth(0);
    QTest::keyClick(list, Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier);
    Expect(L"MENU m COLUMNRESIZED 11");
    ASSERT_EQ(world.Run(L"m 11 /R"), L"0");
    EXPECT_EQ(FieldWidth(0), width);
}

TEST_F(ListViewWorldTest, HeaderClicksSortAtTheNextWrite)
{
    CSPListCtrl* list = MakeList(L"m 11 LISTVIEW 1 1 * SELVAR 30 8 tab /E /S /H");
    ASSERT_NE(list, nullptr);
    QHeaderView* header = list->GetHeader();
    ASSERT_TRUE(header && header->isVisible());
    const auto order = [this] {
        std::wstring text;
        for (int e = 0; e < 5; ++e)
            text += Value((L"tab[" + std::to_wstring(e) + L",a]").c_str());
        return text;
    };
    for (const wchar_t* expected : { L"abcde", L"edcba" }) {
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
            QPoint(header->sectionViewportPosition(0) + 5, header->height() / 2));
        Expect(L"MENU m LISTSORTED 11");
        ASSERT_EQ(world.Run(L"m 11 /W"), L"0");
        EXPECT_EQ(order(), expected);
        EXPECT_EQ(list->GetItemText(0, 0), std::wstring(1, expected[0]) + L' ');
    }
}

TEST_F(ListViewWorldTest, AValueTableColumnOffersItsValues)
{
    ASSERT_EQ(world.Run(L"NEW TABLE vals 1 v\n"
                        L"vals[0,v] := a\n"
                        L"vals[1,v] := ''\n"
                        L"vals[2,v] := b\n"
                        L"tab CONFIG c * * * * * * * * 10 * * 1 vals 0 1 0 0\n"),
        L"0");
    CSPListCtrl* list = MakeList(L"m 11 LISTVIEW 1 1 * SELVAR 30 8 tab /E /S /G");
    ASSERT_NE(list, nullptr);
    ClickCell(list, 0, 1);
    ClickCell(list, 2, 1);
    CComboBoxExt* combo = list->GetComboEditor();
    ASSERT_NE(combo, nullptr);
    ASSERT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->itemText(0), QStringLiteral("a"));
    EXPECT_EQ(combo->itemText(1), QStringLiteral("b"));
    combo->setCurrentIndex(1);
    QTest::keyClick(combo, Qt::Key_Return);
    Expect(L"MENU m CELLEDITED 11 1 2 1 b 0*");
    ASSERT_EQ(world.Run(L"m 11 /R"), L"0");
    EXPECT_EQ(Value(L"tab[1,c]"), L"b");
}

TEST_F(ListViewWorldTest, AWrappedCellMakesItsRowTwoLinesHigh)
{
    ASSERT_EQ(world.Run(L"tab CONFIG b * * * * * * * * 10 * * *\n"
                        L"tab[1,b] := 'wrapping words wrapping words'\n"),
        L"0");
    CSPListCtrl* list = MakeList(L"m 11 LISTVIEW 1 1 * SELVAR 30 8 tab /E /S /G");
    ASSERT_NE(list, nullptr);
    const QString text = QString::fromStdWString(list->GetItemText(1, 1));
    const int width = list->GetColumnWidth(1);
    const QFontMetrics metrics(list->GetCellFont());
    const int wrapped = metrics.boundingRect(QRect(0, 0, width - 4, 0), Qt::TextWordWrap, text).height();
    ASSERT_GE(wrapped, 2 * metrics.height()) << "the text wraps";
    const QImage image = list->viewport()->grab().toImage();
    const QRgb gridColour = list->palette().color(QPalette::Text).rgb();
    // The rows of the picture where a solid grid line crosses the whole of column 0.
    std::vector<int> lines;
    const int right = list->GetColumnWidth(0) - 2;
    for (int y = 0; y < image.height(); ++y) {
        bool solid = true;
        for (int x = 2; x < right && solid; ++x)
            solid = image.pixel(x, y) == gridColour;
        if (solid)
            lines.push_back(y);
    }
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[1] - lines[0], wrapped + 5);
}

// A table list whose name column clips "Banana": the mouse resting on the cell with no button
// held shows the whole text at the mouse; on a cell whose text fits there is none. The tip
// opens under the pointer, so it must let the pointer through to the list: on an X server a
// tip that takes the pointer makes the list lose the mouse, which closes the tip at once.
TEST_F(ListViewWorldTest, AHoverOnAClippedCellShowsItsWholeTextAtTheMouse)
{
    ASSERT_EQ(world.Run(L"NEW TABLE fruit 1 name\n"
                        L"fruit[0,name] := Banana\n"
                        L"fruit[1,name] := Fig\n"
                        L"fruit CONFIG name * * * * * * * * 5 * * *\n"),
        L"0");
    CSPListCtrl* list = MakeList(L"m 11 LISTVIEW 1 1 * SELVAR 30 8 fruit /S");
    ASSERT_NE(list, nullptr);
    const QFontMetrics metrics(list->GetCellFont());
    ASSERT_GT(metrics.horizontalAdvance(QStringLiteral("Banana")), list->GetColumnWidth(0)) << "clipped";
    ASSERT_LT(metrics.horizontalAdvance(QStringLiteral("Fig")) + 6, list->GetColumnWidth(0)) << "fits";
    const QPoint banana = list->GetCellRect(0, 0).center();
    const QPoint fig = list->GetCellRect(0, 1).center();

    QTest::mouseMove(list->viewport(), fig);
    QTest::qWait(200);
    EXPECT_EQ(list->GetToolTip(), nullptr) << "Fig fits its cell";
    // Moves within the cell, then the mouse rests.
    for (const int dx : { -4, -2, 0 })
        QTest::mouseMove(list->viewport(), banana + QPoint(dx, 0));
    ASSERT_TRUE(CDisplayWorld::PumpUntil([list] { return list->GetToolTip() != nullptr; }))
        << "no tip over the clipped cell";
    // An X server may merge the moves, so the tip opens at one of the places the mouse rested.
    std::vector<QPoint> visited;
    for (const int dx : { -4, -2, 0 })
        visited.push_back(list->viewport()->mapToGlobal(banana + QPoint(dx, 0)));
    QTest::qWait(500);
    CToolTipWnd* tip = list->GetToolTip();
    ASSERT_NE(tip, nullptr) << "the tip closed while the mouse rested";
    EXPECT_TRUE(tip->isVisible());
    std::wstring text;
    tip->GetText(text);
    EXPECT_EQ(text, L"Banana");
    EXPECT_NE(std::find(visited.begin(), visited.end(), tip->geometry().topLeft()), visited.end())
        << "at the mouse, not at (" << tip->geometry().left() << ", " << tip->geometry().top() << ")";
    ASSERT_NE(tip->windowHandle(), nullptr);
    EXPECT_TRUE(tip->windowHandle()->flags().testFlag(Qt::WindowTransparentForInput));

    QTest::mouseMove(list->viewport(), fig);
    EXPECT_TRUE(CDisplayWorld::PumpUntil([list] { return list->GetToolTip() == nullptr; })) << "back on Fig";
}

// Two rows whose first wraps taller than the list while two one-line rows would fit, the
// variable selecting the second: from the write on the list has its bar and shows the
// selected row at its bottom. Once the first row is short again the rows fit without a bar.
TEST_F(ListViewWorldTest, ARowTallerThanTheListBringsTheBarAndTheSelectedRowIntoView)
{
    ASSERT_EQ(world.Run(L"NEW TABLE two 1 t\n"
                        L"two CONFIG t * * * * * * * * 10 * * *\n"
                        L"two[0,t] := 'one two three four five six seven eight nine ten eleven twelve "
                        L"thirteen fourteen fifteen sixteen seventeen eighteen nineteen twenty'\n"
                        L"two[1,t] := last\n"
                        L"SELVAR := 1\n"),
        L"0");
    CSPListCtrl* list = MakeList(L"m 11 LISTVIEW 1 1 * SELVAR 30 3 two /C");
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(list->hasFocus());
    const QFontMetrics metrics(list->GetCellFont());
    const int line = metrics.height() + 5;
    const int first = metrics
                          .boundingRect(QRect(0, 0, list->GetColumnWidth(0) - 4, 0), Qt::TextWordWrap,
                              QString::fromStdWString(list->GetItemText(0, 0)))
                          .height()
        + 5;
    const int view = list->viewport()->height();
    ASSERT_GT(first, view) << "the first row is taller than the list";
    ASSERT_LE(2 * line, view) << "two one-line rows would fit";

    EXPECT_TRUE(list->verticalScrollBar()->isVisible());
    EXPECT_EQ(list->verticalScrollBar()->maximum(), first + line - view);
    EXPECT_EQ(list->verticalScrollBar()->value(), first + line - view);
    // The picture: the selected row fills the bottom of the list in the highlight colour.
    const QRgb highlight = list->palette().color(QPalette::Highlight).rgb();
    const QRgb base = list->palette().color(QPalette::Base).rgb();
    // Looked at beside the texts, at the right end of the column.
    const int x = list->GetColumnWidth(0) - 2;
    QImage image = list->viewport()->grab().toImage();
    EXPECT_EQ(image.pixel(x, view - line + 2), highlight);
    EXPECT_EQ(image.pixel(x, view - 2), highlight);
    EXPECT_NE(image.pixel(x, view - line - 2), highlight);

    ASSERT_EQ(world.Run(L"two[0,t] := first\n"
                        L"m 11 /W\n"),
        L"0");
    world.Settle();
    EXPECT_FALSE(list->verticalScrollBar()->isVisible());
    image = list->viewport()->grab().toImage();
    // Row 0 at the top, the selected row 1 below it, nothing below that.
    EXPECT_NE(image.pixel(x, line / 2), highlight);
    EXPECT_EQ(image.pixel(x, line + line / 2), highlight);
    EXPECT_EQ(image.pixel(x, 2 * line + 3), base);
}

// The example dialog users copy: while it waits for OK, its list of four tones shows each
// tone on one line with every number and header whole.
TEST(ExampleDialogWorldTest, TheTonesListShowsEachToneWholeOnOneLine)
{
    std::ifstream file(std::string(QOR_EXAMPLES_DIR) + "/dialogtable.qor", std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    CDisplayWorld world;
    ASSERT_TRUE(world.Load(FromUtf8(bytes.str())));
    bool checked = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* list = world.Find<CSPListCtrl>(QStringLiteral("1001"));
        auto* ok = world.Find<QPushButton>(QStringLiteral("1002"));
        if (checked || !list || !ok || !list->isVisible() || list->GetRowCount() < 4)
            return;
        checked = true;
        EXPECT_EQ(list->GetRowCount(), 4);
        EXPECT_EQ(list->GetColumnCount(), 5);
        ExpectListTextsWhole(*list, "the tones");
        QTest::mouseClick(ok, Qt::LeftButton);
    });
    poll.start(10);
    // Waiting at most 20 s for OK.
    world.Run(L"main 20");
    poll.stop();
    EXPECT_TRUE(checked) << "the dialog never showed its list";
}

} // namespace
} // namespace qor::test
