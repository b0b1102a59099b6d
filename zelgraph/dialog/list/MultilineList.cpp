/*
 * Shows a table of word-wrapped texts in which a row is as high as its tallest cell. Texts live in
 * m_pModel, widths and titles in m_columns, and row heights in m_heights, which holds estimates
 * until MeasureRow is asked for a row. Changes of width or font drop the measured heights;
 * UpdateScrollBars then fits the last column, sets the bars and clamps m_nScrollX and m_nScrollY,
 * from which hit testing and painting work. Selection is kept as flags in m_selected and as one
 * row in m_nSelectedRow, and the selection mode decides which is asked. Calls with noRedraw leave
 * bars and repainting to the caller.
 */
#include "zelgraph/dialog/list/MultilineList.h"

#include <QFocusEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <climits>

namespace qor {

namespace {

// Row positions are summed in 64 bits, while Qt's geometry takes int. A content height of
// 3,000,000,000 becomes 2147483647 here; a plain cast would turn it negative.
int ClampToInt(std::int64_t value)
{
    return static_cast<int>(std::clamp<std::int64_t>(value, INT_MIN, INT_MAX));
}

// Gives the horizontal part only; DrawRows adds the vertical alignment and the wrapping flag. A
// value outside the enumeration also ends up left-aligned.
Qt::Alignment ToQtAlignment(EColumnAlign align)
{
    switch (align) {
    case EColumnAlign::Right:
        return Qt::AlignRight;
    case EColumnAlign::Centre:
        return Qt::AlignHCenter;
    case EColumnAlign::Left:
        break;
    }
    return Qt::AlignLeft;
}

// The length is passed along because a view need not end in a null character. The result is a
// copy, so it does not depend on the model's storage.
QString ToQString(std::wstring_view text)
{
    return QString::fromWCharArray(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

// Hands the presses and releases on the header to the list.
class CHeaderMouseWatch : public QObject {
public:
    // The parent is the header, so the watch is deleted with it. The list deletes the header in
    // its own destructor, which keeps m_list valid for as long as the watch exists.
    CHeaderMouseWatch(QObject* parent, CMultilineList& list)
        : QObject(parent)
        , m_list(list)
    {
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease)
            m_list.OnHeaderMouse(event->type());
        // The event is only observed: returning false lets the header go on with its own dragging
        // and clicking.
        return false;
    }

private:
    CMultilineList& m_list;
};

// The model must exist before CreateChildren attaches the header to it, and ApplyFonts must come
// before LayoutChildren, which derives the header's height from m_headerFont.
CMultilineList::CMultilineList(QWidget* parent)
    : QAbstractScrollArea(parent)
    , m_pModel(std::make_unique<CListCellModel>())
{
    setFocusPolicy(Qt::StrongFocus);
    // Qt no longer clears the viewport before a paint, which avoids flicker but obliges DrawRows
    // to cover the whole area itself.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setAutoFillBackground(false);
    verticalScrollBar()->setObjectName(LIST_VSCROLL_NAME);
    horizontalScrollBar()->setObjectName(LIST_HSCROLL_NAME);
    // Both bars start hidden. From here on UpdateScrollBars switches the policies between off and
    // on, and other methods read the policy as the sign that a bar is shown.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Qt emits actionTriggered after moving the slider position but before changing the value, so
    // the handler can still replace Qt's step by its own. Actions raised while UpdateScrollBars
    // sets the bars are dropped.
    connect(verticalScrollBar(), &QAbstractSlider::actionTriggered, this, [this](int action) {
        if (!m_bSettingBars)
            VScrollAction(action);
    });
    connect(horizontalScrollBar(), &QAbstractSlider::actionTriggered, this, [this](int action) {
        if (!m_bSettingBars)
            HScrollAction(action);
    });
    CreateChildren();
    ApplyFonts();
    LayoutChildren();
}

// The model is a member and would be destroyed before the base class deletes its child widgets, so
// the header cannot be left to Qt's parent ownership.
CMultilineList::~CMultilineList()
{
    // The header refers to the model; it goes first.
    delete m_pHeader;
    m_pHeader = nullptr;
}

// Runs its body once; the flag makes a further call harmless, where a second header would
// otherwise be created.
void CMultilineList::CreateChildren()
{
    if (m_bChildrenCreated)
        return;
    m_bChildrenCreated = true;
    m_pHeader = new QHeaderView(Qt::Horizontal, this);
    m_pHeader->setModel(m_pModel.get());
    // Matches the 100 that ColumnWidthOrDefault assumes for a column without a record.
    m_pHeader->setDefaultSectionSize(100);
    m_pHeader->setMinimumSectionSize(0);
    // The header must not stretch the last section by itself: FitLastColumn does that and keeps
    // the column's own width in m_nFillBase.
    m_pHeader->setStretchLastSection(false);
    m_pHeader->setHighlightSections(false);
    m_pHeader->setSectionResizeMode(QHeaderView::Interactive);
    m_pHeader->setFocusPolicy(Qt::NoFocus);
    m_pHeader->setSectionsClickable(true);
    // Watched by a filter of its own, which goes with the header (the list's own event filter
    // also sees its scroll bars while they are destroyed).
    m_pHeader->viewport()->installEventFilter(new CHeaderMouseWatch(m_pHeader, *this));
    // This signal comes both from the user's dragging and from resizeSection calls in SyncHeader;
    // OnHeaderSectionResized tells them apart by m_bSyncingHeader.
    connect(m_pHeader, &QHeaderView::sectionResized, this,
        [this](int column, int, int newWidth) { OnHeaderSectionResized(column, newWidth); });
    connect(m_pHeader, &QHeaderView::sectionHandleDoubleClicked, this,
        [this](int column) { OnHeaderHandleDoubleClicked(column); });
    connect(m_pHeader, &QHeaderView::sectionClicked, this, [this](int column) {
        if (!(m_dwStyle & LVS_NOSORTHEADER) && column >= 0 && column < m_nColumnCount)
            OnColumnClick(column);
    });
    m_pHeader->setVisible(IsHeaderShown());
}

// Takes over the widget's font, derives the bold header font from it and refreshes the row
// heights. The header's own height is not set here, so LayoutChildren has to follow.
void CMultilineList::ApplyFonts()
{
    m_cellFont = font();
    m_headerFont = m_cellFont;
    m_headerFont.setWeight(QFont::Bold);
    if (m_pHeader)
        m_pHeader->setFont(m_headerFont);
    const int line = QFontMetrics(m_cellFont).height();
    // Two fonts can share a line height and still differ in character widths. Texts may then wrap
    // at other places, so the measured heights are dropped in that case as well.
    if (line != m_heights.GetLineHeight())
        m_heights.SetLineHeight(line);
    else
        m_heights.InvalidateAll();
}

// The style decides whether the header is shown, and with it how high the viewport is. Hence the
// order: header visibility, layout, then the scroll bars, which depend on the viewport's size.
void CMultilineList::SetListStyle(std::uint32_t style)
{
    m_dwStyle = style;
    if (m_pHeader) {
        m_pHeader->setVisible(IsHeaderShown());
        m_pHeader->setSectionsClickable(!(style & LVS_NOSORTHEADER));
    }
    LayoutChildren();
    UpdateScrollBars(false);
    viewport()->update();
}

// Returns the former style so that a caller can restore it. Grid lines are looked up at paint time
// and take no room in the layout, so a repaint is enough.
std::uint32_t CMultilineList::SetExtendedStyle(std::uint32_t style)
{
    const std::uint32_t previous = m_dwExtendedStyle;
    m_dwExtendedStyle = style;
    viewport()->update();
    return previous;
}

// ---- cells and columns

void CMultilineList::SetDimensions(int columns, int rows, bool noRedraw)
{
    // Negative counts are ignored as a whole, and unchanged counts cost nothing.
    if (columns < 0 || rows < 0 || (columns == m_nColumnCount && rows == m_nRowCount))
        return;
    const bool columnsShrink = columns < m_nColumnCount;
    if (columnsShrink) {
        // The map is ordered by column, so everything from the new count upwards goes at once:
        // shrinking from 5 to 3 columns drops the records 3 and 4.
        m_columns.erase(m_columns.lower_bound(columns), m_columns.end());
        // The filled column's record is gone, so there is no width to restore; the next
        // FitLastColumn picks the new last column.
        if (m_nFillColumn >= columns)
            m_nFillColumn = -1;
    }
    // The model changes first because the RowHasText calls below must see the remaining columns
    // only.
    m_pModel->SetDimensions(columns, rows);
    m_heights.Resize(rows);
    if (columnsShrink) {
        // Rows may have lost their only texts.
        for (int row = 0; row < rows; ++row)
            m_heights.SetHasText(row, m_pModel->RowHasText(row));
        // A removed column may have held the tallest cell of a row, so every height has to be
        // found again.
        m_heights.InvalidateAll();
    }
    m_nColumnCount = columns;
    m_nRowCount = rows;
    if (!noRedraw) {
        UpdateScrollBars(false);
        viewport()->update();
    }
}

// Writing beyond the table enlarges it: a text for column 4, row 9 in a table of 3 columns and 5
// rows makes it 5 columns by 10 rows. Negative indexes are ignored.
void CMultilineList::SetItemText(int column, int row, const std::wstring& text, bool noRedraw)
{
    if (column < 0 || row < 0)
        return;
    // Grows without redrawing, since the repaint at the end covers both steps. The larger of each
    // old and new count is taken, so this never shrinks the table.
    if (column >= m_nColumnCount || row >= m_nRowCount)
        SetDimensions(std::max(column + 1, m_nColumnCount), std::max(row + 1, m_nRowCount), true);
    // When the model reports no change, the row keeps its measured height and nothing is
    // repainted.
    if (!m_pModel->Set(column, row, text))
        return;
    m_heights.Invalidate(row);
    m_heights.SetHasText(row, m_pModel->RowHasText(row));
    if (!noRedraw)
        viewport()->update();
}

// Returns a copy, which stays valid when the cell is changed later, unlike the view the model
// hands out.
std::wstring CMultilineList::GetItemText(int column, int row) const
{
    return std::wstring(m_pModel->Get(column, row));
}

// Applies just the fields named in the mask. The column is not compared with the column count, so
// a title or width can be given before the table has grown to it. The result is true when the mask
// holds no bits beyond format, width, text and subitem; the subitem is accepted but not stored.
bool CMultilineList::SetColumn(int column, const SListColumn& record, bool noRedraw)
{
    // The flag starts as true for a newly created record, so a new column is redrawn even if the
    // fields it is given equal the defaults.
    auto [it, changed] = m_columns.try_emplace(column);
    SListColumnRecord& target = it->second;
    if (record.mask & LVCF_FMT) {
        // Whatever is neither exactly left nor exactly right counts as centred, including a format
        // with extra bits set.
        const EColumnAlign align = record.fmt == LVCFMT_LEFT ? EColumnAlign::Left
            : record.fmt == LVCFMT_RIGHT                     ? EColumnAlign::Right
                                                             : EColumnAlign::Centre;
        changed |= align != target.align;
        target.align = align;
    }
    if ((record.mask & LVCF_TEXT) && record.text && *record.text != target.title) {
        target.title = *record.text;
        changed = true;
    }
    // For the filled column the caller's width is its own width, not the stretched one. It is
    // noted even when it equals the width now shown, because the next fit starts from m_nFillBase.
    if ((record.mask & LVCF_WIDTH) && column == m_nFillColumn)
        m_nFillBase = record.cx;
    if ((record.mask & LVCF_WIDTH) && record.cx != target.width) {
        target.width = record.cx;
        m_heights.InvalidateAll();
        changed = true;
    }
    if (changed && !noRedraw) {
        UpdateScrollBars(false);
        viewport()->update();
    }
    return (record.mask & ~(LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM)) == 0;
}

// Width -1 fits the column to its title and texts, -2 to its title alone; other negative widths
// are ignored. The two codes are resolved first, so the rest deals with pixels.
void CMultilineList::SetColumnWidth(int column, int width, bool noRedraw)
{
    if (column < 0 || column >= m_nColumnCount)
        return;
    if (width == -1)
        width = GetAutoColumnWidth(column, false);
    else if (width == -2)
        width = GetAutoColumnWidth(column, true);
    if (width < 0)
        return;
    // Must come before the early return below: a column stretched from 80 to 250 and now set to
    // 250 keeps its shown width, yet its own width changes from 80 to 250.
    if (column == m_nFillColumn)
        m_nFillBase = width;
    auto [it, created] = m_columns.try_emplace(column);
    if (!created && it->second.width == width)
        return;
    it->second.width = width;
    m_heights.InvalidateAll();
    if (!noRedraw) {
        UpdateScrollBars(false);
        viewport()->update();
    }
}

// Returns -1 for a column out of range and also for one whose record was never created. Layout
// code that needs a usable number asks ColumnWidthOrDefault.
int CMultilineList::GetColumnWidth(int column) const
{
    if (column < 0 || column >= m_nColumnCount)
        return -1;
    const auto it = m_columns.find(column);
    return it == m_columns.end() ? -1 : it->second.width;
}

int CMultilineList::ColumnWidthOrDefault(int column) const
{
    const auto it = m_columns.find(column);
    return it == m_columns.end() ? 100 : it->second.width;
}

// Switching off gives the filled column its own width back. m_nFillColumn is cleared after that,
// since it names the column to restore.
void CMultilineList::SetLastColumnFill(bool fill)
{
    if (fill == m_bFillLastColumn)
        return;
    m_bFillLastColumn = fill;
    if (!fill && m_nFillColumn >= 0) {
        SetColumnWidth(m_nFillColumn, m_nFillBase, true);
        m_nFillColumn = -1;
    }
    UpdateScrollBars(false);
    viewport()->update();
}

// Widens the last column to the right edge of the area but never below its own width. With columns
// of 100 and 150 and a last one of 80, an area of 500 gives it 500 - 250 = 250, while an area of
// 300 leaves it at 80. Returns whether a width changed, so that UpdateScrollBars can bring the
// header up to date again.
bool CMultilineList::FitLastColumn(int areaWidth)
{
    if (!m_bFillLastColumn)
        return false;
    bool changed = false;
    const int last = m_nColumnCount - 1;
    // A column that is no longer the last goes back to its own width.
    if (m_nFillColumn >= 0 && m_nFillColumn != last) {
        const auto it = m_columns.find(m_nFillColumn);
        if (it != m_columns.end() && it->second.width != m_nFillBase) {
            it->second.width = m_nFillBase;
            changed = true;
        }
        m_nFillColumn = -1;
    }
    // With no columns last is -1, which the test below rejects. A last column without a record is
    // left alone as well.
    const auto it = m_columns.find(last);
    if (last >= 0 && it != m_columns.end()) {
        // The width is remembered as the column's own only when it becomes the filled one. On
        // later calls it is already stretched, and taking it again would keep the column from
        // shrinking with the window.
        if (m_nFillColumn != last) {
            m_nFillColumn = last;
            m_nFillBase = it->second.width;
        }
        const int width = std::max(m_nFillBase, areaWidth - GetColumnX(last));
        if (width != it->second.width) {
            it->second.width = width;
            changed = true;
        }
    }
    if (changed)
        m_heights.InvalidateAll();
    return changed;
}

// Finds the widest text measured on one line, without wrapping. It visits every row unless
// headerOnly is set, so the cost grows with the table; the title counts only while the header is
// shown.
int CMultilineList::GetAutoColumnWidth(int column, bool headerOnly)
{
    int width = 0;
    if (IsHeaderShown())
        width = GetStringWidth(m_columns[column].title);
    if (!headerOnly) {
        const QFontMetrics metrics(m_cellFont);
        for (int row = 0; row < m_nRowCount; ++row) {
            const std::wstring_view text = m_pModel->Get(column, row);
            if (!text.empty())
                width = std::max(width, metrics.horizontalAdvance(ToQString(text)));
        }
    }
    return width;
}

// A null font stands for the cell font.
int CMultilineList::GetStringWidth(const std::wstring& text, const QFont* font) const
{
    return QFontMetrics(font ? *font : m_cellFont).horizontalAdvance(QString::fromStdWString(text));
}

// ---- selection

void CMultilineList::SelectRow(int row, bool noRedraw)
{
    // In single selection, or when nothing is selected yet, the row becomes the whole selection.
    // Otherwise it is added: selecting 3 and then 5 in multiple selection leaves both flagged and
    // m_nSelectedRow at -1, as there is no longer one selected row.
    if (IsSingleSelection() || GetFirstSelectedRow() < 0) {
        SetSelection(row, noRedraw);
        return;
    }
    if (row < 0 || row >= m_nRowCount)
        return;
    m_nSelectedRow = -1;
    m_selected.Set(row, true);
    if (!noRedraw)
        viewport()->update();
}

// In single selection any valid row clears all flags, not just its own. It does not repaint; the
// mouse handlers that call it do so themselves.
void CMultilineList::DeselectRow(int row, bool)
{
    if (row < 0 || row >= m_nRowCount)
        return;
    if (row == m_nSelectedRow)
        m_nSelectedRow = -1;
    if (IsSingleSelection())
        m_selected.Clear();
    else
        m_selected.Set(row, false);
}

// Row -1 clears the selection, while any other row out of range leaves it as it was.
void CMultilineList::SetSelection(int row, bool noRedraw)
{
    if (row == -1) {
        ClearSelection(noRedraw);
        return;
    }
    if (row < 0 || row >= m_nRowCount)
        return;
    m_selected.Clear();
    m_selected.Set(row, true);
    m_nSelectedRow = row;
    if (!noRedraw)
        viewport()->update();
}

// Both forms of the selection are reset together; with one left over, SelectedBounds could still
// report a row in single selection.
void CMultilineList::ClearSelection(bool noRedraw)
{
    m_nSelectedRow = -1;
    m_selected.Clear();
    if (!noRedraw)
        viewport()->update();
}

// The mode picks the source: m_nSelectedRow in single selection, the lowest flagged row otherwise.
// A negative result means that nothing is selected.
int CMultilineList::GetFirstSelectedRow() const
{
    return IsSingleSelection() ? m_nSelectedRow : m_selected.First(m_nRowCount);
}

int CMultilineList::GetLastSelectedRow() const
{
    return IsSingleSelection() ? m_nSelectedRow : m_selected.Last(m_nRowCount);
}

bool CMultilineList::IsSelected(int row) const
{
    if (row < 0)
        return false;
    return IsSingleSelection() ? row == m_nSelectedRow : m_selected.Test(row);
}

void CMultilineList::SelectedBounds(int& first, int& last) const
{
    // A row counts as selected by its flag or, in single selection, as the selected row.
    first = m_selected.First(m_nRowCount);
    last = m_selected.Last(m_nRowCount);
    // The two ends differ because -1 means none: std::min(-1, 4) would keep -1 as the first row,
    // whereas std::max(-1, 4) already gives 4 as the last.
    if (IsSingleSelection() && m_nSelectedRow >= 0) {
        first = first < 0 ? m_nSelectedRow : std::min(first, m_nSelectedRow);
        last = std::max(last, m_nSelectedRow);
    }
}

void CMultilineList::SelectRange(int from, int to)
{
    // Selecting the rows one by one: single selection ends with the last; multiple
    // selection with all of them flagged (the selected row stays only for one row that
    // started an empty selection).
    const int step = from <= to ? 1 : -1;
    // With an end outside the table, SelectRow judges each row and skips the invalid ones. The
    // loop tests for the end after the call, so both ends are included in either direction.
    if (from < 0 || to < 0 || from >= m_nRowCount || to >= m_nRowCount) {
        for (int row = from;; row += step) {
            SelectRow(row, true);
            if (row == to)
                break;
        }
        return;
    }
    if (IsSingleSelection()) {
        SetSelection(to, true);
        return;
    }
    // The first row goes through SelectRow, which replaces an empty selection and otherwise adds
    // to it.
    SelectRow(from, true);
    if (from != to) {
        // The ends keep the direction of the call: from 7 to 4 this passes 6 and 4, so SetRange
        // receives them in descending order.
        m_selected.SetRange(from + step, to, true);
        m_nSelectedRow = -1;
    }
}

// Clamps the range to the table and does nothing if it is empty, which PageDownSelect relies on:
// with first and target both 5 it asks for rows 5 to 4.
void CMultilineList::DeselectRange(int from, int to)
{
    from = std::max(from, 0);
    to = std::min(to, m_nRowCount - 1);
    if (from > to)
        return;
    if (m_nSelectedRow >= from && m_nSelectedRow <= to)
        m_nSelectedRow = -1;
    if (IsSingleSelection())
        m_selected.Clear();
    else
        m_selected.SetRange(from, to, false);
}

// ---- geometry

QRect CMultilineList::GetDataRect() const
{
    // The rectangle is in viewport coordinates. Header and scroll bars lie outside the viewport,
    // so callers need not subtract them.
    return viewport()->rect();
}

// Measures on demand and stores the result, so wrapping is computed once per row until its height
// is invalidated. Measuring can change the total height and the position of later rows; values
// read before the call may be stale afterwards.
int CMultilineList::MeasureRow(int row)
{
    if (m_heights.IsMeasured(row))
        return m_heights.Height(row);
    // A row is at least one pixel high, even without text. The searches and the bound in
    // MeasureRowsWhileFitting need heights above zero.
    int height = 1;
    if (m_pModel->RowHasText(row)) {
        const QFontMetrics metrics(m_cellFont);
        for (int column = 0; column < m_nColumnCount; ++column) {
            const std::wstring_view text = m_pModel->Get(column, row);
            if (text.empty())
                continue;
            // The 4 pixels are the inset of 2 on each side that DrawRows leaves. Both places must
            // use the same width and wrapping flag, or painted texts would break into more lines
            // than were measured.
            const QRect bounds
                = metrics.boundingRect(QRect(0, 0, std::max(ColumnWidthOrDefault(column) - 4, 0), 0),
                    Qt::TextWordWrap, ToQString(text));
            // A wrapped text 32 pixels high gives a row of 37. DrawRows takes 4 of these off
            // again, leaving 33 for the text.
            height = std::max(height, bounds.height() + 5);
        }
    }
    m_heights.SetMeasured(row, height);
    return height;
}

// Walks upwards from the row until span pixels are covered or the first row is reached. Rows
// further up may stay estimated, since they cannot share a view of that height with the given row.
void CMultilineList::MeasureRowsEndingAt(int row, int span)
{
    int height = 0;
    for (; row >= 0 && height < span; --row)
        height += MeasureRow(row);
}

void CMultilineList::MeasureRowsWhileFitting(int span)
{
    // An estimate is never taller than the row it stands for: once the total exceeds the
    // span, the rows do not fit whatever the rest measure. Until then there are at most span
    // rows, each at least one pixel high.
    for (int row = 0; row < m_nRowCount && GetTotalHeight() <= span; ++row)
        MeasureRow(row);
}

int CMultilineList::RowAtContentY(int y)
{
    // Measuring a row never moves it, only the rows after it; so the search goes on from a
    // measured row until the row found holds y.
    int row = m_heights.RowAt(y);
    // RowAt answers with a negative row for a position outside the content, which ends the search
    // with -1.
    while (row >= 0) {
        const int height = MeasureRow(row);
        if (y < m_heights.Y(row) + height)
            return row;
        row = m_heights.RowAt(y);
    }
    return -1;
}

int CMultilineList::GetRowHeight(int row)
{
    return row >= 0 && row < m_nRowCount ? MeasureRow(row) : 0;
}

// The row count itself is accepted and gives the lower end of the content. Rows above that are not
// measured yet enter with their estimates.
int CMultilineList::GetRowY(int row)
{
    return ClampToInt(m_heights.Y(std::clamp(row, 0, m_nRowCount)));
}

// Sums the widths of the columns to the left, so passing the column count gives the total width,
// as GetTotalWidth does.
int CMultilineList::GetColumnX(int column) const
{
    int x = 0;
    for (int c = 0; c < column && c < m_nColumnCount; ++c)
        x += ColumnWidthOrDefault(c);
    return x;
}

// Mixes measured and estimated heights, so the value can grow as rows are measured; read it again
// after any call that measures.
int CMultilineList::GetTotalHeight()
{
    return ClampToInt(m_heights.Total());
}

int CMultilineList::GetTotalWidth() const
{
    return GetColumnX(m_nColumnCount);
}

// Takes a point in viewport coordinates: with a scroll offset of 200, y 30 looks up content
// position 230. Returns -1 outside the data area and below the last row. It is not const because
// the search may measure rows.
int CMultilineList::RowFromPoint(QPoint point)
{
    const QRect area = GetDataRect();
    if (!area.contains(point))
        return -1;
    return RowAtContentY(point.y() + m_nScrollY - area.top());
}

// Returns -1 to the right of the last column. A column of width 0 is never hit, as it does not
// move the right edge that x is compared with.
int CMultilineList::ColumnFromPoint(QPoint point) const
{
    const QRect area = GetDataRect();
    if (!area.contains(point))
        return -1;
    const int x = point.x() + m_nScrollX - area.left();
    int right = 0;
    for (int column = 0; column < m_nColumnCount; ++column) {
        right += ColumnWidthOrDefault(column);
        if (x < right)
            return column;
    }
    return -1;
}

// Probes 5 pixels inside the corner, so a row with only 3 pixels left at the top does not count as
// visible; the next one is returned.
int CMultilineList::GetFirstVisibleRow()
{
    const QRect area = GetDataRect();
    return RowFromPoint(QPoint(area.left() + 5, area.top() + 5));
}

// The probe lies 5 pixels above the lower edge. It returns -1 when the rows end higher up, which
// PageDownSelect replaces by the last row.
int CMultilineList::GetLastVisibleRow()
{
    const QRect area = GetDataRect();
    return RowFromPoint(QPoint(area.left() + 5, area.top() + area.height() - 5));
}

// Scrolls the row into view first, so the call can change the offsets and repaint. A row out of
// range yields the whole data area.
QRect CMultilineList::GetRowRect(int row)
{
    EnsureRowVisible(row, false);
    const QRect area = GetDataRect();
    const int left = area.left() - m_nScrollX;
    if (row < 0 || row >= m_nRowCount)
        return area;
    const int top = area.top() - m_nScrollY + GetRowY(row);
    // The rectangle starts at the scrolled left edge and ends at the right edge of the data area:
    // with an offset of 40 and an area 300 wide it begins at -40 and is 340 wide.
    return QRect(left, top, area.right() + 1 - left, MeasureRow(row));
}

// Unlike GetRowRect it does not scroll, so the result may lie outside the view. A cell that does
// not exist gives an empty rectangle.
QRect CMultilineList::GetCellRect(int column, int row)
{
    if (column < 0 || column >= m_nColumnCount || row < 0 || row >= m_nRowCount)
        return {};
    const QRect area = GetDataRect();
    return QRect(area.left() - m_nScrollX + GetColumnX(column), area.top() - m_nScrollY + GetRowY(row),
        ColumnWidthOrDefault(column), MeasureRow(row));
}

// Stores the offsets unchecked and without repainting; the next UpdateScrollBars clamps them to
// the ranges of the bars.
void CMultilineList::SetScrollOffsets(int x, int y)
{
    m_nScrollX = x;
    m_nScrollY = y;
}

void CMultilineList::InvalidateRowHeights()
{
    m_heights.InvalidateAll();
}

void CMultilineList::EnsureRowVisible(int row, bool noRedraw)
{
    if (row < 0 || row >= m_nRowCount)
        return;
    const int view = GetDataRect().height();
    // Rows above it that are still estimated would push it out of the view once painted.
    MeasureRowsEndingAt(row, view);
    const int height = MeasureRow(row);
    const int y = GetRowY(row);
    // The height of all other rows together. Read after the measuring above, so that it agrees
    // with the row's height and position.
    const int others = GetTotalHeight() - height;
    int pos = m_nScrollY;
    if (y < pos) {
        // Reached when the offset lies beyond the other rows, as when PageDownSelect sets it to
        // the total height. With ten rows of 20 and a view of 100, an offset of 200 first becomes
        // 100, the end of the content. Row 7 at 140 is then in view and the offset stays; row 3 at
        // 60 is still above it, so the offset becomes 60.
        if (others < pos)
            pos = std::max(MeasureRow(m_nRowCount - 1) + others - view, 0);
        if (y < pos)
            pos = y;
    } else {
        // A row that is already fully in view changes nothing, not even an offset of -1 set by the
        // paging methods; their final UpdateScrollBars raises that to 0.
        if (y + height <= pos + view)
            return;
        // Moves just far enough to show the row at the lower edge: a row of 20 at 180 in a view of
        // 100 gives 100. A row as high as the view or higher is aligned by its top instead, so
        // that its beginning can be read.
        pos = height < view ? y + height - view : y;
    }
    m_nScrollY = pos;
    if (!noRedraw) {
        UpdateScrollBars(false);
        viewport()->update();
    }
}

void CMultilineList::EnsureColumnVisible(int column, bool noRedraw)
{
    if (column < 0 || column >= m_nColumnCount)
        return;
    const int x = GetColumnX(column);
    const int width = GetColumnWidth(column);
    const int view = GetDataRect().width();
    if (x < m_nScrollX)
        m_nScrollX = x;
    if (x + width <= m_nScrollX + view)
        return;
    // A column at least as wide as the view shows its left edge; a narrower one is brought to the
    // right edge.
    m_nScrollX = width < view ? x + width - view : x;
    if (!noRedraw) {
        UpdateScrollBars(false);
        viewport()->update();
    }
}

void CMultilineList::Scroll(int dx, int dy)
{
    m_nScrollX += dx;
    const int top = RowAtContentY(m_nScrollY);
    if (top < 0)
        return;
    const int height = MeasureRow(top);
    for (int row = top; row + 1 < m_nRowCount && dy >= height; ++row) {
        m_nScrollY += height;
        dy -= height;
    }
}

// ---- scroll bars

void CMultilineList::UpdateScrollBars(bool keep)
{
    // Switching a bar resizes the viewport, and resizeEvent calls this method again. The flag
    // turns the nested call away and also keeps the slider handlers and scrollContentsBy from
    // overwriting the offsets meanwhile.
    if (m_bSettingBars)
        return;
    m_bSettingBars = true;
    // With keep, bars may appear but not disappear, and the header is synchronised only if the
    // last column was refitted. VScrollAction uses it so that a bar does not vanish while it is
    // being operated.
    if (!keep)
        SyncHeader();
    QScrollBar* vertical = verticalScrollBar();
    QScrollBar* horizontal = horizontalScrollBar();
    // A bar shown or hidden changes the other's page and the room of a filled last column;
    // further passes settle them.
    bool fitted = false;
    // Example: an area of 300 by 200 with content 290 wide and 250 high needs the vertical bar. If
    // that takes 17 pixels, only 283 remain, so the second pass turns on the horizontal bar too.
    // The loop stops early once a pass switches nothing.
    for (int pass = 0; pass < 3; ++pass) {
        bool toggled = false;
        const QRect area = GetDataRect();
        // Widths come before heights, because a changed column wraps its texts differently and
        // drops the measured rows.
        fitted |= FitLastColumn(area.width());
        MeasureRowsWhileFitting(area.height());
        const int total = GetTotalHeight();
        if (total > area.height()) {
            if (verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOn) {
                setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
                toggled = true;
            }
        } else if (!keep && verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff) {
            setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            toggled = true;
        }
        const int totalWidth = GetTotalWidth();
        if (totalWidth > area.width()) {
            if (horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOn) {
                setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
                toggled = true;
            }
        } else if (!keep && horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff) {
            setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            toggled = true;
        }
        if (!toggled)
            break;
        LayoutChildren();
    }
    // Read again, since the passes above may have changed the viewport.
    const QRect area = GetDataRect();
    // Without its bar an offset would leave rows out of reach: it goes back to 0.
    if (verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn) {
        // The range must be set before the value, because the bar clamps the value to it. Content
        // of 500 in a view of 200 gives 0 to 300, so an offset of 500 is read back as 300.
        vertical->setRange(0, std::max(GetTotalHeight() - area.height(), 0));
        vertical->setPageStep(std::max(area.height(), 1));
        vertical->setValue(std::max(m_nScrollY, 0));
        m_nScrollY = vertical->value();
    } else {
        vertical->setRange(0, 0);
        m_nScrollY = 0;
    }
    if (horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOn) {
        horizontal->setRange(0, std::max(GetTotalWidth() - area.width(), 0));
        horizontal->setPageStep(std::max(area.width(), 1));
        horizontal->setValue(std::max(m_nScrollX, 0));
        m_nScrollX = horizontal->value();
    } else {
        horizontal->setRange(0, 0);
        m_nScrollX = 0;
    }
    // The header took its widths before the last column was fitted, so it needs them once more.
    if (fitted)
        SyncHeader();
    if (m_pHeader)
        m_pHeader->setOffset(m_nScrollX);
    m_bSettingBars = false;
}

// Copies widths, titles and alignments from m_columns to the header. While the flag is set,
// OnHeaderSectionResized ignores the signals this causes; otherwise they would be taken for a
// user's drag. The former flag value is restored, so a nested call does not end the protection
// early.
void CMultilineList::SyncHeader()
{
    if (!m_pHeader || !IsHeaderShown())
        return;
    const bool syncing = m_bSyncingHeader;
    m_bSyncingHeader = true;
    for (int column = 0; column < m_nColumnCount && column < m_pHeader->count(); ++column) {
        const auto it = m_columns.find(column);
        const SListColumnRecord record = it == m_columns.end() ? SListColumnRecord {} : it->second;
        if (m_pHeader->sectionSize(column) != record.width)
            m_pHeader->resizeSection(column, record.width);
        m_pModel->SetHeader(column, QString::fromStdWString(record.title), ToQtAlignment(record.align));
    }
    m_bSyncingHeader = syncing;
}

// The header sits in a margin reserved above the viewport and has the viewport's width, so its
// sections line up with the columns. A hidden header takes no margin.
void CMultilineList::LayoutChildren()
{
    if (!m_pHeader)
        return;
    const int headerHeight = IsHeaderShown() ? QFontMetrics(m_headerFont).height() + 6 : 0;
    setViewportMargins(0, headerHeight, 0, 0);
    if (IsHeaderShown()) {
        // Must be read after the margins are set, since they move the viewport.
        const QRect view = viewport()->geometry();
        m_pHeader->setGeometry(view.left(), view.top() - headerHeight, view.width(), headerHeight);
        m_pHeader->setOffset(m_nScrollX);
    }
}

// Replaces Qt's fixed steps by steps of whole row heights. It starts from m_nScrollY, not from the
// slider, which Qt has already moved by its own step.
void CMultilineList::VScrollAction(int action)
{
    QScrollBar* bar = verticalScrollBar();
    const int view = GetDataRect().height();
    int pos = m_nScrollY;
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub: {
        const int top = std::max(RowAtContentY(m_nScrollY), 0);
        // Going up moves by the height of the row above the top one. At row 0 its own height is
        // subtracted, and the clamp below stops at 0.
        pos -= GetRowHeight(top > 0 ? top - 1 : 0);
        break;
    }
    case QAbstractSlider::SliderSingleStepAdd: {
        const int top = RowAtContentY(m_nScrollY);
        // Moves on only while the rows from the top one downwards do not fit the view.
        if (top >= 0 && GetTotalHeight() - GetRowY(top) > view)
            pos += GetRowHeight(top);
        break;
    }
    case QAbstractSlider::SliderPageStepSub:
        pos -= view;
        break;
    case QAbstractSlider::SliderPageStepAdd:
        // Less than a full page remains: with a total of 500, a view of 200 and an offset of 150,
        // 150 pixels are left, so the offset becomes 300, the end. Content shorter than the view
        // gives a negative offset, which is clamped below.
        if (GetTotalHeight() - pos - view < view)
            pos = GetTotalHeight() - view;
        else
            pos += view;
        break;
    default:
        // The thumb (dragged or moved to an end).
        if (bar->sliderPosition() == m_nScrollY)
            return;
        pos = bar->sliderPosition();
        break;
    }
    m_nScrollY = std::max(pos, 0);
    // The range follows the rows measured on the way.
    UpdateScrollBars(true);
    // Qt copies the slider position into the value after the handler returns, so the position must
    // hold the row-based offset by then.
    bar->setSliderPosition(m_nScrollY);
    viewport()->update();
}

void CMultilineList::HScrollAction(int action)
{
    QScrollBar* bar = horizontalScrollBar();
    const int view = GetDataRect().width();
    const int total = GetTotalWidth();
    int pos = m_nScrollX;
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub:
        pos -= LIST_HLINE_STEP;
        break;
    case QAbstractSlider::SliderSingleStepAdd:
        if (total - pos > view)
            pos += LIST_HLINE_STEP;
        break;
    case QAbstractSlider::SliderPageStepSub:
        pos -= view;
        break;
    case QAbstractSlider::SliderPageStepAdd:
        // The last page is cut to what is left: a total of 700, a view of 300 and an offset of 200
        // give a step of 200 instead of 300.
        pos += std::min(total - view - pos, view);
        break;
    default:
        pos = bar->sliderPosition();
        break;
    }
    m_nScrollX = std::max(pos, 0);
    UpdateScrollBars(false);
    bar->setSliderPosition(m_nScrollX);
    viewport()->update();
}

// Qt calls this when a bar's value changes. The base class is not called and no pixels are
// shifted; the viewport is repainted from the new offsets. While UpdateScrollBars is at work it
// sets the offsets itself, so they are not read back here.
void CMultilineList::scrollContentsBy(int, int)
{
    if (!m_bSettingBars) {
        if (verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn)
            m_nScrollY = verticalScrollBar()->value();
        if (horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOn)
            m_nScrollX = horizontalScrollBar()->value();
    }
    if (m_pHeader)
        m_pHeader->setOffset(m_nScrollX);
    viewport()->update();
}

// ---- paging

void CMultilineList::PageDownSelect(bool extend, bool caretOnly)
{
    // The first press takes the caret to the last visible row, and a press with the caret already
    // there turns the page. With extend the selection grows or shrinks along the way; with
    // caretOnly it stays as it is.
    if (m_nRowCount <= 0)
        return;
    const int last = m_nRowCount - 1;
    int target = GetLastVisibleRow();
    if (target < 0)
        target = last;
    if (target == m_nCaretRow && target != last) {
        // The caret row comes to the top; the page ends at the last row visible then.
        m_nScrollY = GetTotalHeight();
        // The offset beyond the content sends EnsureRowVisible into its scroll-up branch, which
        // puts the row at the top or as near to it as the end of the content allows. With rows of
        // 20, a view of 100 and the caret on row 4, the offset becomes 80 and the new target is
        // row 8.
        EnsureRowVisible(m_nCaretRow, false);
        target = GetLastVisibleRow();
        if (target < 0)
            target = last;
        // An offset of -1 lies above each row, so the scroll-down branch is taken and the target
        // ends at the lower edge, fully visible.
        m_nScrollY = -1;
        EnsureRowVisible(target, false);
    }
    if (extend) {
        int first = -1;
        int lastSelected = -1;
        SelectedBounds(first, lastSelected);
        const int caret = m_nCaretRow;
        // The caret is above the end of the selection and the page jumps past that end, so the
        // selection turns over: rows 3 to 6 with the caret on 3 and target 10 become rows 6 to 10.
        if (caret < lastSelected && lastSelected < target) {
            ClearSelection(false);
            SelectRange(lastSelected, target);
        } else if (first != caret || lastSelected < target) {
            // Rows from the caret down to the target (none when the caret lies below it).
            if (caret <= target)
                SelectRange(std::max(caret, 0), target);
        } else {
            // The caret is the upper end and the target lies inside the selection, which shrinks
            // from above: rows 3 to 12 with target 10 leave rows 10 to 12.
            DeselectRange(first, target - 1);
        }
    } else if (!caretOnly) {
        SetSelection(target, false);
    }
    m_nCaretRow = target;
    UpdateScrollBars(false);
    viewport()->update();
}

void CMultilineList::PageUpSelect(bool extend, bool caretOnly)
{
    // The mirror image of PageDownSelect: the first press goes to the first visible row, the next
    // one turns the page upwards.
    if (m_nRowCount <= 0)
        return;
    int target = GetFirstVisibleRow();
    if (target < 0)
        target = 0;
    if (target == m_nCaretRow && target > 0) {
        // The caret row comes to the bottom; the page ends at the first row visible then.
        m_nScrollY = -1;
        EnsureRowVisible(m_nCaretRow, false);
        target = std::max(GetFirstVisibleRow(), 0);
        // The offset beyond the content makes EnsureRowVisible align the target with the upper
        // edge, the counterpart of the -1 used when paging down.
        m_nScrollY = GetTotalHeight();
        EnsureRowVisible(target, false);
    }
    if (extend) {
        int first = -1;
        int lastSelected = -1;
        SelectedBounds(first, lastSelected);
        const int caret = m_nCaretRow;
        // The selection turns over at its upper end: rows 6 to 9 with the caret on 9 and target 2
        // become rows 6 to 2, selected in descending order.
        if (target < first && first < caret) {
            ClearSelection(false);
            SelectRange(first, target);
        } else if (lastSelected != caret || target < first) {
            // Rows from the caret up to the target (none without a caret or above it).
            if (caret >= target)
                SelectRange(caret, target);
        } else {
            // The caret is the lower end and the target lies inside the selection: rows 2 to 9
            // with target 4 leave rows 2 to 4.
            DeselectRange(target + 1, lastSelected);
        }
    } else if (!caretOnly) {
        SetSelection(target, false);
    }
    m_nCaretRow = target;
    UpdateScrollBars(false);
    viewport()->update();
}

// ---- mouse and keys

void CMultilineList::OnLButtonDown(QPoint point, Qt::KeyboardModifiers modifiers)
{
    if (!hasFocus())
        setFocus(Qt::MouseFocusReason);
    // A press to the right of the last column clears the selection. The caret stays, and the
    // selection command is still posted below.
    if (ColumnFromPoint(point) < 0) {
        ClearSelection(false);
    } else {
        // Saved before m_nSelectedRow is overwritten, as the single selection below needs to know
        // which row was selected before the press.
        const int previous = m_nSelectedRow;
        const int row = RowFromPoint(point);
        m_nSelectedRow = row;
        if (row >= 0) {
            EnsureRowVisible(row, false);
            m_nCaretRow = row;
            const bool ctrl = (modifiers & Qt::ControlModifier) != 0;
            const bool shift = (modifiers & Qt::ShiftModifier) != 0;
            if (IsSingleSelection()) {
                // Ctrl toggles: with row 4 selected, a press on row 4 deselects it and does not
                // select it again, while a press on row 6 moves the selection there. Without Ctrl,
                // a press on the selected row leaves it selected.
                if (ctrl) {
                    if (previous >= 0)
                        DeselectRow(previous);
                    if (previous != row)
                        SelectRow(row, false);
                } else if (previous != row) {
                    if (previous >= 0)
                        DeselectRow(previous);
                    SelectRow(row, false);
                }
            } else {
                // Shift extends the flagged rows from their outer ends, not from the caret. With
                // rows 4 to 6 flagged, a press on 2 adds 2 and 3, a press on 9 adds 7 to 9, and a
                // press on 5 changes nothing.
                if (shift) {
                    const int first = m_selected.First(m_nRowCount);
                    const int last = m_selected.Last(m_nRowCount);
                    if (first < 0)
                        m_selected.Set(row, true);
                    else if (row < first)
                        m_selected.SetRange(row, first - 1, true);
                    else if (row > last)
                        m_selected.SetRange(last + 1, row, true);
                } else if (ctrl) {
                    m_selected.Set(row, !m_selected.Test(row));
                } else {
                    m_selected.Clear();
                    m_selected.Set(row, true);
                }
            }
            viewport()->update();
            // Called after selection and caret are up to date, so the handler can query them.
            OnRowClick(row);
        }
    }
    PostSelectionCommand();
}

void CMultilineList::OnLButtonDblClk(QPoint point, Qt::KeyboardModifiers modifiers)
{
    // A double click on an unfocused list only gives it the focus; no row is selected or
    // activated.
    if (!hasFocus()) {
        setFocus(Qt::MouseFocusReason);
        return;
    }
    const int previous = m_nSelectedRow;
    const int row = RowFromPoint(point);
    m_nSelectedRow = row;
    if (row < 0)
        return;
    EnsureRowVisible(row, false);
    if (IsSingleSelection()) {
        if (previous >= 0 && previous != row)
            DeselectRow(previous);
        if (previous != row)
            SelectRow(row, false);
    } else {
        // Ctrl keeps the other flagged rows; without it the row becomes the only one.
        if (!(modifiers & Qt::ControlModifier))
            m_selected.Clear();
        m_selected.Set(row, true);
    }
    viewport()->update();
    OnRowDoubleClick(row);
}

// Only the sign of delta counts, so 120 and 15 both move by one row. A delta of 0, as from a
// purely horizontal wheel movement, does nothing.
void CMultilineList::OnMouseWheel(int delta)
{
    if (delta == 0 || !IsWheelScrollAllowed())
        return;
    VScrollAction(delta > 0 ? QAbstractSlider::SliderSingleStepSub : QAbstractSlider::SliderSingleStepAdd);
}

// Queued, so the command runs from the event loop after the mouse handler has returned and sees
// the selection as it is then. With this as context object, Qt drops the call if the list is
// destroyed first.
void CMultilineList::PostSelectionCommand()
{
    QMetaObject::invokeMethod(
        this, [this] { OnSelectionCommand(); }, Qt::QueuedConnection);
}

// An ignored key event is passed on by Qt to the parent widget, so keys that NavigateKey does not
// handle still reach the dialog.
void CMultilineList::OnListKeyDown(QKeyEvent* event)
{
    if (NavigateKey(event->key(), event->modifiers()) == EListKeyResult::NotHandled)
        event->ignore();
    else
        event->accept();
}

// Presses of other buttons are accepted too, which keeps them from reaching the parent.
void CMultilineList::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        OnLButtonDown(event->position().toPoint(), event->modifiers());
    event->accept();
}

