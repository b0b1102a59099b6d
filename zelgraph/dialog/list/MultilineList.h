// CMultilineList: a list window whose cells hold word-wrapped, multi-line texts, every row as
// tall as its tallest cell. It draws, scrolls and selects by itself (no per-row widgets) over
// a compact cell store, so that a million rows scroll and select smoothly. It is the base of
// the table list of script dialogs, which adds the table binding, the cell editors and the
// script events through the virtual hooks below.
//
// Points and rectangles are in the coordinates of the data area (the area's viewport: the
// widget less the header and the scroll bars), whose top left corner is (0, 0).
// Rows and columns count from 0; a true noRedraw changes the state only.
// Everything runs on the GUI thread.
#pragma once

#include <QAbstractScrollArea>
#include <QEvent>
#include <QFont>
#include <QPointer>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "zelgraph/dialog/list/ListCellModel.h"
#include "zelgraph/dialog/list/RowHeightIndex.h"
#include "zelgraph/dialog/list/RowSelection.h"

class QHeaderView;
class QKeyEvent;
class QMouseEvent;

namespace qor {

// Window styles of the list.
inline constexpr std::uint32_t LVS_SINGLESEL = 0x0004;
inline constexpr std::uint32_t LVS_EDITLABELS = 0x0200;
inline constexpr std::uint32_t LVS_NOCOLUMNHEADER = 0x4000;
inline constexpr std::uint32_t LVS_NOSORTHEADER = 0x8000;
// Extended style: grid lines.
inline constexpr std::uint32_t LVS_EX_GRIDLINES = 0x0001;

// The fields of a column record SetColumn applies.
inline constexpr unsigned LVCF_FMT = 0x1;
inline constexpr unsigned LVCF_WIDTH = 0x2;
inline constexpr unsigned LVCF_TEXT = 0x4;
inline constexpr unsigned LVCF_SUBITEM = 0x8;
inline constexpr int LVCFMT_LEFT = 0;
inline constexpr int LVCFMT_RIGHT = 1;
inline constexpr int LVCFMT_CENTER = 2;

// What SetColumn is given: the fields mask selects.
struct SListColumn {
    unsigned mask = 0;
    int fmt = LVCFMT_LEFT;
    int cx = 0;
    std::optional<std::wstring> text;
    int subItem = 0;
};

enum class EColumnAlign { Left, Right, Centre };

// A column: width in pixels, header text, alignment.
struct SListColumnRecord {
    int width = 100;
    std::wstring title;
    EColumnAlign align = EColumnAlign::Left;
};

// The scroll bars' object names.
inline constexpr const char* LIST_VSCROLL_NAME = "102";
inline constexpr const char* LIST_HSCROLL_NAME = "103";
// Horizontal line step in pixels.
inline constexpr int LIST_HLINE_STEP = 25;

// What the list made of a key.
enum class EListKeyResult {
    NotHandled, // not a key of the list (also a type-ahead key that matches no row)
    Done, // handled without moving the caret: no event
    Moved, // the caret moved; the selection command is posted
};

class CMultilineList : public QAbstractScrollArea {
    friend class CHeaderMouseWatch;

public:
    explicit CMultilineList(QWidget* parent = nullptr);
    ~CMultilineList() override;

    // Styles: LVS_ bits. The header is shown without LVS_NOCOLUMNHEADER and its items are
    // clickable without LVS_NOSORTHEADER.
    void SetListStyle(std::uint32_t style);
    std::uint32_t GetListStyle() const { return m_dwStyle; }
    bool IsSingleSelection() const { return (m_dwStyle & LVS_SINGLESEL) != 0; }
    bool IsHeaderShown() const { return (m_dwStyle & LVS_NOCOLUMNHEADER) == 0; }
    // LVS_EX_ bits; the previous ones.
    std::uint32_t SetExtendedStyle(std::uint32_t style);
    std::uint32_t GetExtendedStyle() const { return m_dwExtendedStyle; }

