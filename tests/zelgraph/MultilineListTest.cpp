// The multi-line list window: dimensions and cells, word-wrapped row heights, scrolling and
// its steps, paging, clicks in both selection modes, the header and the notifications a
// derived list receives. The list runs on the offscreen platform with DejaVu Sans.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <string>
#include <vector>

#include "zelgraph/dialog/list/MultilineList.h"
#include "zelgraph/window/ToolTipWnd.h"

namespace qor {
namespace {

class CRecordingList : public CMultilineList {
public:
    CRecordingList()
    {
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(12);
        setFont(font);
        resize(300, 200);
    }
    // Shown in an active window, so that clicks give it the keyboard focus.
    void ShowActive()
    {
        show();
        activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(this));
    }

    std::vector<std::string> events;
    bool wheelAllowed = true;

    QPoint RowPoint(int row, int column = 0)
    {
        const QRect cell = GetCellRect(column, row);
        return cell.center();
    }
    void Click(int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::mouseClick(viewport(), Qt::LeftButton, modifiers, RowPoint(row));
    }
    int Line() const { return QFontMetrics(GetCellFont()).height(); }

protected:
    void OnRowClick(int row) override { events.push_back("click " + std::to_string(row)); }
    void OnRowDoubleClick(int row) override { events.push_back("dblclk " + std::to_string(row)); }
    void OnColumnClick(int column) override { events.push_back("column " + std::to_string(column)); }
    void OnColumnResized(int column) override { events.push_back("resized " + std::to_string(column)); }
    void OnSelectionCommand() override { events.push_back("command"); }
    bool IsWheelScrollAllowed() const override { return wheelAllowed; }
};

// rows × 1 column of one-line texts "r0", "r1", …
void FillOneLine(CMultilineList& list, int rows, int columns = 1)
{
    list.SetDimensions(columns, rows, true);
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column)
            list.SetItemText(column, row, L"r" + std::to_wstring(row), true);
    list.UpdateScrollBars(false);
}

std::vector<int> SelectedRows(const CMultilineList& list)
{
    std::vector<int> rows;
    for (int row = 0; row < list.GetRowCount(); ++row)
        if (list.IsSelected(row))
            rows.push_back(row);
    return rows;
}

} // namespace

TEST(MultilineListTest, SetItemTextGrowsTheListAndShrinkingDropsWhatLiesBeyond)
{
    CRecordingList list;
    list.SetItemText(2, 4, L"far", false);
    EXPECT_EQ(list.GetColumnCount(), 3);
    EXPECT_EQ(list.GetRowCount(), 5);
    list.SetItemText(0, 6, L"below", false);
    EXPECT_EQ(list.GetColumnCount(), 3);
    EXPECT_EQ(list.GetRowCount(), 7);
    list.SetItemText(3, 1, L"right", false);
    EXPECT_EQ(list.GetColumnCount(), 4);
    EXPECT_EQ(list.GetRowCount(), 7);
    EXPECT_EQ(list.GetItemText(2, 4), L"far");
    EXPECT_EQ(list.GetItemText(1, 1), L"");
    EXPECT_EQ(list.GetItemText(9, 9), L"");

    SListColumn column;
    column.mask = LVCF_WIDTH | LVCF_TEXT;
    column.cx = 40;
    column.text = L"D";
    EXPECT_TRUE(list.SetColumn(3, column, true));
    EXPECT_EQ(list.GetColumnWidth(3), 40);
    EXPECT_EQ(list.GetColumnWidth(0), -1);
    column.mask = 0x10 | LVCF_WIDTH;
    column.cx = 41;
    EXPECT_FALSE(list.SetColumn(3, column, true));
    EXPECT_EQ(list.GetColumnWidth(3), 41);

    const struct {
        int columns, rows;
        int expectColumns, expectRows;
        const wchar_t* cell20to40; // cells (2,4), (0,6), (3,1)
        const wchar_t* cell06;
        const wchar_t* cell31;
    } cases[] = {
        { -1, 3, 4, 7, L"far", L"below", L"right" },
        { 4, 6, 4, 6, L"far", L"", L"right" },
        { 3, 6, 3, 6, L"far", L"", L"" },
        { 3, 4, 3, 4, L"", L"", L"" },
    };
    for (const auto& c : cases) {
        list.SetDimensions(c.columns, c.rows, false);
        EXPECT_EQ(list.GetColumnCount(), c.expectColumns);
        EXPECT_EQ(list.GetRowCount(), c.expectRows);
        EXPECT_EQ(list.GetItemText(2, 4), c.cell20to40) << c.columns << "x" << c.rows;
        EXPECT_EQ(list.GetItemText(0, 6), c.cell06) << c.columns << "x" << c.rows;
        EXPECT_EQ(list.GetItemText(3, 1), c.cell31) << c.columns << "x" << c.rows;
    }
    // The record of the dropped column went with it.
    list.SetDimensions(4, 4, false);
    EXPECT_EQ(list.GetColumnWidth(3), -1);
    // Growing back brings empty cells.
    EXPECT_EQ(list.GetItemText(2, 4), L"");
}

