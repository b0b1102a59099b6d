// CListCellModel: the cells of a multi-line list as a table model. Each column keeps its texts
// in one contiguous character pool with an (offset, length) pair per row, so a million rows
// cost a few bytes per cell and no node per cell; a missing cell is empty. It also counts the
// non-empty cells of each row (an all-empty row is drawn 1 pixel high). GUI thread.
#pragma once

#include <QAbstractTableModel>
#include <QString>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qor {

// The texts of one column.
class CColumnTexts {
public:
    int Size() const { return static_cast<int>(m_cells.size()); }
    // Grows with empty cells or drops the cells beyond rows.
    void Resize(int rows);
    std::wstring_view Get(int row) const;
    // False when the cell holds the text already.
    bool Set(int row, std::wstring_view text);

private:
    struct SCell {
        std::uint32_t offset = 0;
        std::uint32_t length = 0;
    };
    // Rewrites the pool without the texts that were replaced.
    void Compact();

    std::vector<SCell> m_cells;
    std::vector<wchar_t> m_pool;
    std::size_t m_nGarbage = 0;
};

class CListCellModel : public QAbstractTableModel {
public:
    // QAbstractTableModel: the cell text for Qt::DisplayRole, the header titles and their
    // alignment (Qt::TextAlignmentRole).
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    int Rows() const { return m_nRows; }
    int Columns() const { return static_cast<int>(m_columns.size()); }
    // Shrinking drops the cells beyond; growing adds empty ones.
    void SetDimensions(int columns, int rows);
    // Empty for a cell out of range.
    std::wstring_view Get(int column, int row) const;
    // False when out of range or unchanged.
    bool Set(int column, int row, std::wstring_view text);
    bool RowHasText(int row) const { return row >= 0 && row < m_nRows && m_nonEmpty[row] != 0; }
    // The header item of a column (out of range: nothing).
    void SetHeader(int column, const QString& title, Qt::Alignment alignment);

private:
    void RecountRows();

    int m_nRows = 0;
    std::vector<CColumnTexts> m_columns;
    std::vector<std::uint32_t> m_nonEmpty;
    std::vector<QString> m_titles;
    std::vector<Qt::Alignment> m_alignments;
};

} // namespace qor