// Qt sends this event in place of the second press, so OnLButtonDown runs once for a double click.
void CMultilineList::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        OnLButtonDblClk(event->position().toPoint(), event->modifiers());
    event->accept();
}

void CMultilineList::mouseReleaseEvent(QMouseEvent* event)
{
    // Presses do all the work; the release is taken so that it goes no further.
    event->accept();
}

// Accepted even when the list does not scroll, so that an enclosing scroll area does not move
// instead.
void CMultilineList::wheelEvent(QWheelEvent* event)
{
    OnMouseWheel(event->angleDelta().y());
    event->accept();
}

void CMultilineList::keyPressEvent(QKeyEvent* event)
{
    OnListKeyDown(event);
}

// Highlight colour and caret frame depend on the focus, so gaining or losing it needs a repaint.
void CMultilineList::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update();
}

void CMultilineList::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

// The header is fitted to the new viewport before the bars are worked out. If UpdateScrollBars
// itself caused the resize, its nested call returns at once and the running one goes on with the
// new size.
void CMultilineList::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    LayoutChildren();
    UpdateScrollBars(false);
}

void CMultilineList::changeEvent(QEvent* event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        // The header's height follows from its font, and the page of the bars from the header's
        // height, so this order matters.
        ApplyFonts();
        LayoutChildren();
        UpdateScrollBars(false);
        viewport()->update();
    } else if (event->type() == QEvent::PaletteChange) {
        viewport()->update();
    }
}

