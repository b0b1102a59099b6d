// The table list's binding and its two transfers: Put (table → list) and List2TableCol
// (list → table).
#include "zelgraph/dialog/list/SPListCtrl.h"

#include <algorithm>
#include <climits>

#include "base/codes/ErrorCode.h"
#include "base/number/SimpleEval.h"
#include "base/shell/ItemObject.h"
#include "base/shell/ShellMessages.h"
#include "runtime/display/DialogItemInfo.h"
#include "runtime/items/ShellTable.h"
#include "zelgraph/display/GuiItemLock.h"
#include "zelgraph/window/ToolTipWnd.h"

namespace qor {

// Releases the bound table when the transfer that bound it ends, also by an exception.
class CListRelease {
public:
    // With release false the guard does nothing. A Put running inside List2TableCol uses that, so
    // the lock stays with the outer transfer until it ends.
    CListRelease(CSPListCtrl& list, bool release)
        : m_list(list)
        , m_release(release)
    {
    }
    ~CListRelease()
    {
        if (m_release)
            m_list.ReleaseTable();
    }
    // A copy would unlock the same table a second time.
    CListRelease(const CListRelease&) = delete;
    CListRelease& operator=(const CListRelease&) = delete;

private:
    CSPListCtrl& m_list;
    bool m_release;
};

CSPListCtrl::CSPListCtrl(QWidget* parent, CCtrlHost& host, std::wstring variable, std::wstring table,
    int options, std::uint32_t style)
    : CSPCtrlWindow<CMultilineList, CSPCtrl>(parent, host, std::move(variable))
    , m_strTable(std::move(table))
    , m_nOptions(options)
{
    SetListStyle(style);
    // Widths from the contents leave no room unused: the last column takes the rest of the
    // list, as a list sized to its texts with the last column sized to the header does.
    SetLastColumnFill((options & LISTOPT_AUTO_WIDTHS) != 0);
    // Without tracking, Qt reports mouse moves only while a button is held.
    viewport()->setMouseTracking(true);
}

CSPListCtrl::~CSPListCtrl()
{
    // The editors go first, while the list can still take their end records; deleted, they
    // send none.
    delete m_pCombo.data();
    delete m_pEdit.data();
    ReleaseTable();
}

int CSPListCtrl::GetClassOrdinal() const
{
    return DIALOGCLASS_LISTVIEW;
}

// ---- binding --------------------------------------------------------------------------------

CItemRef CSPListCtrl::FindTable(const std::wstring& name)
{
    // A share keeps the table while the list uses it.
    return Host().FindShellItem(name, ITEM_TABLE);
}

// Finds the table by name and takes its lock within a bounded wait. Call it only while no table is
// bound: it drops the old pointer without unlocking. On false the list stays unbound and there is
// nothing to release.
bool CSPListCtrl::BindTable()
{
    m_pTable = nullptr;
    m_tableRef = CItemRef();
    if (GetVariable().empty() || m_strTable.empty())
        return false;
    CItemRef found = FindTable(m_strTable);
    // The cast relies on FindTable asking for ITEM_TABLE items only.
    auto* table = static_cast<CShellTable*>(found.Get());
    if (!table || !table->TryLock(kGuiItemLockMs, false))
        return false;
    m_pTable = table;
    m_tableRef = std::move(found);
    return true;
}

void CSPListCtrl::ReleaseTable()
{
    // Unlock comes before the share is dropped, since the share may be what keeps the table alive.
    // A second call finds a null pointer and does nothing.
    if (m_pTable)
        m_pTable->Unlock();
    m_pTable = nullptr;
    m_tableRef = CItemRef();
}

int CSPListCtrl::UnitWidth() const
{
    // Measured in this list's own cell font every time: lists may differ in font.
    return GetStringWidth(L"A");
}

// False if the variable cannot be read or its text is no integer expression. The number is not
// checked against the rows; each caller does that itself.
bool CSPListCtrl::ReadRowVariable(int& row)
{
    std::wstring text;
    return ReadVariable(text) && EvaluateInteger(text, row);
}

// ---- column records -------------------------------------------------------------------------

const SColProperties* CSPListCtrl::GetColumnRecord(int column) const
{
    // Both bounds are needed: there is one record per table field, which can be more than the
    // columns shown.
    if (column < 0 || column >= GetColumnCount() || column >= static_cast<int>(m_colProperties.size()))
        return nullptr;
    return &m_colProperties[static_cast<std::size_t>(column)];
}

bool CSPListCtrl::IsColumnEditable(int column) const
{
    const SColProperties* r = GetColumnRecord(column);
    return r && r->bEditable;
}

bool CSPListCtrl::AcceptsFreeText(int column) const
{
    const SColProperties* r = GetColumnRecord(column);
    return r && r->bEditable && r->bFreeText && !r->strValues.empty();
}

bool CSPListCtrl::GetDefaultValue(int column, std::wstring& text) const
{
    const SColProperties* r = GetColumnRecord(column);
    return r && qor::GetDefaultValue(*r, text);
}

bool CSPListCtrl::GetUserDefault(int column, std::wstring& text) const
{
    const SColProperties* r = GetColumnRecord(column);
    return r && qor::GetUserDefault(*r, text);
}

// FillRows asks strictly, so a column without a record ends the transfer by an exception, and
// CListRelease then frees the table. WriteBack asks leniently and skips such a column.
int CSPListCtrl::GetColumnField(int column, bool strict) const
{
    if (const SColProperties* r = GetColumnRecord(column))
        return r->nField;
    if (!strict)
        return -1;
    if (m_colProperties.empty())
        throw std::wstring(L"pColProperties is NULL in List2TableCol");
    throw std::wstring(L"index out of bounds in List2TableCol");
}

bool CSPListCtrl::IsRowSelected(int row) const
{
    return IsSelected(row);
}

void CSPListCtrl::SetRowSelected(int row, bool select, bool noRedraw)
{
    if (select)
        SelectRow(row, noRedraw);
    else
        DeselectRow(row, noRedraw);
}

// ---- Put ------------------------------------------------------------------------------------

int CSPListCtrl::Put()
{
    // List2TableCol calls Put with the table already bound. Binding again would take the lock
    // twice, and releasing here would pull the table from under the caller.
    const bool bindsHere = m_pTable == nullptr;
    if (bindsHere && !BindTable())
        return kGuiTransferFailed;
    const CListRelease release(*this, bindsHere);
    CShellTable& table = *m_pTable;
    if (table.GetNumEntries() != m_nEntryCount)
        m_nEntryCount = table.GetNumEntries();
    const bool single = IsSingleSelection();
    // Taking the flags uses them up, so the failure path below has to hand them back for the next
    // Put to see the change.
    const std::uint32_t flags = table.TakeChangeFlags(0);
    const bool rebuild
        = m_colProperties.empty() || GetColumnCount() < 1 || (flags & CShellTable::CHANGED_DEFINITIONS);
    // Flags of 0 or 1 alone leave the rows as they are. Any higher bit, a rebuild or a pending
    // sort click fills them again.
    const bool refill = rebuild || flags > 1 || m_nSortColumn >= 0;
    const double unit = UnitWidth();
    if (rebuild) {
        // Every value table is read before anything changes: one held elsewhere leaves the
        // list as it was, and the table's change flags with it.
        std::vector<SListColumnLayout> columns;
        if (!ReadListColumns(
                table, unit, [this](const std::wstring& name) { return FindTable(name); }, columns)) {
            table.SetChanged(flags);
            return kGuiTransferFailed;
        }
        if (m_nOptions & LISTOPT_EDITABLE)
            SetListStyle(GetListStyle() | LVS_EDITLABELS);
        // From here on nothing fails softly: the value tables are already read into columns, and
        // the list can be changed.
        ApplyColumns(columns, unit);
    } else if (m_nOptions & LISTOPT_EDITABLE) {
        SetListStyle(GetListStyle() | LVS_EDITLABELS);
    }
    if (refill)
        FillRows(unit);
    ApplySelection(single, refill, flags);
    // The list now counts as in step with the table, so edits still recorded are forgotten.
    // List2TableCol therefore writes them back before it calls Put.
    m_bCellsChanged = false;
    m_editedCells.clear();
    UpdateScrollBars(false);
    viewport()->update();
    return 0;
}

void CSPListCtrl::ApplyColumns(const std::vector<SListColumnLayout>& columns, double unitWidth)
{
    CShellTable& table = *m_pTable;
    SetExtendedStyle((m_nOptions & LISTOPT_GRID) | 0x20);
    // One fresh record per field, at least one. This also drops the user values remembered from
    // earlier edits.
    m_colProperties.assign(
        static_cast<std::size_t>(std::max(table.GetNumFields(false), 1)), SColProperties {});
    const int entries = table.GetNumEntries();
    int c = 0;
    for (const SListColumnLayout& column : columns) {
        if (c >= static_cast<int>(m_colProperties.size()))
            break;
        m_colProperties[static_cast<std::size_t>(c)] = column.record;
        // The column gets the wider of its layout width and its header plus 8 pixels. With a unit
        // of 7, a layout width of 10 gives 70 pixels, but a header of 90 pixels makes it 98.
        // Values beyond the int range are capped first, as converting them would be undefined.
        const double pixels = unitWidth * column.layoutWidth;
        const int headerWidth = GetStringWidth(column.record.strHeader) + 8;
        const int width = headerWidth > pixels ? headerWidth
            : pixels >= 2147483647.0           ? INT_MAX
                                               : static_cast<int>(pixels);
        // The list grows column by column, so that column c exists before its settings are
        // applied.
        if (c >= GetColumnCount())
            SetDimensions(c + 1, entries, true);
        SListColumn record;
        record.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
        record.fmt = column.rightAligned ? LVCFMT_RIGHT : LVCFMT_LEFT;
        record.cx = width;
        record.text = column.record.strHeader;
        // The field number travels with the column, since the two can differ when not all fields
        // are shown.
        record.subItem = column.record.nField;
        SetColumn(c, record, true);
        ++c;
    }
    // Columns left over from a wider earlier layout are removed.
    if (c != GetColumnCount())
        SetDimensions(c, entries, true);
}

void CSPListCtrl::FillRows(double unitWidth)
{
    CShellTable& table = *m_pTable;
    if (table.CountEntries(true) == 0)
        SetScrollOffsets(0, 0);
    const int rows = table.GetNumEntries();
    if (rows != GetRowCount())
        SetDimensions(GetColumnCount(), rows, true);
    // A header click only leaves its column in m_nSortColumn; the sorting happens here, under the
    // table's lock and before the rows are read.
    if (m_nSortColumn >= 0) {
        const int field = GetColumnField(m_nSortColumn, true);
        std::wstring header;
        double width = 0;
        bool align = false, sortable = false, descending = false, editable = false;
        if (table.GetFieldLayout(field, header, width, align, sortable, descending, editable) && sortable) {
            // The first click sorts in the direction stored with the field, the same column
            // again in the other one.
            if (m_nSortColumn == m_nLastSortColumn)
                descending = !descending;
            const int fields[1] = { field };
            const int directions[1] = { descending ? 1 : 0 };
            table.Sort(1, fields, directions, false);
            // The direction used is stored with the field, which is what makes the next click on
            // this column turn it round: stored 0 sorts by 1, then stored 1 sorts by 0.
            table.SetFieldLayout(field, -1.0, descending ? 1 : 0, editable ? 1 : 0);
            // Flags raised by the sort and the layout update are dropped, as the rows are about to
            // be filled anyway and the next Put need not do it again.
            table.TakeChangeFlags(0);
        }
        // The click is used up even if the field is not sortable; otherwise every later Put would
        // refill for it.
        m_nLastSortColumn = m_nSortColumn;
        m_nSortColumn = -1;
    }
    const bool autoWidths = (m_nOptions & LISTOPT_AUTO_WIDTHS) != 0;
    const int columns = GetColumnCount();
    std::vector<int> measured(static_cast<std::size_t>(std::max(columns, 0)), 0);
    SetDimensions(columns, rows, true);
    const int fields = table.GetNumFields(false);
    std::wstring text;
    int row = 0;
    // Row n shows the n-th entry that NextEntry yields. ApplySelection, List2TableCol and
    // WriteBack walk the entries the same way and depend on this pairing.
    for (int entry = -1; table.NextEntry(entry) && row < rows; ++row) {
        for (int c = 0; c < columns; ++c) {
            const int field = GetColumnField(c, true);
            if (field < 0 || field >= fields || !table.FormatCell(entry, field, text))
                continue;
            if (autoWidths) {
                // Text plus 8 pixels, and 16 more in columns with a value list: a 50 pixel text
                // needs 58, or 74 with a list.
                int w = GetStringWidth(text) + 8;
                if (!m_colProperties[static_cast<std::size_t>(c)].strValues.empty())
                    w += 16;
                measured[static_cast<std::size_t>(c)] = std::max(measured[static_cast<std::size_t>(c)], w);
            }
            SetItemText(c, row, text, true);
        }
    }
    // A single-selection list with rows always gets a selected row: the variable's if it is in
    // range, else row 0.
    if (IsSingleSelection() && row > 0) {
        int selected = 0;
        if (!ReadRowVariable(selected) || selected < 0 || selected >= GetRowCount())
            selected = 0;
        SetRowSelected(selected, true, true);
    }
    if (autoWidths) {
        for (int c = 0; c < columns; ++c) {
            SColProperties& record = m_colProperties[static_cast<std::size_t>(c)];
            std::wstring header;
            double width = 0;
            bool align = false, sortable = false, descending = false, editable = false;
            if (!table.GetFieldLayout(record.nField, header, width, align, sortable, descending, editable))
                continue;
            const QFont& bold = GetHeaderFont();
            const int headerWidth
                = GetStringWidth(record.strHeader.empty() ? L" " : record.strHeader, &bold) + 16;
            SetColumnWidth(c, std::max(headerWidth, measured[static_cast<std::size_t>(c)]), true);
            // This is the width stored with the field, in pixels, not the one just set.
            // List2TableCol compares against it, so a measured width that differs counts as a
            // changed one.
            record.dWidth = unitWidth * width;
        }
    }
}

void CSPListCtrl::ApplySelection(bool single, bool refill, std::uint32_t flags)
{
    CShellTable& table = *m_pTable;
    if (single) {
        // The variable moves the caret; the selection itself changes only in a refill.
        int row = 0;
        if (ReadRowVariable(row) && row >= 0 && row < GetRowCount()) {
            SetCaretRow(row);
            if (m_nOptions & LISTOPT_KEEP_VISIBLE)
                EnsureRowVisible(row, false);
        }
        return;
    }
    // With several selectable rows the selection mirrors the entries' tags, and is left alone when
    // neither the rows nor the tags changed.
    if (!refill && !(flags & CShellTable::CHANGED_TAGS))
        return;
    ClearSelection(true);
    bool first = true;
    int row = 0;
    for (int entry = -1; table.NextEntry(entry); ++row) {
        if (!table.IsTagged(entry))
            continue;
        SetRowSelected(row, true, true);
        if (first) {
            int caret = 0;
            // The caret is set once, at the first tagged row: to the variable's row if that is
            // valid, else to the tagged row itself.
            SetCaretRow(ReadRowVariable(caret) && caret >= 0 && caret < GetRowCount() ? caret : row);
            first = false;
        }
    }
    const int selected = GetFirstSelectedRow();
    if (selected >= 0 && (m_nOptions & LISTOPT_KEEP_VISIBLE))
        EnsureRowVisible(selected, false);
}

// ---- List2TableCol --------------------------------------------------------------------------

int CSPListCtrl::List2TableCol()
{
    // The lock is held from here to the return, across the nested Put, so the tags, cells and sort
    // are applied to one state of the table.
    if (!BindTable())
        return kGuiTransferFailed;
    const CListRelease release(*this, true);
    CShellTable& table = *m_pTable;
    const bool single = IsSingleSelection();
    const double unit = UnitWidth();
    int row = 0;
    // Tags are set before the sort, while row numbers still match the entries. Put then finds the
    // selection again by tag, wherever the entries have moved.
    for (int entry = -1; table.NextEntry(entry); ++row)
        table.SetTag(entry, IsRowSelected(row) ? 1 : 0);
    // Edited cells go back before a pending sort refills the rows from the table, which
    // would otherwise put the table's old texts over them.
    if (m_bCellsChanged)
        WriteBack(unit);
    if (m_nSortColumn >= 0)
        Put();
    // This comes after a pending sort, so the row number written is the one in the new order.
    WriteVariable(std::to_wstring(single ? GetFirstSelectedRow() : GetCaretRow()));
    for (int c = 0; c < GetColumnCount() && c < static_cast<int>(m_colProperties.size()); ++c) {
        SColProperties& record = m_colProperties[static_cast<std::size_t>(c)];
        const int width = GetColumnWidth(c);
        // Widths are compared in pixels but stored in units: 84 pixels at a unit of 7 are stored
        // as 12. Columns that were not resized leave the field untouched.
        if (width == record.dWidth)
            continue;
        record.dWidth = width;
        // A unit of 0, from a font without a measurable width, would divide by zero.
        if (unit > 0)
            table.SetFieldLayout(record.nField, width / unit, -1, IsColumnEditable(c) ? 1 : 0);
    }
    return 0;
}

void CSPListCtrl::WriteBack(double unitWidth)
{
    (void)unitWidth;
    CShellTable& table = *m_pTable;
    const int fields = table.GetNumFields(false);
    // Only the cells the user edited go back: writing every shown (formatted, scaled) text
    // back would round the table's numbers to their display format.
    auto next = m_editedCells.begin();
    int row = 0;
    for (int entry = -1; next != m_editedCells.end() && table.NextEntry(entry); ++row) {
        for (; next != m_editedCells.end() && next->first == row; ++next) {
            const int field = GetColumnField(next->second, false);
            if (field >= 0 && field < fields)
                table.SetCell(entry, field, GetItemText(next->second, row));
        }
    }
    // Edits whose row or field no longer exists are dropped here as well.
    m_editedCells.clear();
    m_bCellsChanged = false;
}

// ---- events ---------------------------------------------------------------------------------

void CSPListCtrl::NotifyDialog(std::uint32_t shellMessage)
{
    Host().OnControlEvent(shellMessage, GetControlId(), nullptr);
}

// The code passed is 0, unlike in NotifyDialog: the control's id is the first number in the text
// instead. The text is handed over to the host.
void CSPListCtrl::PostCellEvent(std::uint32_t shellMessage, std::wstring text)
{
    Host().OnControlEvent(shellMessage, 0, std::make_unique<std::wstring>(std::move(text)));
}

} // namespace qor