TEST(MultilineListTest, RowHeightsAreTheTallestWrappedCellPlusFive)
{
    CRecordingList list;
    const QFontMetrics metrics(list.GetCellFont());
    const int line = metrics.height();
    list.SetDimensions(2, 4, true);
    list.SetItemText(0, 1, L"one", true);
    // Two words that fit one 100-pixel column only on two lines.
    const std::wstring twoLines = L"wwwwww wwwwww";
    ASSERT_GT(metrics.horizontalAdvance(QString::fromStdWString(twoLines)), 96);
    ASSERT_LE(metrics.horizontalAdvance(QStringLiteral("wwwwww")), 96);
    list.SetItemText(1, 2, twoLines, true);
    list.SetItemText(0, 2, L"x", true);
    list.SetItemText(1, 3, L"", true);
    EXPECT_EQ(list.GetRowHeight(0), 1);
    EXPECT_EQ(list.GetRowHeight(1), line + 5);
    EXPECT_EQ(list.GetRowHeight(2), line + metrics.lineSpacing() + 5);
    EXPECT_EQ(list.GetRowHeight(3), 1);
    EXPECT_EQ(list.GetRowY(3), 1 + line + 5 + line + metrics.lineSpacing() + 5);
    // A column wide enough for both words puts them on one line again.
    list.SetColumnWidth(1, metrics.horizontalAdvance(QString::fromStdWString(twoLines)) + 4, false);
    EXPECT_EQ(list.GetRowHeight(2), line + 5);
    // A changed text is measured anew; the same text changes nothing.
    list.SetItemText(0, 1, L"", true);
    EXPECT_EQ(list.GetRowHeight(1), 1);
    list.SetItemText(0, 0, L"zero", true);
    EXPECT_EQ(list.GetRowHeight(0), line + 5);
}

TEST(MultilineListTest, EnsureRowVisibleScrollsOnlyAsFarAsNeeded)
{
    CRecordingList list;
    FillOneLine(list, 100);
    list.ShowActive();
    const int rowHeight = list.Line() + 5;
    const int view = list.GetDataRect().height();
    ASSERT_GT(list.GetTotalHeight(), view);
    ASSERT_TRUE(list.verticalScrollBar()->isVisible());
    // Below the view: the row's bottom comes to the view's bottom.
    list.EnsureRowVisible(50, false);
    EXPECT_EQ(list.GetScrollY(), 51 * rowHeight - view);
    EXPECT_EQ(list.verticalScrollBar()->value(), list.GetScrollY());
    // Visible already: nothing moves.
    list.EnsureRowVisible(49, false);
    EXPECT_EQ(list.GetScrollY(), 51 * rowHeight - view);
    // Above the view: the row comes to the top.
    list.EnsureRowVisible(10, false);
    EXPECT_EQ(list.GetScrollY(), 10 * rowHeight);
    // Out of range: nothing.
    list.EnsureRowVisible(100, false);
    list.EnsureRowVisible(-1, false);
    EXPECT_EQ(list.GetScrollY(), 10 * rowHeight);
}

// A first row that wraps taller than the list, a one-line row after it: two one-line rows
// would fit, the wrapped one does not. The bar is decided on the measured rows, and making
// the second row visible scrolls past the whole of the first; once the first is short again
// the rows fit, from the top, without a bar.
TEST(MultilineListTest, ARowWrappedTallerThanTheListBringsTheBar)
{
    std::wstring words;
    for (int i = 0; i < 60; ++i)
        words += L"word ";
    for (const bool ensureFirst : { false, true }) {
        SCOPED_TRACE(ensureFirst ? "second row made visible first" : "bars updated first");
        CRecordingList list;
        list.ShowActive();
        const QFontMetrics metrics(list.GetCellFont());
        const int line = metrics.height() + 5;
        const int wrapped
            = metrics.boundingRect(QRect(0, 0, 96, 0), Qt::TextWordWrap, QString::fromStdWString(words))
                  .height()
            + 5;
        list.SetDimensions(1, 2, true);
        list.SetItemText(0, 0, words, true);
        list.SetItemText(0, 1, L"short", true);
        const int view = list.GetDataRect().height();
        ASSERT_GT(wrapped, view);
        ASSERT_LE(2 * line, view);
        QScrollBar* vertical = list.verticalScrollBar();
        if (ensureFirst) {
            list.EnsureRowVisible(1, false);
            EXPECT_EQ(list.GetScrollY(), wrapped + line - view);
        } else {
            list.UpdateScrollBars(false);
            EXPECT_EQ(list.GetScrollY(), 0);
        }
        EXPECT_TRUE(vertical->isVisible());
        EXPECT_EQ(vertical->maximum(), wrapped + line - view);
        EXPECT_EQ(vertical->value(), list.GetScrollY());

        list.SetItemText(0, 0, L"short", true);
        list.UpdateScrollBars(false);
        EXPECT_FALSE(vertical->isVisible());
        EXPECT_EQ(list.GetScrollY(), 0);
        EXPECT_EQ(list.GetTotalHeight(), 2 * line);
    }
}