// ---- header

void CMultilineList::OnHeaderSectionResized(int column, int newWidth)
{
    // Changes made by SyncHeader come from m_columns already and must not be written back.
    if (m_bSyncingHeader || column < 0 || column >= m_nColumnCount)
        return;
    // Noted before the test for an unchanged width, so that the release can report the column even
    // if the drag's last step changed nothing.
    if (m_bHeaderPressed)
        m_nTrackedColumn = column;
    // The dragged width becomes the filled column's own width; if it leaves room at the right, the
    // next fit widens the column again.
    if (column == m_nFillColumn)
        m_nFillBase = newWidth;
    if (newWidth == ColumnWidthOrDefault(column))
        return;
    // Rows re-wrap on every step of a divider drag.
    m_columns[column].width = newWidth;
    m_heights.InvalidateAll();
    UpdateScrollBars(false);
    viewport()->update();
}

void CMultilineList::OnHeaderHandleDoubleClicked(int column)
{
    if (column < 0 || column >= m_nColumnCount)
        return;
    // The new width reaches the header through SyncHeader, whose signals are ignored, so
    // OnColumnResized has to be called here explicitly.
    SetColumnWidth(column, -1, false);
    OnColumnResized(column);
}

void CMultilineList::OnHeaderMouse(QEvent::Type type)
{
    // The header has no end-of-drag signal: the release after a press that resized a
    // section ends the drag.
    if (type == QEvent::MouseButtonPress) {
        m_bHeaderPressed = true;
        // Cleared at each press, so a click that resizes nothing reports no column on release.
        m_nTrackedColumn = -1;
    } else if (type == QEvent::MouseButtonRelease && m_bHeaderPressed) {
        m_bHeaderPressed = false;
        const int column = m_nTrackedColumn;
        // The column is copied and the field reset before the queued call, which runs after the
        // header has handled the release itself. A press that follows cannot change the column
        // reported.
        m_nTrackedColumn = -1;
        if (column >= 0 && column < m_nColumnCount)
            QMetaObject::invokeMethod(
                this, [this, column] { OnColumnResized(column); }, Qt::QueuedConnection);
    }
}