    // Dimensions and cells. Negative counts change nothing; shrinking deletes what lies
    // beyond (columns: their records and every row height too). SetItemText grows the list
    // to hold the cell (the scroll bars are left alone).
    void SetDimensions(int columns, int rows, bool noRedraw);
    void SetItemText(int column, int row, const std::wstring& text, bool noRedraw);
    std::wstring GetItemText(int column, int row) const;
    int GetColumnCount() const { return m_nColumnCount; }
    int GetRowCount() const { return m_nRowCount; }
    const CListCellModel& GetModel() const { return *m_pModel; }

    // Columns. SetColumn: false for a mask with bits above LVCF_SUBITEM (the known fields are
    // applied anyway). SetColumnWidth: -1 the widest of header and cells, -2 the header's.
    // GetColumnWidth: -1 out of range or without a record.
    bool SetColumn(int column, const SListColumn& record, bool noRedraw);
    void SetColumnWidth(int column, int width, bool noRedraw);
    int GetColumnWidth(int column) const;
    int GetAutoColumnWidth(int column, bool headerOnly);
    // Width of text in the font (the cell font when null).
    int GetStringWidth(const std::wstring& text, const QFont* font = nullptr) const;
    const std::map<int, SListColumnRecord>& GetColumns() const { return m_columns; }
    const QFont& GetCellFont() const { return m_cellFont; }
    const QFont& GetHeaderFont() const { return m_headerFont; }
    QHeaderView* GetHeader() const { return m_pHeader; }
    // With fill, the last column reaches at least the data area's right edge: it is widened
    // while the columns leave room and goes back towards the width last set for it (by
    // SetColumn, SetColumnWidth or a divider drag) when they do not. Kept on every resize.
    void SetLastColumnFill(bool fill);

    // Selection. In single-selection style the selection is the selected row; otherwise a
    // flag per row (GetSelectedRow is then the row of the last click).
    void SelectRow(int row, bool noRedraw);
    void DeselectRow(int row, bool noRedraw = true);
    void SetSelection(int row, bool noRedraw);
    void ClearSelection(bool noRedraw);
    int GetFirstSelectedRow() const;
    int GetLastSelectedRow() const;
    // Single selection: the row is the selected row; otherwise its flag.
    bool IsSelected(int row) const;
    int GetSelectedRow() const { return m_nSelectedRow; }
    int GetCaretRow() const { return m_nCaretRow; }
    void SetCaretRow(int row) { m_nCaretRow = row; }

    // Geometry. Heights are those of the rows as measured so far (a row is measured when it
    // is painted, hit-tested, made visible or stepped over, or when the bars are decided while
    // the rows might fit).
    int RowFromPoint(QPoint point);
    int ColumnFromPoint(QPoint point) const;
    int GetFirstVisibleRow();
    int GetLastVisibleRow();
    // Makes the row visible first; the data area with its own left edge for other rows.
    QRect GetRowRect(int row);
    QRect GetItemRect(int row) { return GetRowRect(row); }
    // The cell's rectangle as it is now (no scrolling); empty out of range.
    QRect GetCellRect(int column, int row);
    int GetRowHeight(int row);
    int GetRowY(int row);
    int GetColumnX(int column) const;
    int GetTotalHeight();
    int GetTotalWidth() const;
    QRect GetDataRect() const;
    int GetScrollX() const { return m_nScrollX; }
    int GetScrollY() const { return m_nScrollY; }
    // Sets both offsets (a refill of a list without selection starts at the top).
    void SetScrollOffsets(int x, int y);
    // Drops every row height (a width or font change).
    void InvalidateRowHeights();

    void EnsureRowVisible(int row, bool noRedraw);
    void EnsureColumnVisible(int column, bool noRedraw);
    // Horizontal offset += dx; vertically whole rows of the top row's height while dy allows.
    void Scroll(int dx, int dy);
    void PageDownSelect(bool extend, bool caretOnly);
    void PageUpSelect(bool extend, bool caretOnly);
    void UpdateScrollBars(bool keep);
    void LayoutChildren();

    // The scroll bars' steps (SB_ codes as QAbstractSlider actions).
    void VScrollAction(int action);
    void HScrollAction(int action);

    // The mouse as the list handles it (a derived list calls them from its own handlers).
    void OnLButtonDown(QPoint point, Qt::KeyboardModifiers modifiers);
    void OnLButtonDblClk(QPoint point, Qt::KeyboardModifiers modifiers);
    // One line step per message, whatever the delta.
    void OnMouseWheel(int delta);

