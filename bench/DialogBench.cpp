// Script dialogs: a dialog of 250 items (50 each of STATIC, BUTTON, CHECKBOX, SLIDER and
// PROGRESS, the last two without labels, so 250 windows) defined and shown, and relaid out
// after a resize, against the same 250 Qt widgets with the same geometry built and placed by
// plain Qt (goals: definition and show within 2 ×, relayout within 1.5 ×); and the write of
// every control from its shell variable (each read under the display's shell lock) against
// the same widgets set from the values at hand (goal: within 3 ×). The dialog is driven on
// the GUI thread directly, without the shell's requests (DisplayRequestBench times those).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>

#include <memory>
#include <vector>

#include "base/shell/MainWindow.h"
#include "interp/shell/Shell.h"
#include "interp/shell/ShellEnv.h"
#include "runtime/display/DisplayService.h"
#include "zelgraph/dialog/ScriptDialog.h"
#include "zelgraph/display/DisplayHostService.h"
#include "zelgraph/display/SPDisplayFrame.h"

namespace qor {

void EnsureBenchApplication();

namespace {

constexpr int kPerKind = 50;
const int kKinds[]
    = { DIALOGITEM_STATIC, DIALOGITEM_BUTTON, DIALOGITEM_CHECKBOX, DIALOGITEM_SLIDER, DIALOGITEM_PROGRESS };

SDialogItemInfo BenchItem(int kind, int row, int column)
{
    SDialogItemInfo info;
    info.m_nKind = kind;
    info.m_nId = column * kPerKind + row;
    info.m_x = 1 + column * 12;
    info.m_y = 1 + row * 1.2;
    info.m_cx = 10;
    info.m_cy = 1;
    info.m_pszText = L"Item";
    if (kind == DIALOGITEM_CHECKBOX || kind == DIALOGITEM_SLIDER || kind == DIALOGITEM_PROGRESS)
        info.m_pVariable = L"V" + std::to_wstring(info.m_nId);
    // Sliders and progress bars go without labels; sliders over 0 to 1000 without tick marks,
    // as the plain QSlider of the baseline.
    if (kind == DIALOGITEM_SLIDER || kind == DIALOGITEM_PROGRESS)
        info.m_pszText.reset();
    if (kind == DIALOGITEM_SLIDER)
        info.m_pSource = L"SLIDERRANGE";
    return info;
}

// The application exists before the display service installs its filters.
struct SBenchApplication {
    SBenchApplication() { EnsureBenchApplication(); }
};

struct SBenchDisplay : SBenchApplication {
    SBenchDisplay()
    {
        SDisplayStartParams params;
        params.name = L"dialogbench";
        params.flags = DISPLAYFRAME_DIALOG;
        frame = std::make_unique<CSPDisplayFrame>(params, nullptr);
    }
    CDisplayHostService service;
    std::unique_ptr<CSPDisplayFrame> frame;
};

void DefineAndShow(CSPDisplayFrame& frame)
{
    CScriptDialog& dialog = *frame.GetScriptDialog();
    for (int column = 0; column < 5; ++column)
        for (int row = 0; row < kPerKind; ++row)
            dialog.CreateItem(BenchItem(kKinds[column], row, column));
    frame.SetDialogState(DIALOGSTATE_ENABLED);
}

void BM_DialogDefineAndShow(benchmark::State& state)
{
    SBenchDisplay bench;
    for (auto _ : state) {
        DefineAndShow(*bench.frame);
        benchmark::DoNotOptimize(bench.frame->GetScriptDialog()->GetWindow());
        state.PauseTiming();
        bench.frame->SetDialogState(DIALOGSTATE_RESET);
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_DialogDefineAndShow)->Unit(benchmark::kMillisecond);

// The plain-Qt baseline: the same widgets under one parent at the geometry of the dialog's
// relayout (positions in hundredths of a unit, shifted right by margin hundredths).
void PlaceLikeTheDialog(std::vector<QWidget*>& widgets, const QFont& font, int margin = 0)
{
    static const std::vector<QPoint> positions = [] {
        std::vector<QPoint> p;
        for (int column = 0; column < 5; ++column)
            for (int row = 0; row < kPerKind; ++row) {
                const SDialogItemInfo info = BenchItem(kKinds[column], row, column);
                p.emplace_back(static_cast<int>(info.m_x * 100), static_cast<int>(info.m_y * 100));
            }
        return p;
    }();
    const QFontMetrics metrics(font);
    const double fx = metrics.averageCharWidth() / 100.0 * 1.7;
    const double fy = metrics.height() / 100.0 * 1.7;
    for (std::size_t i = 0; i < widgets.size(); ++i) {
        const int x = positions[i].x() + margin, y = positions[i].y();
        const int left = static_cast<int>(x * fx) + 1, top = static_cast<int>(y * fy) + 1;
        const int right = static_cast<int>((x + 1000) * fx) - 1;
        const int bottom = static_cast<int>((y + 100) * fy) - 1;
        widgets[i]->setGeometry(left, top, right - left, bottom - top);
    }
}

void BuildPlain(QWidget& parent, std::vector<QWidget*>& widgets)
{
    widgets.clear();
    for (int column = 0; column < 5; ++column)
        for (int row = 0; row < kPerKind; ++row) {
            QWidget* w = nullptr;
            switch (kKinds[column]) {
            case DIALOGITEM_STATIC:
                w = new QLabel(QStringLiteral("Item"), &parent);
                break;
            case DIALOGITEM_BUTTON:
                w = new QPushButton(QStringLiteral("Item"), &parent);
                break;
            case DIALOGITEM_CHECKBOX:
                w = new QCheckBox(QStringLiteral("Item"), &parent);
                break;
            case DIALOGITEM_SLIDER: {
                auto* s = new QSlider(Qt::Horizontal, &parent);
                s->setRange(0, 1000);
                w = s;
                break;
            }
            default: {
                auto* p = new QProgressBar(&parent);
                p->setRange(0, 10000);
                w = p;
                break;
            }
            }
            w->setObjectName(QString::number(1000 + column * kPerKind + row));
            widgets.push_back(w);
        }
    PlaceLikeTheDialog(widgets, parent.font());
    parent.show();
}

void BM_PlainQtBuildAndShow(benchmark::State& state)
{
    SBenchDisplay bench;
    std::vector<QWidget*> widgets;
    for (auto _ : state) {
        auto parent = std::make_unique<QWidget>(bench.frame.get());
        BuildPlain(*parent, widgets);
        benchmark::DoNotOptimize(widgets.data());
        state.PauseTiming();
        parent.reset();
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PlainQtBuildAndShow)->Unit(benchmark::kMillisecond);

void BM_DialogRelayout(benchmark::State& state)
{
    SBenchDisplay bench;
    DefineAndShow(*bench.frame);
    CScriptDialog& dialog = *bench.frame->GetScriptDialog();
    QWidget* window = dialog.GetWindow();
    // Every relayout moves every control: the left margin alternates between 0 and 1 unit.
    int margin = 0;
    for (auto _ : state) {
        window->resize(window->size() + QSize(margin ? -1 : 1, 0));
        margin ^= 1;
        dialog.SetLayout(margin, -1, -1, -1);
    }
}
BENCHMARK(BM_DialogRelayout)->Unit(benchmark::kMicrosecond);

void BM_PlainQtRelayout(benchmark::State& state)
{
    SBenchDisplay bench;
    QWidget parent(bench.frame.get());
    std::vector<QWidget*> widgets;
    BuildPlain(parent, widgets);
    int margin = 0;
    for (auto _ : state) {
        parent.resize(parent.size() + QSize(margin ? -1 : 1, 0));
        margin ^= 1;
        PlaceLikeTheDialog(widgets, parent.font(), margin * 100);
    }
}
BENCHMARK(BM_PlainQtRelayout)->Unit(benchmark::kMicrosecond);

class CQuietMainWindow final : public CMainWindow {
public:
    bool PostMessage(Message&&) override { return true; }
};

// The bound variables' values: check boxes 1, sliders 300, progress bars 15.
std::wstring BenchValue(int kind)
{
    return kind == DIALOGITEM_CHECKBOX ? L"1" : kind == DIALOGITEM_SLIDER ? L"300" : L"15";
}

void BM_DialogWrite(benchmark::State& state)
{
    SBenchDisplay bench;
    CQuietMainWindow window;
    auto env = std::make_unique<CShellEnv>(&window);
    CShell* shell = env->CreateShell(nullptr, nullptr);
    for (int column = 2; column < 5; ++column)
        for (int row = 0; row < kPerKind; ++row) {
            const SDialogItemInfo info = BenchItem(kKinds[column], row, column);
            shell->SetVariable(*info.m_pVariable, BenchValue(info.m_nKind));
        }
    shell->SetVariable(L"SLIDERRANGE", L"0 1000 0");
    bench.frame->SetShell(shell);
    DefineAndShow(*bench.frame);
    CScriptDialog& dialog = *bench.frame->GetScriptDialog();
    for (auto _ : state)
        benchmark::DoNotOptimize(dialog.ExchangeAllItems(true));
    bench.frame->SetShell(nullptr);
    bench.frame.reset();
    env.reset();
}
BENCHMARK(BM_DialogWrite)->Unit(benchmark::kMicrosecond);

void BM_PlainQtWrite(benchmark::State& state)
{
    SBenchDisplay bench;
    QWidget parent(bench.frame.get());
    std::vector<QWidget*> widgets;
    BuildPlain(parent, widgets);
    std::vector<std::wstring> values;
    for (int column = 0; column < 5; ++column)
        for (int row = 0; row < kPerKind; ++row)
            values.push_back(BenchValue(kKinds[column]));
    for (auto _ : state) {
        for (std::size_t i = 0; i < widgets.size(); ++i) {
            const int number = std::stoi(values[i]);
            if (auto* box = qobject_cast<QCheckBox*>(widgets[i]))
                box->setChecked(number != 0);
            else if (auto* slider = qobject_cast<QSlider*>(widgets[i]))
                slider->setValue(number);
            else if (auto* bar = qobject_cast<QProgressBar*>(widgets[i]))
                bar->setValue(number * 100);
        }
        benchmark::DoNotOptimize(widgets.data());
    }
}
BENCHMARK(BM_PlainQtWrite)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace qor
