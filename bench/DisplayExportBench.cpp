// Display export: a 1,920 × 1,080 display with a dialog pane on its left, a graph showing a
// 10-minute 16 kHz waveform above and a spectrogram graph of the same length below, written
// whole as PNG, EMF and PDF (BM_DisplayToPng, BM_DisplayToEmf, BM_DisplayToPdf). The waveform
// computes its columns from the samples for every export, as printing asks. The metafile's
// baseline is the same recorded picture replayed into a plain QPdfWriter
// (BM_PictureToQPdfWriter). bench/graph/export_run.sh sets the PNG and PDF against the speech
// program drawing and saving the same sound. The same display with a second waveform graph
// below, three graphs, is printed to a PDF page as a script's PRINTER request prints it and
// saved as a PNG (BM_ThreeGraphDisplayToPdf against BM_ThreeGraphDisplayToPng: the page is to
// take no more than the PNG plus 100 ms).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QPicture>
#include <QPrinter>
#include <QTemporaryDir>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "runtime/display/DialogItemInfo.h"
#include "runtime/display/DisplayService.h"
#include "zelgraph/data/SpecDataSet.h"
#include "zelgraph/data/WaveDataSet.h"
#include "zelgraph/dialog/ScriptDialog.h"
#include "zelgraph/display/SPDisplayFrame.h"
#include "zelgraph/draw/GdiDC.h"
#include "zelgraph/draw/PrintSetup.h"
#include "zelgraph/functions/GraphDataFactory.h"
#include "zelgraph/functions/Spectrogram.h"
#include "zelgraph/window/SPGraph.h"