    // The keys of the list: type-ahead on column 0 (a digit without Shift or Ctrl, a letter
    // without Ctrl), Home, End, Up, Down, Page Up and Page Down, with Shift extending the
    // selection and Ctrl moving only the caret in multiple selection.
    EListKeyResult NavigateKey(int key, Qt::KeyboardModifiers modifiers);
    // The row whose column-0 text begins with ch (ignoring case), searched cyclically after
    // the first selected row; with no row selected every row is examined. -1: none.
    int FindTypeAheadRow(wchar_t ch) const;

protected:
    // Notifications for a derived list (the base does nothing with them).
    // A press on a row (after its selection).
    virtual void OnRowClick(int row) { (void)row; }
    // A double click on a row.
    virtual void OnRowDoubleClick(int row) { (void)row; }
    // A click on a header item (only with a clickable header).
    virtual void OnColumnClick(int column) { (void)column; }
    // The end of a divider drag or a divider double click, after the width was applied.
    virtual void OnColumnResized(int column) { (void)column; }
    // Posted after every left press (delivered from the event loop, while the list lives).
    virtual void OnSelectionCommand() { }
    // Whether the wheel may scroll now (a derived list refuses while a cell editor is open).
    virtual bool IsWheelScrollAllowed() const { return true; }
    // A key press on the list; the base runs NavigateKey and leaves the keys it does not
    // handle to the parent (ignored).
    virtual void OnListKeyDown(QKeyEvent* event);

    // Posts OnSelectionCommand.
    void PostSelectionCommand();
    bool HasFocus() const { return hasFocus(); }

    // Qt.
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void changeEvent(QEvent* event) override;

private:
    void CreateChildren();
    void ApplyFonts();
    int LineHeight() const;
    // Measures the row when it has no height yet.
    int MeasureRow(int row);
    // Measures the row and the rows above it until their heights add up to span.
    void MeasureRowsEndingAt(int row, int span);
    // Measures rows from the first while all of them seem to fit in span.
    void MeasureRowsWhileFitting(int span);
    // The row whose span holds content y (measuring it), -1 below the last row.
    int RowAtContentY(int y);
    int ColumnWidthOrDefault(int column) const;
    // The last column widened to areaWidth (with the fill); true when a width changed.
    bool FitLastColumn(int areaWidth);
    void DrawRows(QPainter& painter, const QRect& data);
    void SyncHeader();
    void SetVScrollValue(int value);
    void OnHeaderSectionResized(int column, int newWidth);
    void OnHeaderHandleDoubleClicked(int column);
    void OnHeaderMouse(QEvent::Type type);
    // Selects from .. to (either order) as SelectRow would one by one.
    void SelectRange(int from, int to);
    // Deselects from .. to (from <= to; nothing otherwise).
    void DeselectRange(int from, int to);
    void SelectedBounds(int& first, int& last) const;
    EListKeyResult UpDownKey(bool down, bool shift, bool ctrl);
    EListKeyResult KeyMoved(int row);

    int m_nSelectedRow = -1;
    int m_nCaretRow = -1;
    int m_nScrollX = 0;
    int m_nScrollY = 0;
    int m_nColumnCount = 0;
    int m_nRowCount = 0;
    std::map<int, SListColumnRecord> m_columns;
    std::unique_ptr<CListCellModel> m_pModel;
    CRowHeightIndex m_heights;
    CRowSelection m_selected;
    std::uint32_t m_dwStyle = 0;
    std::uint32_t m_dwExtendedStyle = 0;
    QHeaderView* m_pHeader = nullptr;
    QFont m_cellFont;
    QFont m_headerFont;
    bool m_bChildrenCreated = false;
    bool m_bSettingBars = false;
    bool m_bSyncingHeader = false;
    bool m_bHeaderPressed = false;
    int m_nTrackedColumn = -1;
    bool m_bFillLastColumn = false;
    // The column the fill widened (-1: none) and the width last set for it.
    int m_nFillColumn = -1;
    int m_nFillBase = 0;
};

} // namespace qor