TEST(MultilineListTest, ScrollBarStepsFollowTheRowsAndTheData)
{
    CRecordingList list;
    FillOneLine(list, 100, 5);
    list.ShowActive();
    const int rowHeight = list.Line() + 5;
    QScrollBar* vertical = list.verticalScrollBar();
    QScrollBar* horizontal = list.horizontalScrollBar();
    EXPECT_EQ(vertical->objectName(), QStringLiteral("102"));
    EXPECT_EQ(horizontal->objectName(), QStringLiteral("103"));
    ASSERT_TRUE(vertical->isVisible());
    ASSERT_TRUE(horizontal->isVisible());
    const int view = list.GetDataRect().height();
    const int total = 100 * rowHeight;

    vertical->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(list.GetScrollY(), rowHeight);
    vertical->triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(list.GetScrollY(), 0);
    vertical->triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(list.GetScrollY(), 0);
    vertical->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(list.GetScrollY(), view);
    vertical->triggerAction(QAbstractSlider::SliderPageStepSub);
    EXPECT_EQ(list.GetScrollY(), 0);
    // The thumb: to the middle, then to the end; page down near the end stops at the end.
    vertical->setSliderPosition(total / 2);
    EXPECT_EQ(list.GetScrollY(), total / 2);
    EXPECT_EQ(list.GetFirstVisibleRow(), (total / 2 + 5) / rowHeight);
    vertical->setSliderPosition(vertical->maximum());
    EXPECT_EQ(list.GetScrollY(), total - view);
    EXPECT_EQ(list.GetLastVisibleRow(), 99);
    vertical->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(list.GetScrollY(), total - view);
    vertical->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(list.GetScrollY(), total - view);

    // Horizontal: 25-pixel lines up to the last column's right edge.
    const int width = list.GetDataRect().width();
    ASSERT_EQ(list.GetTotalWidth(), 500);
    std::vector<int> offsets;
    for (int i = 0; i < 20; ++i) {
        horizontal->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        offsets.push_back(list.GetScrollX());
    }
    // Lines go on while the columns' right part is wider than the view.
    int expected = 0;
    for (int i = 0; i < 20; ++i) {
        if (500 - expected > width)
            expected = std::min(expected + 25, 500 - width);
        EXPECT_EQ(offsets[i], expected) << i;
    }
    EXPECT_EQ(list.GetHeader()->offset(), list.GetScrollX());
    horizontal->triggerAction(QAbstractSlider::SliderPageStepSub);
    EXPECT_EQ(list.GetScrollX(), std::max(expected - width, 0));
}

