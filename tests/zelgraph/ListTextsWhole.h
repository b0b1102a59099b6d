// What a user sees of a table list's texts, by the list's own font metrics: every cell text and
// header whole in its column, every row one line high, and the columns reaching the list's
// right edge (no strip of nothing beside the last column).
#pragma once

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QHeaderView>
#include <QStyle>

#include <string>

#include "zelgraph/dialog/list/SPListCtrl.h"

namespace qor::test {

// The list draws a cell's text 2 pixels in from either side of its column and makes a row 5
// pixels taller than its text.
inline constexpr int kListCellMargins = 4;
inline constexpr int kListRowMargins = 5;

// Checks the list shown as what (named in the messages).
inline void ExpectListTextsWhole(CSPListCtrl& list, const std::string& what)
{
    const QFontMetrics cells(list.font());
    const int columns = list.GetColumnCount();
    ASSERT_GT(columns, 0) << what;
    QHeaderView* header = list.GetHeader();
    const bool headerShown = header && header->isVisible();
    for (int c = 0; c < columns; ++c) {
        const int width = list.GetColumnWidth(c);
        for (int r = 0; r < list.GetRowCount(); ++r) {
            const QString text = QString::fromStdWString(list.GetItemText(c, r));
            EXPECT_GE(width, cells.horizontalAdvance(text) + kListCellMargins)
                << what << ": column " << c << " is too narrow for \"" << text.toStdString() << "\"";
        }
        if (!headerShown)
            continue;
        // The header draws its title inside the style's header margin on either side.
        const QFontMetrics titles(header->font());
        const int margins = 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
        const QString title = QString::fromStdWString(list.GetColumns().at(c).title);
        EXPECT_GE(header->sectionSize(c), titles.horizontalAdvance(title) + margins)
            << what << ": the header \"" << title.toStdString() << "\" is cut";
    }
    for (int r = 0; r < list.GetRowCount(); ++r)
        EXPECT_EQ(list.GetRowHeight(r), cells.height() + kListRowMargins)
            << what << ": row " << r << " is not one line";
    const int last = columns - 1;
    EXPECT_GE(list.GetColumnX(last) + list.GetColumnWidth(last), list.viewport()->width())
        << what << ": the last column ends before the list's right edge";
}

} // namespace qor::test
