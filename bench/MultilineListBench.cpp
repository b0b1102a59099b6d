// The multi-line list window over 1,000 and 1,000,000 rows of three columns: filling every
// cell (against the same texts stored as one std::wstring per cell), and each scroll or click
// with the repaint it causes (Page Down, a wheel step, the thumb dragged to the middle and to
// the end, a click selecting a row there) against plain QPainter::drawText of the cells of
// one screen, alone and beside a scroll bar that moves (what any scroll area repaints after a
// scroll). Goals: each repaint within 2 × of the baseline, and the same within noise for
// 1,000 and 1,000,000 rows.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QScrollBar>

#include <memory>
#include <string>
#include <vector>

#include "zelgraph/dialog/list/MultilineList.h"

namespace qor {

void EnsureBenchApplication();

namespace {

constexpr int kColumns = 3;

std::wstring CellText(int column, int row)
{
    switch (column) {
    case 0:
        return L"entry " + std::to_wstring(row);
    case 1:
        return std::to_wstring(row * 0.25);
    default:
        return row % 7 == 0 ? L"a longer remark that wraps onto a second line here" : L"short";
    }
}

std::unique_ptr<CMultilineList> MakeList(int rows)
{
    EnsureBenchApplication();
    auto list = std::make_unique<CMultilineList>();
    list->resize(400, 500);
    list->SetExtendedStyle(LVS_EX_GRIDLINES);
    list->SetDimensions(kColumns, rows, true);
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < kColumns; ++column)
            list->SetItemText(column, row, CellText(column, row), true);
    list->UpdateScrollBars(false);
    list->show();
    QCoreApplication::processEvents();
    return list;
}

void BM_ListFill(benchmark::State& state)
{
    EnsureBenchApplication();
    const int rows = static_cast<int>(state.range(0));
    for (auto _ : state) {
        CMultilineList list;
        list.SetDimensions(kColumns, rows, true);
        for (int row = 0; row < rows; ++row)
            for (int column = 0; column < kColumns; ++column)
                list.SetItemText(column, row, CellText(column, row), true);
        list.UpdateScrollBars(false);
        benchmark::DoNotOptimize(list.GetTotalHeight());
    }
}
BENCHMARK(BM_ListFill)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PlainCellVectorFill(benchmark::State& state)
{
    const int rows = static_cast<int>(state.range(0));
    for (auto _ : state) {
        std::vector<std::vector<std::wstring>> cells(kColumns);
        for (int column = 0; column < kColumns; ++column)
            cells[column].resize(rows);
        for (int row = 0; row < rows; ++row)
            for (int column = 0; column < kColumns; ++column)
                cells[column][row] = CellText(column, row);
        benchmark::DoNotOptimize(cells.data());
    }
}
BENCHMARK(BM_PlainCellVectorFill)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);

// One action and the repaint it causes.
template <class TAction> void RunRepaint(benchmark::State& state, TAction action)
{
    const auto list = MakeList(static_cast<int>(state.range(0)));
    int step = 0;
    for (auto _ : state) {
        action(*list, step++);
        list->viewport()->repaint();
    }
}

void BM_ListPageDown(benchmark::State& state)
{
    RunRepaint(state, [](CMultilineList& list, int) {
        if (list.GetCaretRow() >= list.GetRowCount() - 1) {
            list.SetCaretRow(0);
            list.EnsureRowVisible(0, false);
        }
        list.PageDownSelect(false, false);
    });
}
BENCHMARK(BM_ListPageDown)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

void BM_ListWheel(benchmark::State& state)
{
    RunRepaint(
        state, [](CMultilineList& list, int step) { list.OnMouseWheel(step % 200 < 100 ? -120 : 120); });
}
BENCHMARK(BM_ListWheel)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

void BM_ListThumbMiddleAndEnd(benchmark::State& state)
{
    RunRepaint(state, [](CMultilineList& list, int step) {
        QScrollBar* bar = list.verticalScrollBar();
        bar->setSliderPosition(step % 2 == 0 ? bar->maximum() / 2 : bar->maximum());
    });
}
BENCHMARK(BM_ListThumbMiddleAndEnd)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

// Thumb drags to positions never seen before: every screen is measured anew.
void BM_ListThumbFreshRows(benchmark::State& state)
{
    RunRepaint(state, [](CMultilineList& list, int step) {
        QScrollBar* bar = list.verticalScrollBar();
        bar->setSliderPosition(
            static_cast<int>((static_cast<long long>(step) * 7919 * 1000) % bar->maximum()));
    });
}
BENCHMARK(BM_ListThumbFreshRows)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