TEST(MultilineListTest, AWheelMessageScrollsOneRowWhateverItsDelta)
{
    CRecordingList list;
    FillOneLine(list, 100);
    list.ShowActive();
    const int rowHeight = list.Line() + 5;
    const QPoint at = list.viewport()->rect().center();
    const auto wheel = [&](int delta) {
        QWheelEvent event(at, list.viewport()->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
            Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(list.viewport(), &event);
    };
    wheel(-360); // three notches in one message
    EXPECT_EQ(list.GetScrollY(), rowHeight);
    wheel(-120);
    EXPECT_EQ(list.GetScrollY(), 2 * rowHeight);
    wheel(120);
    EXPECT_EQ(list.GetScrollY(), rowHeight);
    list.wheelAllowed = false;
    wheel(-120);
    EXPECT_EQ(list.GetScrollY(), rowHeight);
}

TEST(MultilineListTest, ClicksSelectInBothModes)
{
    struct SCase {
        const char* name;
        bool single;
        std::vector<int> before; // rows selected by plain and Ctrl clicks first
        int row;
        Qt::KeyboardModifiers modifiers;
        std::vector<int> after;
    };
    const SCase cases[] = {
        { "single plain", true, { 2 }, 5, Qt::NoModifier, { 5 } },
        { "single ctrl other", true, { 2 }, 5, Qt::ControlModifier, { 5 } },
        { "single ctrl same", true, { 2 }, 2, Qt::ControlModifier, {} },
        { "single plain same", true, { 2 }, 2, Qt::NoModifier, { 2 } },
        { "multi plain", false, { 2, 4 }, 6, Qt::NoModifier, { 6 } },
        { "multi ctrl toggles on", false, { 2, 4 }, 6, Qt::ControlModifier, { 2, 4, 6 } },
        { "multi ctrl toggles off", false, { 2, 4 }, 4, Qt::ControlModifier, { 2 } },
        { "multi shift above", false, { 3, 5 }, 1, Qt::ShiftModifier, { 1, 2, 3, 5 } },
        { "multi shift below", false, { 3, 5 }, 7, Qt::ShiftModifier, { 3, 5, 6, 7 } },
        { "multi shift between", false, { 3, 5 }, 4, Qt::ShiftModifier, { 3, 5 } },
        { "multi shift none", false, {}, 4, Qt::ShiftModifier, { 4 } },
    };
    for (const SCase& c : cases) {
        CRecordingList list;
        list.SetListStyle(c.single ? LVS_SINGLESEL : 0);
        FillOneLine(list, 10);
        list.ShowActive();
        for (std::size_t i = 0; i < c.before.size(); ++i)
            list.Click(c.before[i], i == 0 ? Qt::NoModifier : Qt::ControlModifier);
        QCoreApplication::processEvents();
        ASSERT_EQ(SelectedRows(list), c.before) << c.name;
        list.events.clear();
        list.Click(c.row, c.modifiers);
        EXPECT_EQ(SelectedRows(list), c.after) << c.name;
        EXPECT_EQ(list.GetCaretRow(), c.row) << c.name;
        EXPECT_TRUE(list.hasFocus()) << c.name;
        // The click notification at once, the selection command from the event loop.
        EXPECT_EQ(list.events, std::vector<std::string> { "click " + std::to_string(c.row) }) << c.name;
        QCoreApplication::processEvents();
        EXPECT_EQ(list.events, (std::vector<std::string> { "click " + std::to_string(c.row), "command" }))
            << c.name;
    }
}

TEST(MultilineListTest, PressesBelowTheRowsAndBesideTheColumns)
{
    CRecordingList list;
    list.SetListStyle(0);
    FillOneLine(list, 3);
    list.ShowActive();
    list.Click(1);
    // Beside the only column: the selection goes.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(150, 5));
    EXPECT_TRUE(SelectedRows(list).empty());
    list.Click(1);
    QCoreApplication::processEvents();
    list.events.clear();
    // Below the last row: nothing changes but the selected row; no click notification.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 150));
    EXPECT_EQ(SelectedRows(list), std::vector<int> { 1 });
    EXPECT_EQ(list.GetSelectedRow(), -1);
    QCoreApplication::processEvents();
    EXPECT_EQ(list.events, std::vector<std::string> { "command" });
}

TEST(MultilineListTest, ADoubleClickNotifiesTheClickAndThenTheDoubleClick)
{
    for (const bool single : { true, false }) {
        CRecordingList list;
        list.SetListStyle(single ? LVS_SINGLESEL : 0);
        FillOneLine(list, 5);
        list.ShowActive();
        list.Click(0);
        QCoreApplication::processEvents();
        list.events.clear();
        // A double click: press and release, then the double-click press.
        QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, list.RowPoint(3));
        QTest::mouseDClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, list.RowPoint(3));
        QCoreApplication::processEvents();
        EXPECT_EQ(list.events, (std::vector<std::string> { "click 3", "dblclk 3", "command" })) << single;
        EXPECT_EQ(SelectedRows(list), std::vector<int> { 3 }) << single;
    }
}

TEST(MultilineListTest, PageKeysMoveTheCaretAPageAndExtendTheSelection)
{
    CRecordingList list;
    list.SetListStyle(0);
    FillOneLine(list, 100);
    list.ShowActive();
    const int rowHeight = list.Line() + 5;
    const int view = list.GetDataRect().height();
    // The rows the view holds when row 0 is at the top, the last one partly.
    const int lastVisible = (view - 5) / rowHeight;
    list.Click(0);
    ASSERT_EQ(list.GetCaretRow(), 0);

    // Page Down: the caret goes to the last visible row, which becomes the only selection.
    list.PageDownSelect(false, false);
    EXPECT_EQ(list.GetCaretRow(), lastVisible);
    EXPECT_EQ(SelectedRows(list), std::vector<int> { lastVisible });
    // Again: the caret row comes to the top, the new caret is the last visible then, at the
    // bottom of the view.
    list.PageDownSelect(false, false);
    const int second = 2 * lastVisible;
    EXPECT_EQ(list.GetCaretRow(), second);
    EXPECT_EQ(SelectedRows(list), std::vector<int> { second });
    const int y = list.GetRowY(second);
    EXPECT_EQ(list.GetScrollY(), y + rowHeight - view);

    // Extend from a fresh click on row 0: rows 0 .. last visible.
    list.EnsureRowVisible(0, false);
    list.Click(0);
    list.PageDownSelect(true, false);
    std::vector<int> expected;
    for (int row = 0; row <= lastVisible; ++row)
        expected.push_back(row);
    EXPECT_EQ(SelectedRows(list), expected);
    // Ctrl: only the caret moves.
    list.PageUpSelect(false, true);
    EXPECT_EQ(list.GetCaretRow(), 0);
    EXPECT_EQ(SelectedRows(list), expected);
    // Shift+Page Up from the top of an extended selection gives back the rows below.
    list.PageDownSelect(true, false);
    list.PageUpSelect(true, false);
    EXPECT_EQ(list.GetCaretRow(), 0);

    // A list that fits: Page Down goes to the last row.
    CRecordingList small;
    FillOneLine(small, 3);
    small.ShowActive();
    small.PageDownSelect(false, false);
    EXPECT_EQ(small.GetCaretRow(), 2);
    EXPECT_FALSE(small.verticalScrollBar()->isVisible());
}

} // namespace qor