namespace qor {

// A complete display is built once, filled with synthetic sound data, and then exported over and
// over. The constructor does all the setup: it installs the graph factory, lays out the cells,
// creates graphs and dialog, shows the frame, feeds the data and drains the event queue. Two
// function-local statics hold the two-graph and three-graph displays, so benchmarks share them and
// their construction stays outside the timed loops. Images go through SaveImage and printed pages
// through PrintMetafile, while the replay benchmark records its picture once beforehand.
void EnsureBenchApplication();

namespace {

constexpr int kRate = 16000;
// 600 s at 16,000 samples a second make 9,600,000 samples, which is exactly 9375 blocks of kBlock.
// FeedWave appends whole blocks only, so this must stay a multiple of kBlock or its last append
// would read past the samples.
constexpr std::size_t kSamples = 600 * kRate;
constexpr std::size_t kBlock = 1024;
// Over the 600 s shown, this is one spectrum every 2 ms.
constexpr int kSpectra = 300000;
constexpr int kBins = 256;
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

// Owns the frame and the factory; the graph pointers come from the frame and are not owned here.
// Everything is fed during construction, so later users only export.
class CExportDisplay {
public:
    // Two graphs, the waveform and the spectrogram; three adds a second waveform below.
    explicit CExportDisplay(int graphs = 2)
    {
        EnsureBenchApplication();
        // Installed before the frame and its graphs are created; the factory it replaces is kept
        // so that the destructor can put it back.
        m_previous = CGraphClassFactory::Install(&m_factory);
        SDisplayStartParams params;
        params.title = L"Export";
        params.name = graphs == 2 ? L"export" : L"export3";
        // The dialog docked on the left.
        params.dialogStyle = 0x20;
        m_frame = std::make_unique<CSPDisplayFrame>(params, nullptr);
        SDisplayLayout* layout = m_frame->BeginLayoutEdit();
        layout->m_nCells = graphs;
        // Cell ends are cumulative fractions of the whole: three graphs end at 1/3, 2/3 and 1.
        for (int cell = 0; cell < graphs; ++cell)
            layout->m_cells[static_cast<std::size_t>(cell)].m_dEnd = (cell + 1.0) / graphs;
        layout->m_nDialogAlign = DIALOGALIGN_LEFT;
        m_frame->EndLayoutEdit(true);
        m_wave = m_frame->CreateGraph(0, 0, 1);
        m_spectrogram = m_frame->CreateGraph(1, 0, 1);
        if (graphs > 2)
            m_secondWave = m_frame->CreateGraph(2, 0, 1);
        m_frame->ApplyLayout();
        MakeDialog();
        m_frame->resize(kWidth, kHeight);
        m_frame->show();
        FeedWave(m_wave);
        // With two graphs this pointer is still null and the call returns at once.
        FeedWave(m_secondWave);
        FeedSpectrogram();
        // Work posted by the resize, the show and the feeding is carried out here, so that it does
        // not fall into the first timed export.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    ~CExportDisplay()
    {
        // The frame goes while this object's factory is still the installed one; only then does
        // the earlier factory return.
        m_frame.reset();
        CGraphClassFactory::Install(m_previous);
    }
    bool IsReady() const
    {
        return m_wave && m_spectrogram && m_frame->GetClientRect().size() == QSize(kWidth, kHeight);
    }
    CSPDisplayFrame& Frame() { return *m_frame; }

private:
    void MakeDialog()
    {
        CScriptDialog* dialog = m_frame->GetScriptDialog();
        const wchar_t* texts[] = { L"Speaker", L"Condition", L"Level (dB)", L"Start", L"Stop" };
        int id = 1;
        for (const wchar_t* text : texts) {
            SDialogItemInfo item;
            // Ids 1 to 3 become static texts and 4 and 5 buttons, one below the other at heights
            // 1.5 to 7.5.
            item.m_nKind = id <= 3 ? DIALOGITEM_STATIC : DIALOGITEM_BUTTON;
            item.m_nId = id;
            item.m_x = 1;
            item.m_y = id * 1.5;
            item.m_pszText = text;
            dialog->CreateItem(item);
            ++id;
        }
        m_frame->SetDialogState(3);
    }
    void FeedWave(CSPGraph* wave)
    {
        if (!wave)
            return;
        // The input must exist before the function is created, because FindInput looks it up by
        // name.
        wave->AddInput(L"Y0");
        wave->CreateWaveFunction(L"Y0", wave->GetInput(wave->FindInput(L"Y0")));
        SSPGraphSettings* edit = wave->BeginSettings();
        // The view equals the full range, so the export has to draw all ten minutes.
        edit->axes[0].rangeMin = edit->axes[0].viewMin = 0;
        edit->axes[0].rangeMax = edit->axes[0].viewMax = 600;
        // The cast is unchecked and relies on the last entry being the wave function created just
        // above; adding another function in between would break it.
        static_cast<SSPWaveFunctionParams&>(*edit->functionParams.back()).dataSetSize
            = static_cast<int>(kSamples);
        wave->EndSettings(true);
        auto* set = dynamic_cast<CWaveDataSet*>(wave->FindDataSet(L"Y0"));
        if (!set)
            return;
        set->SetView(kAxisX, 0, 600, 0, 600);
        // The fixed seed gives both waveform graphs of the larger display the same samples, and
        // repeated runs the same picture.
        std::mt19937 random(7);
        std::normal_distribution<double> noise(0.0, 0.1);
        std::vector<double> samples(kSamples);
        // A 440 Hz tone of amplitude 0.5 under noise with a deviation of 0.1, so neighbouring
        // columns differ slightly.
        for (std::size_t i = 0; i < kSamples; ++i)
            samples[i] = 0.5 * std::sin(2 * M_PI * 440.0 * static_cast<double>(i) / kRate) + noise(random);
        SSPWaveFunctionParams params(L"Y0", 1);
        params.dataSetSize = static_cast<int>(kSamples);
        // Read mode is off for the whole transfer and comes back on only after the last block.
        set->SetReadMode(false);
        set->BeginTransfer(params);
        for (std::size_t i = 0; i < kSamples; i += kBlock)
            set->Append(samples.data() + i, kBlock);
        set->SetReadMode(true);
    }
    void FeedSpectrogram()
    {
        if (!m_spectrogram)
            return;
        m_spectrogram->AddInput(L"F");
        m_spectrogram->AddInput(L"S");
        m_spectrogram->CreateSpectrogram(L"S", m_spectrogram->GetInput(m_spectrogram->FindInput(L"F")),
            m_spectrogram->GetInput(m_spectrogram->FindInput(L"S")));
        SSPGraphSettings* edit = m_spectrogram->BeginSettings();
        edit->axes[0].rangeMin = edit->axes[0].viewMin = 0;
        edit->axes[0].rangeMax = edit->axes[0].viewMax = 600;
        edit->axes[1].rangeMin = edit->axes[1].viewMin = 0;
        // Half of the 16,000 Hz sample rate, the highest frequency such a sound can hold.
        edit->axes[1].rangeMax = edit->axes[1].viewMax = 8000;
        m_spectrogram->EndSettings(true);
        auto* set = dynamic_cast<CSpecDataSet*>(m_spectrogram->FindDataSet(L"S"));
        auto* function = dynamic_cast<CSpectrogram*>(m_spectrogram->FindFunction(L"S"));
        if (!set || !function)
            return;
        set->SetView(kAxisX, 0, 600, 0, 600);
        function->SetVisible(1);
        std::vector<double> frequencies(kBins);
        // Bins are 31.25 Hz apart, from 0 up to 7968.75 Hz for bin 255; 8000 itself is not
        // reached.
        for (int k = 0; k < kBins; ++k)
            frequencies[static_cast<std::size_t>(k)] = k * 8000.0 / kBins;
        // SetFrequencies receives a bare pointer without a length, so the bin count is set first
        // and must match the vector.
        set->SetBinCount(kBins);
        set->SetFrequencies(frequencies.data());
        // Only 509 different spectra are made and used in rotation: 130,304 values in memory
        // instead of the 76.8 million that 300,000 separate spectra would need.
        constexpr int kCycle = 509;
        std::mt19937 random(7);
        std::normal_distribution<double> noise(-90, 8);
        std::vector<double> spectra(static_cast<std::size_t>(kCycle) * kBins);
        // Bin 14 lies at 437.5 Hz, the nearest to the waveform's 440 Hz tone, and stands at -20
        // above noise around -90. It draws a steady horizontal line.
        for (std::size_t i = 0; i < spectra.size(); ++i)
            spectra[i] = i % kBins == 14 ? -20 : noise(random);
        SSPSpectrogramParams params(L"S", 1);
        params.dataSetSize = kSpectra;
        set->SetReadMode(false);
        set->BeginTransfer(params);
        // The data set and the function both start a transfer with the same parameters, the
        // function also taking the width in pixels. The function's transfer ends after the data
        // set is back in read mode.
        function->BeginTransfer(params, kWidth);
        for (int i = 0; i < kSpectra; ++i)
            set->AddSpectrum(spectra.data() + static_cast<std::size_t>(i % kCycle) * kBins);
        set->SetReadMode(true);
        function->EndTransfer(params);
        // Shown once on the screen, so that the spectrogram's image is made.
        for (int attempt = 0; attempt < 100; ++attempt) {
            // Grabbing paints the graph, which may start a calculation. Events are processed while
            // it runs, and the graph is then grabbed again until an image exists, at most 100
            // times.
            m_spectrogram->grab();
            while (function->IsCalculating())
                QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 1);
            if (!function->GetImage().isNull())
                break;
        }
    }