void BM_ListClickAfterThumb(benchmark::State& state)
{
    RunRepaint(state, [](CMultilineList& list, int step) {
        if (step == 0)
            list.verticalScrollBar()->setSliderPosition(list.verticalScrollBar()->maximum() / 2);
        list.OnLButtonDown(QPoint(30, 20 + (step % 10) * 30), Qt::NoModifier);
    });
}
BENCHMARK(BM_ListClickAfterThumb)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

// The repaint alone, nothing changed.
void BM_ListRepaintStill(benchmark::State& state)
{
    RunRepaint(state, [](CMultilineList&, int) {});
}
BENCHMARK(BM_ListRepaintStill)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

// The baseline: a plain widget as large as the list's data area whose paint event draws
// the cells of one screen word-wrapped with QPainter::drawText, repainted the same way.
class CPlainCells : public QWidget {
public:
    CPlainCells(const QFont& font, QSize size)
    {
        setFont(font);
        resize(size);
        m_nLine = QFontMetrics(font).height() + 5;
        for (int row = 0; row * m_nLine < size.height(); ++row)
            for (int column = 0; column < kColumns; ++column)
                m_texts.push_back(QString::fromStdWString(CellText(column, row + 8)));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        for (std::size_t i = 0; i < m_texts.size(); ++i) {
            const int row = static_cast<int>(i) / kColumns;
            const int column = static_cast<int>(i) % kColumns;
            painter.drawText(
                QRect(column * 100 + 2, row * m_nLine + 2, 96, m_nLine), Qt::TextWordWrap, m_texts[i]);
        }
    }

private:
    int m_nLine = 0;
    std::vector<QString> m_texts;
};

void BM_PlainDrawTextScreen(benchmark::State& state)
{
    const auto list = MakeList(1000);
    CPlainCells plain(list->GetCellFont(), list->GetDataRect().size());
    plain.show();
    QCoreApplication::processEvents();
    for (auto _ : state)
        plain.repaint();
}
BENCHMARK(BM_PlainDrawTextScreen)->Unit(benchmark::kMicrosecond);

} // namespace

} // namespace qor

namespace qor {
namespace {

// The wheel step without its repaint: what the list's own bookkeeping costs.
void BM_ListWheelWithoutRepaint(benchmark::State& state)
{
    const auto list = MakeList(static_cast<int>(state.range(0)));
    int step = 0;
    for (auto _ : state)
        list->OnMouseWheel(step++ % 200 < 100 ? -120 : 120);
}
BENCHMARK(BM_ListWheelWithoutRepaint)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace qor

namespace qor {
namespace {

// The baseline of a scroll: the plain cells beside a scroll bar whose value changes, both
// repainted (a moved scroll bar is repainted with the cells in any scroll area).
void BM_PlainDrawTextScreenWithMovedScrollBar(benchmark::State& state)
{
    const auto list = MakeList(1000);
    QWidget window;
    const QSize cells = list->GetDataRect().size();
    auto* plain = new CPlainCells(list->GetCellFont(), cells);
    plain->setParent(&window);
    auto* bar = new QScrollBar(Qt::Vertical, &window);
    bar->setGeometry(cells.width(), 0, list->verticalScrollBar()->width(), cells.height());
    bar->setRange(0, 100000);
    bar->setPageStep(cells.height());
    window.resize(list->size());
    window.show();
    QCoreApplication::processEvents();
    int step = 0;
    for (auto _ : state) {
        bar->setValue((step++ % 200) * 19);
        window.repaint();
    }
}
BENCHMARK(BM_PlainDrawTextScreenWithMovedScrollBar)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace qor

namespace qor {
namespace {

// A click without its repaint.
void BM_ListClickWithoutRepaint(benchmark::State& state)
{
    const auto list = MakeList(static_cast<int>(state.range(0)));
    list->verticalScrollBar()->setSliderPosition(list->verticalScrollBar()->maximum() / 2);
    int step = 0;
    for (auto _ : state)
        list->OnLButtonDown(QPoint(30, 20 + (step++ % 10) * 30), Qt::NoModifier);
}
BENCHMARK(BM_ListClickWithoutRepaint)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace qor