namespace qor {

TEST(MultilineListTest, TheHeaderShowsClicksAndReportsTheEndOfADividerDrag)
{
    CRecordingList list;
    list.SetListStyle(LVS_NOCOLUMNHEADER);
    FillOneLine(list, 3, 2);
    list.ShowActive();
    EXPECT_FALSE(list.GetHeader()->isVisible());
    EXPECT_EQ(list.GetDataRect().height(), list.viewport()->height());
    const int withoutHeader = list.viewport()->height();

    // Shown, bold, text height + 6 above the data area; not clickable without sorting.
    list.SetListStyle(LVS_NOSORTHEADER);
    QHeaderView* header = list.GetHeader();
    ASSERT_TRUE(header->isVisible());
    EXPECT_TRUE(header->font().bold());
    const int headerHeight = QFontMetrics(header->font()).height() + 6;
    EXPECT_EQ(header->height(), headerHeight);
    EXPECT_EQ(list.viewport()->height(), withoutHeader - headerHeight);
    EXPECT_EQ(header->geometry().bottom() + 1, list.viewport()->geometry().top());
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(50, headerHeight / 2));
    EXPECT_TRUE(list.events.empty());
    list.SetListStyle(0);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(150, headerHeight / 2));
    QCoreApplication::processEvents();
    EXPECT_EQ(list.events, std::vector<std::string> { "column 1" });
    list.events.clear();

    // Titles and widths of the column records.
    SListColumn record;
    record.mask = LVCF_TEXT | LVCF_FMT;
    record.text = L"Name";
    record.fmt = LVCFMT_RIGHT;
    list.SetColumn(0, record, false);
    EXPECT_EQ(header->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Name"));
    EXPECT_EQ(header->sectionSize(0), 100);

    // A divider drag re-wraps the rows on every step and is reported once, at the release.
    const QFontMetrics cells(list.GetCellFont());
    const int textWidth = cells.horizontalAdvance(QStringLiteral("abc def"));
    ASSERT_LT(textWidth, 57);
    ASSERT_GT(textWidth, 27);
    list.SetItemText(0, 1, L"abc def", false);
    const int line = list.Line();
    EXPECT_EQ(list.GetRowHeight(1), line + 5);
    QTest::mousePress(header->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(99, headerHeight / 2));
    QTest::mouseMove(header->viewport(), QPoint(60, headerHeight / 2));
    EXPECT_EQ(list.GetColumnWidth(0), 61);
    EXPECT_EQ(list.GetRowHeight(1), line + 5);
    QTest::mouseMove(header->viewport(), QPoint(30, headerHeight / 2));
    EXPECT_EQ(list.GetColumnWidth(0), 31);
    EXPECT_EQ(list.GetRowHeight(1), line + cells.lineSpacing() + 5);
    QCoreApplication::processEvents();
    EXPECT_TRUE(list.events.empty());
    QTest::mouseRelease(header->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(30, headerHeight / 2));
    QCoreApplication::processEvents();
    EXPECT_EQ(list.events, std::vector<std::string> { "resized 0" });
    list.events.clear();

    // A divider double click sizes the column to its widest text, edge to edge.
    QTest::mouseDClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(30, headerHeight / 2));
    QCoreApplication::processEvents();
    EXPECT_EQ(list.GetColumnWidth(0), textWidth);
    EXPECT_NE(std::find(list.events.begin(), list.events.end(), "resized 0"), list.events.end());
}

TEST(MultilineListTest, AutoWidthsMeasureTheHeaderAloneOrWithTheCells)
{
    CRecordingList list;
    FillOneLine(list, 2);
    list.SetItemText(0, 1, L"a much longer cell text", true);
    SListColumn record;
    record.mask = LVCF_TEXT;
    record.text = L"Hd";
    list.SetColumn(0, record, true);
    const QFontMetrics cells(list.GetCellFont());
    list.SetColumnWidth(0, -2, false);
    EXPECT_EQ(list.GetColumnWidth(0), cells.horizontalAdvance(QStringLiteral("Hd")));
    list.SetColumnWidth(0, -1, false);
    EXPECT_EQ(list.GetColumnWidth(0), cells.horizontalAdvance(QStringLiteral("a much longer cell text")));
    // Without a header the header counts 0.
    list.SetListStyle(LVS_NOCOLUMNHEADER);
    list.SetColumnWidth(0, -2, false);
    EXPECT_EQ(list.GetColumnWidth(0), 0);
}

