/*
 * Stores a list's cell texts per column and presents them to Qt views as a flat table. Data
 * requests and Get read straight from a column's character pool, while Set writes through the
 * column, keeps the count of non-empty cells per row in step and then announces the changed cell.
 * Resizing goes through SetDimensions, which wraps each change in the matching Qt begin and end
 * calls so that attached views follow. The column, title and alignment vectors always share one
 * length, and every column holds as many cells as the model has rows.
 */
#include "zelgraph/dialog/list/ListCellModel.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace qor {

// Dropped texts stay in the pool and are only counted as garbage; a later Set reclaims them
// through Compact. When no cell is left the pool is cleared at once.
void CColumnTexts::Resize(int rows)
{
    const auto n = static_cast<std::size_t>(std::max(rows, 0));
    for (std::size_t row = n; row < m_cells.size(); ++row)
        m_nGarbage += m_cells[row].length;
    m_cells.resize(n);
    if (m_cells.empty()) {
        m_pool.clear();
        m_nGarbage = 0;
    }
}

// The view points into the pool, so it holds only until the next Set or Resize of this column.
std::wstring_view CColumnTexts::Get(int row) const
{
    if (row < 0 || static_cast<std::size_t>(row) >= m_cells.size())
        return {};
    const SCell& cell = m_cells[row];
    return std::wstring_view(m_pool.data() + cell.offset, cell.length);
}

// The row must exist, because m_cells is indexed unchecked; CListCellModel::Set tests the range
// first.
bool CColumnTexts::Set(int row, std::wstring_view text)
{
    SCell& cell = m_cells[row];
    if (Get(row) == text)
        return false;
    // "Alpha" replaced by "Beta" keeps its offset, takes length 4 and leaves 1 character of
    // garbage. Going back to 5 characters then no longer fits and appends to the pool.
    if (text.size() <= cell.length) {
        // Written over the old text in place.
        std::copy(text.begin(), text.end(), m_pool.begin() + cell.offset);
        m_nGarbage += cell.length - text.size();
        cell.length = static_cast<std::uint32_t>(text.size());
        return true;
    }
    m_nGarbage += cell.length;
    // Emptied before compacting, so that Compact does not carry the old text over and reset the
    // garbage count with it still in the pool.
    cell = SCell {};
    // With 10000 characters in the pool, 5000 of garbage are not yet enough and 5001 are. The
    // floor of 4096 keeps small pools from being rewritten again and again.
    if (m_nGarbage > m_pool.size() / 2 && m_nGarbage > 4096)
        Compact();
    // Offsets are 32 bits wide, so the pool's end must stay within that range.
    if (m_pool.size() + text.size() > std::numeric_limits<std::uint32_t>::max())
        throw std::length_error("CColumnTexts: column text too large");
    SCell& target = m_cells[row];
    target.offset = static_cast<std::uint32_t>(m_pool.size());
    target.length = static_cast<std::uint32_t>(text.size());
    m_pool.insert(m_pool.end(), text.begin(), text.end());
    return true;
}

// Copies the live texts in row order into a fresh pool and points each cell at its new place. Cell
// lengths and the cell vector itself stay as they are, so references to cells survive.
void CColumnTexts::Compact()
{
    std::vector<wchar_t> pool;
    pool.reserve(m_pool.size() - std::min(m_nGarbage, m_pool.size()));
    for (SCell& cell : m_cells) {
        const auto offset = static_cast<std::uint32_t>(pool.size());
        pool.insert(pool.end(), m_pool.begin() + cell.offset, m_pool.begin() + cell.offset + cell.length);
        cell.offset = offset;
    }
    m_pool = std::move(pool);
    m_nGarbage = 0;
}

int CListCellModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a cell, and cells of a table have no children.
    return parent.isValid() ? 0 : m_nRows;
}

int CListCellModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : Columns();
}

QVariant CListCellModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid())
        return {};
    const std::wstring_view text = Get(index.column(), index.row());
    return QString::fromWCharArray(text.data(), static_cast<qsizetype>(text.size()));
}

QVariant CListCellModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= Columns())
        return {};
    if (role == Qt::DisplayRole)
        return m_titles[section];
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(m_alignments[section] | Qt::AlignVCenter);
    return {};
}

// Removals come before insertions, and new columns come last so that they are created with the
// final row count. Going from 10 rows to 4 announces the removal of rows 4 to 9. Negative sizes
// count as 0.
void CListCellModel::SetDimensions(int columns, int rows)
{
    columns = std::max(columns, 0);
    rows = std::max(rows, 0);
    const int oldColumns = Columns();
    if (columns < oldColumns) {
        beginRemoveColumns(QModelIndex(), columns, oldColumns - 1);
        m_columns.resize(columns);
        m_titles.resize(columns);
        m_alignments.resize(columns);
        endRemoveColumns();
        // The removed columns took their texts with them, so the counts per row are stale until
        // rebuilt.
        RecountRows();
    }
    if (rows < m_nRows) {
        beginRemoveRows(QModelIndex(), rows, m_nRows - 1);
        for (CColumnTexts& column : m_columns)
            column.Resize(rows);
        m_nonEmpty.resize(rows);
        m_nRows = rows;
        endRemoveRows();
    }
    if (rows > m_nRows) {
        beginInsertRows(QModelIndex(), m_nRows, rows - 1);
        for (CColumnTexts& column : m_columns)
            column.Resize(rows);
        m_nonEmpty.resize(rows, 0);
        m_nRows = rows;
        endInsertRows();
    }
    if (columns > Columns()) {
        beginInsertColumns(QModelIndex(), Columns(), columns - 1);
        m_columns.resize(columns);
        for (int column = oldColumns; column < columns; ++column)
            m_columns[column].Resize(m_nRows);
        m_titles.resize(columns);
        m_alignments.resize(columns, Qt::AlignLeft);
        endInsertColumns();
    }
}

void CListCellModel::RecountRows()
{
    std::fill(m_nonEmpty.begin(), m_nonEmpty.end(), 0);
    for (const CColumnTexts& column : m_columns)
        for (int row = 0; row < column.Size() && row < m_nRows; ++row)
            if (!column.Get(row).empty())
                ++m_nonEmpty[row];
}

std::wstring_view CListCellModel::Get(int column, int row) const
{
    if (column < 0 || column >= Columns())
        return {};
    return m_columns[column].Get(row);
}

bool CListCellModel::Set(int column, int row, std::wstring_view text)
{
    if (column < 0 || column >= Columns() || row < 0 || row >= m_nRows)
        return false;
    // Read before the write, which replaces the old text.
    const bool wasEmpty = m_columns[column].Get(row).empty();
    if (!m_columns[column].Set(row, text))
        return false;
    // The count moves only when the cell turns from empty to filled or back; replacing one text by
    // another leaves it alone.
    if (wasEmpty != text.empty())
        m_nonEmpty[row] += text.empty() ? -1 : 1;
    const QModelIndex cell = index(row, column);
    Q_EMIT dataChanged(cell, cell);
    return true;
}

void CListCellModel::SetHeader(int column, const QString& title, Qt::Alignment alignment)
{
    if (column < 0 || column >= Columns())
        return;
    if (m_titles[column] == title && m_alignments[column] == alignment)
        return;
    m_titles[column] = title;
    m_alignments[column] = alignment;
    Q_EMIT headerDataChanged(Qt::Horizontal, column, column);
}

} // namespace qor
