// A cursor dragged across 1,920 × 1,080 plot panes that show a 10-minute waveform (16 kHz, a
// 440 Hz tone in noise): the time of one mouse move from the event to the repainted back
// buffers, for one pane and for eight coupled panes (the other seven follow through the
// graph's cursor-moved message). Baseline in the same run: a plain QWidget that keeps the
// same picture in a QImage and, per move, repaints the old and new one-pixel line regions from
// it and draws the line with RasterOp_SourceXorDestination (one such widget per pane). Goal:
// within 3× of the baseline, as only the cursor's bands are painted again.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>
#include <QWindow>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "zelgraph/data/WaveDataSet.h"
#include "zelgraph/functions/GraphDataFactory.h"
#include "zelgraph/window/SPGraph.h"

namespace qor {

void EnsureBenchApplication();

namespace {

constexpr int kRate = 16000;
constexpr std::size_t kSamples = 600 * kRate;
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kFirstColumn = 200;
constexpr int kColumns = 1500;

// Paints what is pending in a top-level window now (its repaint manager's dirty regions).
void FlushPaints(QWidget& window)
{
    QCoreApplication::sendPostedEvents();
    QEvent request(QEvent::UpdateRequest);
    QCoreApplication::sendEvent(&window, &request);
}

// Waits until the platform has exposed the shown window (paints reach it from then on).
void ShowExposed(QWidget& window)
{
    window.show();
    for (int i = 0; i < 100 && !(window.windowHandle() && window.windowHandle()->isExposed()); ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QCoreApplication::processEvents();
}

void SendMouse(QWidget& widget, QEvent::Type type, int x, int y, Qt::MouseButtons buttons)
{
    const QPointF local(x, y);
    QMouseEvent event(type, local, widget.mapToGlobal(local),
        type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &event);
}

// A graph of n panes (each 1,920 × 1,080) showing the waveform in every pane, vertical-bar
// cursors coupled across the panes, cursor 1 on.
class CCursorRoad {
public:
    explicit CCursorRoad(int panes)
        : m_panes(panes)
    {
        EnsureBenchApplication();
        m_previous = CGraphClassFactory::Install(&m_factory);
        m_graph = std::make_unique<CSPGraph>();
        m_graph->Create(L"graph", RECT { 0, 0, kWidth + 100, panes * (kHeight + 10) + 10 }, nullptr, 1);
        m_graph->AddInput(L"Y0");
        m_graph->CreateWaveFunction(L"Y0", m_graph->GetInput(1));
        SSPGraphSettings* edit = m_graph->BeginSettings();
        edit->paneMask = (1 << panes) - 1;
        edit->axes[0].rangeMin = edit->axes[0].viewMin = 0;
        edit->axes[0].rangeMax = edit->axes[0].viewMax = 600;
        edit->cursor1Shown = 1;
        edit->cursorPairMode = 3;
        edit->coupledCursors = 1;
        edit->gridMask = 0;
        static_cast<SSPWaveFunctionParams&>(*edit->functionParams.back()).dataSetSize
            = static_cast<int>(kSamples);
        m_graph->EndSettings(true);
        auto* set = dynamic_cast<CWaveDataSet*>(m_graph->FindDataSet(L"Y0"));
        set->SetView(kAxisX, 0, 600, 0, 600);
        std::mt19937 random(7);
        std::normal_distribution<double> noise(0.0, 0.1);
        std::vector<double> samples(kSamples);
        for (std::size_t i = 0; i < kSamples; ++i)
            samples[i] = 0.5 * std::sin(2 * M_PI * 440.0 * static_cast<double>(i) / kRate) + noise(random);
        SSPWaveFunctionParams params(L"Y0", 1);
        params.dataSetSize = static_cast<int>(kSamples);
        set->SetReadMode(false);
        set->BeginTransfer(params);
        set->Append(samples.data(), kSamples);
        set->SetReadMode(true);
        ShowExposed(*m_graph);
        m_graph->Layout(1);
        for (int i = 0; i < panes; ++i) {
            m_graph->GetPlotArea(i)->setGeometry(50, 10 + i * (kHeight + 10), kWidth, kHeight);
            m_graph->GetPlotArea(i)->show();
        }
        // Every pane's waveform every pane shows (the first paints start the calculation).
        CFunction* function = m_graph->FindFunction(L"Y0");
        for (int attempt = 0; attempt < 100; ++attempt) {
            for (int i = 0; i < panes; ++i)
                m_graph->GetPlotArea(i)->repaint();
            if (!function->IsCalculating())
                break;
            while (function->IsCalculating())
                QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
        }
        for (int i = 0; i < panes; ++i)
            m_graph->GetPlotArea(i)->repaint();
        // Grab cursor 1 of pane 1 at its column, away from the pane's edge.
        m_graph->SetCursorPosition(1, 60, 0, 0);
        FlushPaints(*m_graph);
        CGOCursorWnd& pane = *m_graph->GetPlotArea(0);
        CCursor& cursor = *pane.GetCursorPair()->GetCursor(1);
        m_column = cursor.GetScreenX(pane.GetClientRect());
        SendMouse(pane, QEvent::MouseMove, m_column, kHeight / 2, Qt::NoButton);
        SendMouse(pane, QEvent::MouseButtonPress, m_column, kHeight / 2, Qt::LeftButton);
        FlushPaints(*m_graph);
    }
    ~CCursorRoad()
    {
        m_graph.reset();
        CGraphClassFactory::Install(m_previous);
    }
    // One mouse move of the drag, one column on (back to the start at the end of the run),
    // until every pane has painted its cursor's bands.
    void Move()
    {
        m_column = m_column >= kFirstColumn + kColumns ? kFirstColumn : m_column + 1;
        SendMouse(*m_graph->GetPlotArea(0), QEvent::MouseMove, m_column, kHeight / 2, Qt::LeftButton);
        FlushPaints(*m_graph);
    }
    // Whether every pane's back buffer shows the cursor line at the mouse's column (its top
    // row holds no waveform).
    bool Painted() const
    {
        for (int i = 0; i < m_panes; ++i) {
            const QImage& buffer = m_graph->GetPlotArea(i)->GetBackBuffer();
            // Pane 1's cursor is the selected one; the others follow in the normal colour.
            const QRgb expected = i == 0 ? qRgb(128, 0, 128) : qRgb(255, 0, 0);
            if (buffer.isNull() || buffer.pixel(m_column, 0) != expected)
                return false;
        }
        return true;
    }
    // Whether the last pane's cursor stands where pane 1's does.
    bool Coupled() const
    {
        const CCursor* first = m_graph->GetPlotArea(0)->GetCursorPair()->GetCursor(1);
        const CCursor* last = m_graph->GetPlotArea(m_panes - 1)->GetCursorPair()->GetCursor(1);
        return first->GetX() == last->GetX();
    }

private:
    int m_panes;
    CGraphDataFactory m_factory;
    CGraphClassFactory* m_previous = nullptr;
    std::unique_ptr<CSPGraph> m_graph;
    int m_column = 0;
};

// The baseline pane: the picture in a QImage; a move repaints the old and the new line's
// one-pixel regions from it and inverts the line.
class CImageLinePane : public QWidget {
public:
    explicit CImageLinePane(const QImage& picture)
        : m_picture(picture)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        resize(m_picture.size());
    }
    void MoveLine(int column)
    {
        update(QRect(m_column, 0, 1, height()));
        m_column = column;
        update(QRect(m_column, 0, 1, height()));
    }
    const QImage& Buffer() const { return m_buffer; }
    int Paints() const { return m_paints; }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        ++m_paints;
        if (m_buffer.isNull())
            m_buffer = m_picture.copy();
        {
            QPainter painter(&m_buffer);
            painter.setClipRegion(event->region());
            for (const QRect& r : event->region())
                painter.drawImage(r.topLeft(), m_picture, r);
            painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
            painter.fillRect(QRect(m_column, 0, 1, height()), QColor(128, 0, 128));
        }
        QPainter(this).drawImage(event->rect().topLeft(), m_buffer, event->rect());
    }

private:
    QImage m_picture;
    QImage m_buffer;
    int m_column = kFirstColumn;
    int m_paints = 0;
};

// The panes' picture: a waveform-like band of noise, drawn once.
QImage BaselinePicture()
{
    QImage picture(kWidth, kHeight, QImage::Format_RGB32);
    picture.fill(Qt::black);
    QPainter painter(&picture);
    painter.setPen(Qt::white);
    std::mt19937 random(7);
    std::uniform_int_distribution<int> spread(kHeight / 4, kHeight / 2);
    for (int x = 0; x < kWidth; ++x) {
        const int h = spread(random);
        painter.drawLine(x, kHeight / 2 - h / 2, x, kHeight / 2 + h / 2);
    }
    return picture;
}

void BM_CursorDrag(benchmark::State& state)
{
    CCursorRoad road(static_cast<int>(state.range(0)));
    for (auto _ : state)
        road.Move();
    if (!road.Coupled())
        state.SkipWithError("the panes did not follow the dragged cursor");
    else if (!road.Painted())
        state.SkipWithError("a pane did not paint the cursor where the mouse is");
}
BENCHMARK(BM_CursorDrag)->Arg(1)->Arg(8)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_CursorDragImageBaseline(benchmark::State& state)
{
    EnsureBenchApplication();
    const int count = static_cast<int>(state.range(0));
    const QImage picture = BaselinePicture();
    QWidget window;
    window.resize(kWidth + 100, count * (kHeight + 10) + 10);
    std::vector<CImageLinePane*> panes;
    for (int i = 0; i < count; ++i) {
        panes.push_back(new CImageLinePane(picture));
        panes.back()->setParent(&window);
        panes.back()->move(50, 10 + i * (kHeight + 10));
    }
    window.show();
    ShowExposed(window);
    for (CImageLinePane* pane : panes)
        pane->repaint();
    const int before = panes.front()->Paints();
    int column = kFirstColumn;
    for (auto _ : state) {
        column = column >= kFirstColumn + kColumns ? kFirstColumn : column + 1;
        for (CImageLinePane* pane : panes)
            pane->MoveLine(column);
        FlushPaints(window);
    }
    if (panes.front()->Paints() - before < state.iterations())
        state.SkipWithError("the baseline did not paint every move");
}
BENCHMARK(BM_CursorDragImageBaseline)->Arg(1)->Arg(8)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace
} // namespace qor