// With the fill the last column reaches the data area's right edge at every size of the list,
// and never becomes narrower than its own width; a column that is no longer the last goes
// back to its own width.
TEST(MultilineListTest, AFilledLastColumnReachesTheRightEdgeAtEverySize)
{
    CRecordingList list;
    FillOneLine(list, 2, 2);
    list.SetColumnWidth(0, 80, false);
    list.SetColumnWidth(1, 60, false);
    list.SetLastColumnFill(true);
    list.show();
    // Each case: the list's width and whether the columns' own widths leave room.
    struct SCase {
        int width;
        bool room;
    };
    for (const SCase c :
        { SCase { 300, true }, SCase { 600, true }, SCase { 120, false }, SCase { 400, true } }) {
        list.resize(c.width, 200);
        QCoreApplication::processEvents();
        const int view = list.viewport()->width();
        ASSERT_EQ(view > 140, c.room) << c.width;
        EXPECT_EQ(list.GetColumnWidth(0), 80) << c.width;
        EXPECT_EQ(list.GetColumnWidth(1), c.room ? view - 80 : 60) << c.width;
        EXPECT_EQ(list.GetHeader()->sectionSize(1), list.GetColumnWidth(1)) << c.width;
        EXPECT_EQ(list.horizontalScrollBar()->isVisible(), !c.room) << c.width;
    }
    // A third column: the second goes back to its own width, the third fills.
    list.SetDimensions(3, 2, true);
    list.SetColumnWidth(2, 50, false);
    EXPECT_EQ(list.GetColumnWidth(1), 60);
    EXPECT_EQ(list.GetColumnWidth(2), list.viewport()->width() - 140);
    // Without the fill the last column has its own width again.
    list.SetLastColumnFill(false);
    EXPECT_EQ(list.GetColumnWidth(2), 50);
}

TEST(MultilineListTest, PaintingDrawsGridLinesAtTheRowBoundsAndTheSelectionColours)
{
    CRecordingList list;
    list.SetListStyle(LVS_NOCOLUMNHEADER | LVS_SINGLESEL);
    list.SetExtendedStyle(LVS_EX_GRIDLINES);
    QPalette colours = list.palette();
    colours.setColor(QPalette::Base, Qt::white);
    colours.setColor(QPalette::Text, Qt::black);
    colours.setColor(QPalette::Highlight, QColor(0, 0, 200));
    colours.setColor(QPalette::HighlightedText, Qt::white);
    colours.setColor(QPalette::Midlight, QColor(0, 200, 0));
    list.setPalette(colours);
    const QFontMetrics metrics(list.GetCellFont());
    const int line = metrics.height();
    list.SetDimensions(1, 3, true);
    list.SetItemText(0, 0, L"one", true);
    list.SetItemText(0, 1, L"wwwwww wwwwww", true);
    list.SetItemText(0, 2, L"three", true);
    list.UpdateScrollBars(false);
    list.ShowActive();
    list.Click(0);

    const QImage image = list.viewport()->grab().toImage();
    // The rows on which the grid's horizontal lines cross three columns of pixels.
    std::vector<int> gridRows;
    for (int y = 0; y < image.height(); ++y)
        if (image.pixelColor(99, y) == Qt::black && image.pixelColor(50, y) == Qt::black
            && image.pixelColor(60, y) == Qt::black)
            gridRows.push_back(y);
    const int first = line + 5;
    const int second = first + line + metrics.lineSpacing() + 5;
    const int third = second + line + 5;
    EXPECT_EQ(gridRows, (std::vector<int> { first, second, third }));
    // The vertical line at the column's right edge runs down to the last row only.
    EXPECT_EQ(image.pixelColor(100, 2), Qt::black);
    EXPECT_EQ(image.pixelColor(100, third + 3), Qt::white);
    // The selected row (with the focus): the highlight colour; others the base colour.
    EXPECT_EQ(image.pixelColor(90, 3), QColor(0, 0, 200));
    EXPECT_EQ(image.pixelColor(90, second + 3), Qt::white);
    // Without the focus the selection shows in the mid-light colour.
    list.clearFocus();
    const QImage unfocused = list.viewport()->grab().toImage();
    EXPECT_EQ(unfocused.pixelColor(90, 3), QColor(0, 200, 0));
}