    // Declared before the frame, so it is destroyed after it.
    CGraphDataFactory m_factory;
    CGraphClassFactory* m_previous = nullptr;
    std::unique_ptr<CSPDisplayFrame> m_frame;
    CSPGraph* m_wave = nullptr;
    CSPGraph* m_spectrogram = nullptr;
    CSPGraph* m_secondWave = nullptr;
};

// Built on the first call, so a run filtered to the three-graph benchmarks never builds this one.
CExportDisplay& Display()
{
    static CExportDisplay display;
    return display;
}

CExportDisplay& ThreeGraphDisplay()
{
    static CExportDisplay display(3);
    return display;
}

// The default argument is evaluated only when a caller leaves it out, and then before the body, so
// building the display is never timed.
void SaveAs(benchmark::State& state, const char* name, int option, CExportDisplay& display = Display())
{
    if (!display.IsReady()) {
        state.SkipWithError("the display is not laid out at 1920 x 1080");
        return;
    }
    // The directory and its contents are removed when this goes out of scope. Every iteration
    // writes to the same file name in it.
    QTemporaryDir dir;
    const std::wstring file = dir.filePath(QString::fromLatin1(name)).toStdWString();
    for (auto _ : state)
        benchmark::DoNotOptimize(display.Frame().SaveImage(file, 0, option, RECT { 0, 0, kWidth, kHeight }));
}

void BM_DisplayToPng(benchmark::State& state)
{
    SaveAs(state, "display.png", 2);
}
BENCHMARK(BM_DisplayToPng)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DisplayToEmf(benchmark::State& state)
{
    SaveAs(state, "display.emf", 0);
}
BENCHMARK(BM_DisplayToEmf)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DisplayToPdf(benchmark::State& state)
{
    CExportDisplay& display = Display();
    QTemporaryDir dir;
    SPrintSetup setup;
    setup.printerName = dir.filePath(QStringLiteral("display.pdf")).toStdWString();
    for (auto _ : state) {
        // A new printer is made for each iteration and destroyed at its end, so opening and
        // closing the PDF are both part of the measured time.
        std::unique_ptr<QPrinter> printer = CreatePrinterDC(setup);
        benchmark::DoNotOptimize(display.Frame().PrintMetafile(*printer, 1));
    }
}
BENCHMARK(BM_DisplayToPdf)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PictureToQPdfWriter(benchmark::State& state)
{
    CExportDisplay& display = Display();
    // Recorded once before the loop, so only the replay and the PDF writing are timed.
    const std::unique_ptr<CGdiMetafile> metafile = display.Frame().CreateMetafile(0);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("picture.pdf"));
    for (auto _ : state) {
        QPdfWriter writer(file);
        // Resolution and page size are set before the painter opens the writer, since that starts
        // the first page.
        writer.setResolution(96);
        writer.setPageSize(QPageSize(QSizeF(kWidth, kHeight), QPageSize::Point));
        // Declared after the writer, so it is destroyed first and finishes painting while the
        // writer still exists.
        QPainter painter(&writer);
        painter.scale(0.1, 0.1);
        painter.drawPicture(0, 0, metafile->GetPicture());
    }
}
BENCHMARK(BM_PictureToQPdfWriter)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ThreeGraphDisplayToPng(benchmark::State& state)
{
    SaveAs(state, "display3.png", 2, ThreeGraphDisplay());
}
BENCHMARK(BM_ThreeGraphDisplayToPng)->Unit(benchmark::kMillisecond)->UseRealTime();

// As the PRINTER request prints: the printer opened, the page laid out, the document ended.
void BM_ThreeGraphDisplayToPdf(benchmark::State& state)
{
    CExportDisplay& display = ThreeGraphDisplay();
    if (!display.IsReady()) {
        state.SkipWithError("the display is not laid out at 1920 x 1080");
        return;
    }
    QTemporaryDir dir;
    SPrintSetup setup;
    setup.printerName = dir.filePath(QStringLiteral("display3.pdf")).toStdWString();
    for (auto _ : state) {
        std::unique_ptr<QPrinter> printer = CreatePrinterDC(setup);
        benchmark::DoNotOptimize(display.Frame().PrintMetafile(*printer, 0));
    }
}
BENCHMARK(BM_ThreeGraphDisplayToPdf)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace qor