// ---- painting

void CMultilineList::paintEvent(QPaintEvent*)
{
    // Draws the whole data area whatever part Qt asked for; the painter clips to the exposed
    // region.
    QPainter painter(viewport());
    DrawRows(painter, GetDataRect());
}

// Starts at the row under the scroll offset and stops below the area, so the cost depends on the
// visible rows. Rows are measured as they are reached; the bars are not adjusted here.
void CMultilineList::DrawRows(QPainter& painter, const QRect& area)
{
    const QPalette& colours = palette();
    painter.fillRect(area, colours.color(QPalette::Base));
    if (m_nRowCount <= 0 || m_nColumnCount <= 0)
        return;
    int row = RowAtContentY(m_nScrollY);
    if (row < 0)
        return;
    painter.setFont(m_cellFont);
    const QPen gridPen(colours.color(QPalette::Text), 1);
    const bool focused = hasFocus();
    const bool grid = (m_dwExtendedStyle & LVS_EX_GRIDLINES) != 0;
    // Usually above the area when the first row is partly scrolled out: with an offset of 30 and
    // the row at 20, drawing starts at -10.
    int top = area.top() - m_nScrollY + GetRowY(row);
    for (; row < m_nRowCount && top <= area.bottom(); ++row) {
        const int height = MeasureRow(row);
        const bool selected = IsSelected(row);
        int x = area.left() - m_nScrollX;
        for (int column = 0; column < m_nColumnCount; ++column) {
            const auto it = m_columns.find(column);
            const int width = it == m_columns.end() ? 100 : it->second.width;
            // Columns outside the area are not drawn, but x still advances past them, since the
            // grid and the caret frame use it as the right end of the row.
            if (x < area.right() + 1 && x + width > area.left()) {
                QColor textColour = colours.color(QPalette::Text);
                if (selected) {
                    // Filled cell by cell, so the highlight ends with the last column. Without the
                    // focus a paler colour is used and the text keeps its normal one.
                    painter.fillRect(QRect(x, top, width, height),
                        colours.color(focused ? QPalette::Highlight : QPalette::Midlight));
                    if (focused)
                        textColour = colours.color(QPalette::HighlightedText);
                }
                const std::wstring_view text = m_pModel->Get(column, row);
                // An inset of 2 pixels on each side leaves no room for text in a column of 4
                // pixels or less.
                if (!text.empty() && width > 4) {
                    const Qt::Alignment align
                        = it == m_columns.end() ? Qt::AlignLeft : ToQtAlignment(it->second.align);
                    painter.setPen(textColour);
                    // Width, wrapping and font must match MeasureRow, which sized the row for
                    // exactly this rectangle.
                    painter.drawText(QRect(x + 2, top + 2, width - 4, std::max(height - 4, 0)),
                        static_cast<int>(align | Qt::AlignTop | Qt::TextWordWrap), ToQString(text));
                }
            }
            x += width;
        }
        const int bottom = top + height;
        if (grid) {
            painter.setPen(gridPen);
            painter.drawLine(area.left(), bottom, x, bottom);
            int lineX = area.left() - m_nScrollX;
            for (int column = 0; column < m_nColumnCount && lineX <= area.right(); ++column) {
                lineX += ColumnWidthOrDefault(column);
                painter.drawLine(lineX, top, lineX, bottom);
            }
        }
        if (focused && row == m_nCaretRow) {
            // A dotted frame, drawn whatever the style does with focus frames.
            painter.setPen(QPen(colours.color(QPalette::Text), 1, Qt::DotLine));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(QRect(QPoint(area.left(), top), QPoint(x - 1, bottom - 1)));
        }
        top = bottom;
    }
}

} // namespace qor