TEST(MultilineListTest, KeysMoveTheCaretTypeAheadAndExtend)
{
    CRecordingList list;
    list.SetListStyle(LVS_SINGLESEL);
    list.SetDimensions(1, 3, true);
    list.SetItemText(0, 0, L"apple", true);
    list.SetItemText(0, 1, L"Banana", true);
    list.SetItemText(0, 2, L"cherry", true);
    list.ShowActive();

    // Type-ahead: the next row after the selection whose text begins with the letter.
    list.SetSelection(0, false);
    EXPECT_EQ(list.NavigateKey(Qt::Key_B, Qt::NoModifier), EListKeyResult::Done);
    EXPECT_EQ(list.GetFirstSelectedRow(), 1);
    EXPECT_EQ(list.GetCaretRow(), 1);
    EXPECT_EQ(list.NavigateKey(Qt::Key_X, Qt::NoModifier), EListKeyResult::NotHandled);
    EXPECT_EQ(list.GetFirstSelectedRow(), 1);
    // With nothing selected every row is looked at, the last one too.
    list.ClearSelection(false);
    EXPECT_EQ(list.FindTypeAheadRow(L'c'), 2);
    EXPECT_EQ(list.NavigateKey(Qt::Key_C, Qt::NoModifier), EListKeyResult::Done);
    EXPECT_EQ(list.GetFirstSelectedRow(), 2);
    // The selected row itself is not found again.
    EXPECT_EQ(list.FindTypeAheadRow(L'C'), -1);

    // Home on row 0 and End on the last row do nothing at all.
    list.SetCaretRow(2);
    EXPECT_EQ(list.NavigateKey(Qt::Key_End, Qt::NoModifier), EListKeyResult::Done);
    EXPECT_EQ(list.NavigateKey(Qt::Key_Home, Qt::NoModifier), EListKeyResult::Moved);
    EXPECT_EQ(list.GetFirstSelectedRow(), 0);
    EXPECT_EQ(list.NavigateKey(Qt::Key_Home, Qt::NoModifier), EListKeyResult::Done);
    EXPECT_EQ(list.NavigateKey(Qt::Key_Up, Qt::NoModifier), EListKeyResult::Done);
    QCoreApplication::processEvents();
    list.events.clear();
    // In single selection Ctrl makes no difference.
    EXPECT_EQ(list.NavigateKey(Qt::Key_Down, Qt::ControlModifier), EListKeyResult::Moved);
    EXPECT_EQ(list.GetFirstSelectedRow(), 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(list.events, std::vector<std::string> { "command" });
    EXPECT_EQ(list.NavigateKey(Qt::Key_F5, Qt::NoModifier), EListKeyResult::NotHandled);
}

TEST(MultilineListTest, ShiftUpAndDownGrowAndShrinkAMultipleSelection)
{
    struct SCase {
        const char* name;
        int caret;
        int key;
        Qt::KeyboardModifiers modifiers;
        int expectCaret;
        std::vector<int> expectRows;
    };
    const SCase cases[] = {
        { "shift up from the last", 4, Qt::Key_Up, Qt::ShiftModifier, 3, { 2, 3 } },
        { "shift down from the first", 2, Qt::Key_Down, Qt::ShiftModifier, 3, { 3, 4 } },
        { "shift up above", 2, Qt::Key_Up, Qt::ShiftModifier, 1, { 1, 2, 3, 4 } },
        { "shift down below", 4, Qt::Key_Down, Qt::ShiftModifier, 5, { 2, 3, 4, 5 } },
        { "ctrl down moves the caret", 4, Qt::Key_Down, Qt::ControlModifier, 5, { 2, 3, 4 } },
        { "plain down", 4, Qt::Key_Down, Qt::NoModifier, 5, { 5 } },
        { "shift home", 4, Qt::Key_Home, Qt::ShiftModifier, 0, { 0, 1, 2, 3, 4 } },
        { "shift end", 2, Qt::Key_End, Qt::ShiftModifier, 7, { 2, 3, 4, 5, 6, 7 } },
        { "ctrl end", 2, Qt::Key_End, Qt::ControlModifier, 7, { 2, 3, 4 } },
        { "plain home", 4, Qt::Key_Home, Qt::NoModifier, 0, { 0 } },
    };
    for (const SCase& c : cases) {
        CRecordingList list;
        FillOneLine(list, 8);
        list.ShowActive();
        list.SetSelection(2, true);
        list.SelectRow(3, true);
        list.SelectRow(4, true);
        list.SetCaretRow(c.caret);
        EXPECT_EQ(list.NavigateKey(c.key, c.modifiers), EListKeyResult::Moved) << c.name;
        EXPECT_EQ(list.GetCaretRow(), c.expectCaret) << c.name;
        EXPECT_EQ(SelectedRows(list), c.expectRows) << c.name;
    }
    // Shift+Up and then Shift+Down bring the row back.
    CRecordingList list;
    FillOneLine(list, 8);
    list.SetSelection(2, true);
    list.SelectRow(3, true);
    list.SelectRow(4, true);
    list.SetCaretRow(4);
    list.NavigateKey(Qt::Key_Up, Qt::ShiftModifier);
    list.NavigateKey(Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(SelectedRows(list), (std::vector<int> { 2, 3, 4 }));
}

TEST(MultilineListTest, ToolTipsTakeTheListFontAndStayOnTheScreen)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(13);
    font.setBold(true);
    const LogFont description = CToolTipWnd::LogFontOf(font);
    EXPECT_EQ(description.height, -13);
    EXPECT_EQ(description.weight, 700);
    EXPECT_EQ(description.GetFaceName(), L"DejaVu Sans");

    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const QRect work = screen->availableGeometry();
    const QSize size(120, 40);
    // Inside: where the mouse is.
    EXPECT_EQ(CToolTipWnd::PlaceOnScreen(work.center(), size), QRect(work.center(), size));
    // Past the bottom right corner: moved up and left by what sticks out, same size.
    const QRect corner = CToolTipWnd::PlaceOnScreen(work.bottomRight() - QPoint(10, 10), size);
    EXPECT_EQ(corner.size(), size);
    EXPECT_EQ(corner.bottom(), work.bottom());
    if (screen->geometry().right() == screen->virtualGeometry().right()
        && work.right() == screen->geometry().right()) {
        EXPECT_EQ(corner.right(), work.right());
    }
    // Never above or left of the screen.
    const QRect topLeft = CToolTipWnd::PlaceOnScreen(screen->geometry().topLeft() - QPoint(50, 50), size);
    EXPECT_EQ(topLeft.topLeft(), screen->geometry().topLeft());
}

} // namespace qor

