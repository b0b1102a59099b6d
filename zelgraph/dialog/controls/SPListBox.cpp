// The list box: items and selection from the source and the bound variable, and back.
#include "zelgraph/dialog/controls/SPListBox.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QScrollBar>

#include <algorithm>

#include "base/codes/ErrorCode.h"
#include "base/number/SimpleEval.h"
#include "base/shell/ShellMessages.h"
#include "platform/WideFormat.h"

namespace qor {

CSPListBox::CSPListBox(QWidget* parent, CCtrlHost& host, std::wstring variable, std::wstring source,
    EListSource sourceKind, bool extended)
    : CSPCtrlWindow(parent, host, std::move(variable))
    , m_strSource(std::move(source))
    , m_nSourceKind(sourceKind)
{
    setSelectionMode(extended ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setFrameShape(QFrame::StyledPanel);
    // Clearing the list or selecting items in code also raises this signal; the flag leaves only
    // the changes made outside Put to be reported.
    connect(this, &QListWidget::itemSelectionChanged, [this] {
        if (!m_bFilling)
            NotifySelChange();
    });
}

int CSPListBox::Put()
{
    if (!IsBound() || m_strSource.empty())
        return 0;
    std::vector<std::wstring> lines;
    // Stays empty for a variable source and for single selection, so the tag loop below then does
    // nothing.
    std::vector<bool> tags;
    if (m_nSourceKind == EListSource::Table) {
        // The lock is tried before anything changes, so that a busy table leaves what the
        // list shows.
        // A missing table leaves the list empty.
        if (ReadTableLines(Host(), m_strSource, lines, IsExtended() ? &tags : nullptr) == ETableRead::Locked)
            return kGuiTransferFailed;
    } else {
        std::wstring text;
        // A variable that cannot be read leaves the text empty, and the list is rebuilt from that.
        ReadVariable(m_strSource, text);
        lines = ListWords(text);
    }

    m_bFilling = true;
    clear();
    QStringList texts;
    texts.reserve(static_cast<qsizetype>(lines.size()));
    // Measured in the font of this moment; a later font change does not alter the extent until the
    // next Put.
    const QFontMetrics metrics(font());
    int widest = 0;
    for (const std::wstring& line : lines) {
        texts.push_back(QString::fromStdWString(line));
        widest = std::max(widest, metrics.horizontalAdvance(texts.back()));
    }
    addItems(texts);
    // Needs no more tags than lines, since item() returns null past the last item.
    for (std::size_t i = 0; i < tags.size(); ++i)
        if (tags[i])
            item(static_cast<int>(i))->setSelected(true);
    // Skipped for an extended list over a table: its selection came from the tags, and its
    // variable holds the count that Get wrote. Three tagged entries give 3, which must not be
    // taken as item 3.
    if (m_nSourceKind == EListSource::Variable || !IsExtended()) {
        std::wstring text;
        int n = -1;
        if (ReadVariable(text) && EvaluateInteger(text, n) && n >= 0 && n < count())
            setCurrentRow(n);
    }
    m_bFilling = false;

    // A widest text of 120 pixels gives 125.
    m_nExtent = std::max(1, widest + 5);
    // Called explicitly because the scroll range depends on the extent, which has only now been
    // set; a layout during the filling would have used the old one.
    updateGeometries();
    viewport()->update();
    return 0;
}

int CSPListBox::Get()
{
    if (!IsBound() || m_strSource.empty())
        return 0;
    int value = 0;
    if (m_nSourceKind == EListSource::Table) {
        // One flag for each item, unselected ones included, so that the tags of those entries can
        // be cleared too.
        std::vector<bool> selected(static_cast<std::size_t>(count()), false);
        for (int i = 0; i < count(); ++i)
            selected[static_cast<std::size_t>(i)] = item(i)->isSelected();
        switch (WriteTableTags(Host(), m_strSource, selected)) {
        case ETableRead::Locked:
            // Returns before WriteVariable, so the bound variable keeps its value.
            return kGuiTransferFailed;
        case ETableRead::Missing:
            value = 0;
            break;
        case ETableRead::Read:
            // With items 1 and 3 selected an extended list writes 2, the count; a single-selection
            // list with item 3 selected writes 3, the index.
            value = IsExtended() ? static_cast<int>(std::count(selected.begin(), selected.end(), true))
                                 : CurrentSelection();
            break;
        }
    } else {
        value = CurrentSelection();
    }
    WriteVariable(DecimalW(value));
    return 0;
}

// In single selection the selected items are asked, not the current row, because Qt can have a
// current item that is not selected. In an extended list the current row is returned whether or
// not it is selected.
int CSPListBox::CurrentSelection() const
{
    if (IsExtended())
        return currentRow();
    const QList<QListWidgetItem*> selected = selectedItems();
    return selected.isEmpty() ? -1 : row(selected.front());
}

void CSPListBox::updateGeometries()
{
    // Qt's version runs first because it sets the bar from its own item sizes, which the lines
    // below replace. An extent of 125 in a viewport 100 wide gives the range 0 to 25; an extent of
    // 80 gives 0, nothing to scroll.
    QListWidget::updateGeometries();
    QScrollBar* bar = horizontalScrollBar();
    const int width = viewport()->width();
    bar->setRange(0, std::max(0, m_nExtent - width));
    bar->setPageStep(width);
}

void CSPListBox::mouseDoubleClickEvent(QMouseEvent* event)
{
    QListWidget::mouseDoubleClickEvent(event);
    // A double click on the empty area below the items finds no item and reports nothing.
    if (event->button() == Qt::LeftButton && itemAt(event->position().toPoint()))
        Host().OnControlEvent(UWM_SHELL_COMMAND, GetControlId(), nullptr);
}

} // namespace qor