namespace qor {

TEST(MultilineListTest, TheCaretRowShowsAFocusRectangleOnlyWithTheFocus)
{
    CRecordingList list;
    list.SetListStyle(LVS_NOCOLUMNHEADER);
    QPalette colours = list.palette();
    colours.setColor(QPalette::Base, Qt::white);
    list.setPalette(colours);
    FillOneLine(list, 4);
    list.ShowActive();
    // Ctrl-click twice: row 2 is the caret and not selected.
    list.Click(2, Qt::ControlModifier);
    list.Click(2, Qt::ControlModifier);
    ASSERT_EQ(list.GetCaretRow(), 2);
    ASSERT_FALSE(list.IsSelected(2));
    const QRect row = list.GetCellRect(0, 2);
    const auto framed = [&](const QImage& image) {
        // Some pixel of the row's left edge or top edge differs from the base colour.
        for (int y = row.top(); y < row.bottom(); ++y)
            if (image.pixelColor(row.left(), y) != Qt::white)
                return true;
        for (int x = row.left(); x < row.right(); ++x)
            if (image.pixelColor(x, row.top()) != Qt::white)
                return true;
        return false;
    };
    EXPECT_TRUE(framed(list.viewport()->grab().toImage()));
    list.clearFocus();
    EXPECT_FALSE(framed(list.viewport()->grab().toImage()));
}

} // namespace qor

namespace qor {

TEST(MultilineListTest, ShiftPageKeysGrowOrShrinkTheSelectionTowardsTheTarget)
{
    struct SCase {
        const char* name;
        bool down;
        int caret;
        int first, last; // selected rows first .. last
        std::vector<int> expect; // -1 stands for the last visible row (the page's target)
    };
    // With row 0 at the top the target of Page Down is the last visible row L, that of Page
    // Up row 0.
    const SCase cases[] = {
        { "down: from the caret to the target", true, 0, 0, 0, { 0, -1 } },
        { "down: caret before the last selected", true, 2, 2, 5, { 5, -1 } },
        { "down: beyond the target shrinks", true, 0, 0, 13, { -1, 13 } },
        { "up: caret after the first selected", false, 5, 3, 5, { 0, 3 } },
        { "up: from the caret to the target", false, 3, 3, 6, { 0, 6 } },
        { "up: the caret at the last selected shrinks", false, 6, 0, 6, { 0, 0 } },
    };
    for (const SCase& c : cases) {
        CRecordingList list;
        FillOneLine(list, 100);
        list.ShowActive();
        const int rowHeight = list.Line() + 5;
        const int lastVisible = (list.GetDataRect().height() - 5) / rowHeight;
        ASSERT_GT(lastVisible, 6);
        ASSERT_LT(lastVisible, 13);
        list.SetSelection(c.first, true);
        for (int row = c.first + 1; row <= c.last; ++row)
            list.SelectRow(row, true);
        list.SetCaretRow(c.caret);
        if (c.down)
            list.PageDownSelect(true, false);
        else
            list.PageUpSelect(true, false);
        const int from = c.expect[0] < 0 ? lastVisible : c.expect[0];
        const int to = c.expect[1] < 0 ? lastVisible : c.expect[1];
        std::vector<int> expected;
        for (int row = from; row <= to; ++row)
            expected.push_back(row);
        EXPECT_EQ(SelectedRows(list), expected) << c.name;
        EXPECT_EQ(list.GetCaretRow(), c.down ? lastVisible : 0) << c.name;
    }
}

} // namespace qor

namespace qor {

TEST(MultilineListTest, RowsThatComeToFitAreShownFromTheTopWithoutABar)
{
    CRecordingList list;
    FillOneLine(list, 100);
    list.ShowActive();
    list.verticalScrollBar()->setSliderPosition(list.verticalScrollBar()->maximum());
    ASSERT_GT(list.GetScrollY(), 0);
    list.SetDimensions(1, 3, false);
    EXPECT_FALSE(list.verticalScrollBar()->isVisible());
    EXPECT_EQ(list.GetScrollY(), 0);
    EXPECT_EQ(list.GetFirstVisibleRow(), 0);
}

} // namespace qor
