// The short-time spectrum atoms in units run inline over WAVE items of a FLOAT file: FFANA then
// FFSYN (NoOverlap, L 512: one 1,024-point transform each way per block of 512 samples) and
// MULACGA then MULACGS (L 1,024, D 512, WTYPE yes: the same transforms per hop of 512) against
// a plain FFTW r2c/c2r loop over the same frames; and PVANA over 10 minutes of 16 kHz audio
// with a 2 ms hop and 1,024-point transforms (bench/filters/run.sh times Praat's
// To Spectrogram on the same signal and frame count).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/shell/MainWindow.h"
#include "base/shell/ShellMessages.h"
#include "dsp/fft/FFTWPlans.h"
#include "dsp/spectra/SpectrumKernels.h"
#include "interp/shell/MacroFrame.h"
#include "interp/shell/Shell.h"
#include "interp/shell/ShellEnv.h"
#include "runtime/items/ShellItem.h"
#include "runtime/macro/SourceLoader.h"
#include "runtime/spu/AtomRegistry.h"
#include "runtime/spu/SPUnit.h"
#include "sound/files/SFIOStream.h"
#include "sound/files/SampleKinds.h"
#include "sound/files/SoundFile.h"
#include "sound/wave/ShellWave.h"
#include "zelatom/AtomPrototypes.h"

namespace qor {
namespace {

constexpr int kRate = 16000;
constexpr int kBlock = 512;

class CSilentMainWindow final : public CMainWindow {
public:
    bool PostMessage(Message&&) override { return true; }
};

const std::vector<std::wstring> kDefinitions = {
    L"[SPU FfAnaSyn]",
    L"an = FFANA",
    L"sy = FFSYN",
    L"an in 512 NoOverlap Complex",
    L"sy out 512 NoOverlap Complex an.A an.B",
    L"[SPU MulacAnaSyn]",
    L"ga = MULACGA",
    L"gs = MULACGS",
    L"ga SIG=in L=1024 D=512 WTYPE=yes",
    L"gs A=ga.A P=ga.P SIG=out L=1024 D=512 WTYPE=yes",
    L"[SPU VocoderAnalysis]",
    L"an = PVANA",
    L"an SIG=in L=1024 D=32 LFFT=1024",
    L"[SPU VocoderFrequencies]",
    L"an = PVANA",
    L"an SIG=in L=1024 D=32 LFFT=1024 FMT=Amplitude PTYPE=frequencies",
};

// The test signal: two tones and a glide.
double Signal(int i)
{
    const double t = static_cast<double>(i) / kRate;
    return 0.3 * std::sin(2 * M_PI * 440 * t) + 0.2 * std::sin(2 * M_PI * 1234.5 * t)
        + 0.1 * std::sin(2 * M_PI * (100 + 5 * t) * t);
}

// A shell with the definitions and two WAVE items over FLOAT files in a folder of its own:
// "in" holding length samples of the signal, "out" as long and silent.
struct SWaveWorld {
    explicit SWaveWorld(int length)
        : frames(length)
    {
        if (AtomPrototypeRegistry().GetCount() == 0)
            RegisterAtomPrototypes(AtomPrototypeRegistry());
        char pattern[] = "/tmp/qor_filterbench_XXXXXX";
        if (!mkdtemp(pattern))
            return;
        folder = pattern;
        env = std::make_unique<CShellEnv>(&window);
        {
            CriticalSectionLock hold(env->GetLock());
            LoadSourceCodeFromTable(kDefinitions, *env->GetCodeList(CODELIST_MACROS),
                *env->GetCodeList(CODELIST_SPUS), nullptr, nullptr, nullptr);
        }
        shell = env->CreateShell(std::make_unique<CMacroFrame>(nullptr, false), nullptr);
        std::vector<float> samples(static_cast<std::size_t>(frames));
        for (int i = 0; i < frames; ++i)
            samples[static_cast<std::size_t>(i)] = static_cast<float>(Signal(i));
        ok = AddWave(L"in", inFile, samples) && AddWave(L"out", outFile, std::vector<float>(samples.size()));
    }

    bool AddWave(const wchar_t* name, CSoundFile& file, const std::vector<float>& samples)
    {
        const std::wstring path = (std::filesystem::path(folder) / (std::wstring(name) + L".wav")).wstring();
        std::uint32_t error = 0;
        if (file.Create(path, SAMPLE_FLOAT | SOUNDFILE_WAVE, 1, kRate, 0, &error) != 0)
            return false;
        CChannelSet all;
        all.SelectAll();
        auto stream = std::make_unique<CSFIOStream>(&file, 0, frames, all);
        int code = 0;
        std::unique_ptr<CSFIOAccess> cursor(
            stream->CreateAccess(SOUNDFILE_READWRITE | SAMPLE_FLOAT, code, 0, -1, -1));
        if (!cursor || !cursor->SetBuffer(frames, const_cast<float*>(samples.data()))
            || cursor->Transfer() != frames)
            return false;
        cursor.reset();
        shell->AddItem(name, new CShellWave(shell, std::move(stream)), MakeItemWord(ITEM_WAVE, 0));
        return true;
    }

    // A unit of the definition, run inline or on its own thread; null when it cannot be built.
    std::unique_ptr<CSPUnit> MakeUnit(const wchar_t* definition, int& code, bool inlineRun = true)
    {
        CriticalSectionLock hold(env->GetLock());
        return CSPUnit::Create(definition, L"u", {}, nullptr, shell, inlineRun, code);
    }

    // Waits for the next event of a unit on its own thread (its STOP at the end of a run);
    // the benchmark's thread takes the shell's messages.
    void WaitForEvent()
    {
        while (shell->GetQueuedEventCount() == 0)
            shell->WaitMessageCommand(true);
        shell->SetState(SHELL_MSG_POLL);
        shell->TakeQueuedMessage();
    }

    ~SWaveWorld()
    {
        if (shell) {
            for (const wchar_t* name : { L"in", L"out" })
                if (SIdNode* node = shell->FindItemNode(name, ITEM_WAVE))
                    shell->GetItems().Remove(node);
        }
        env.reset();
        inFile.Close();
        outFile.Close();
        if (!folder.empty())
            std::filesystem::remove_all(folder);
    }

    int frames;
    bool ok = false;
    std::string folder;
    CSoundFile inFile;
    CSoundFile outFile;
    CSilentMainWindow window;
    std::unique_ptr<CShellEnv> env;
    CShell* shell = nullptr;
};

// Runs a fresh unit of the definition over the whole item: steps until it stops (or steps),
// inline or on the unit's own thread (as scripts run units: RUN, then its STOP back at the
// shell; benchmarks of those take wall-clock time, the work not being on their thread).
void RunUnit(
    benchmark::State& state, const wchar_t* definition, int frames, int steps, bool onItsThread = false)
{
    SWaveWorld world(frames);
    if (!world.ok) {
        state.SkipWithError("the wave items could not be made");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        int code = 0;
        std::unique_ptr<CSPUnit> unit = world.MakeUnit(definition, code, !onItsThread);
        if (!unit) {
            state.SkipWithError(("the unit could not be built: " + std::to_string(code)).c_str());
            return;
        }
        if (onItsThread)
            world.shell->AddItem(L"u", unit.get(), MakeItemWord(ITEM_SPU, 0));
        state.ResumeTiming();
        unit->Control(world.shell, UWM_UNIT_RUN, code, steps);
        if (onItsThread)
            world.WaitForEvent();
        state.PauseTiming();
        unit->Control(world.shell, UWM_UNIT_EXIT, code, 0);
        if (onItsThread)
            world.WaitForEvent();
        unit->GetState(true);
        if (onItsThread)
            world.shell->GetItems().Remove(world.shell->FindItemNode(L"u", ITEM_SPU));
        unit.reset();
        state.ResumeTiming();
    }
    state.counters["blocks"] = steps;
    state.SetItemsProcessed(state.iterations() * steps);
}

constexpr int kBlocks = 2000; // about 64 s of 16 kHz audio in blocks of 512

void BM_FfanaFfsynUnit(benchmark::State& state)
{
    RunUnit(state, L"FfAnaSyn", kBlocks * kBlock, kBlocks);
}
BENCHMARK(BM_FfanaFfsynUnit)->Unit(benchmark::kMillisecond);

void BM_FfanaFfsynOnItsThread(benchmark::State& state)
{
    RunUnit(state, L"FfAnaSyn", kBlocks * kBlock, kBlocks, true);
}
BENCHMARK(BM_FfanaFfsynOnItsThread)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MulacGaGsUnit(benchmark::State& state)
{
    RunUnit(state, L"MulacAnaSyn", kBlocks * kBlock, kBlocks);
}
BENCHMARK(BM_MulacGaGsUnit)->Unit(benchmark::kMillisecond);

// The peer: the same blocks through FFTW directly: widen 512 floats into a zero-padded frame
// of 1,024, r2c, c2r, overlap-add, narrow 512 floats out.
void BM_PlainFftwBlocks(benchmark::State& state)
{
    const int n = 2 * kBlock;
    std::vector<float> in(static_cast<std::size_t>(kBlocks) * kBlock), out(in.size());
    for (std::size_t i = 0; i < in.size(); ++i)
        in[i] = static_cast<float>(Signal(static_cast<int>(i)));
    std::unique_ptr<double, SFFTWFree> frame(static_cast<double*>(fftw_malloc(sizeof(double) * (n + 2))));
    std::unique_ptr<fftw_complex, SFFTWFree> bins(
        static_cast<fftw_complex*>(fftw_malloc(sizeof(fftw_complex) * (n / 2 + 1))));
    fftw_plan forward = GetFFTWPlan(EFFTWKind::RealToComplex, n);
    fftw_plan inverse = GetFFTWPlan(EFFTWKind::ComplexToReal, n);
    std::vector<double> overlap(kBlock, 0.0);
    for (auto _ : state) {
        for (int b = 0; b < kBlocks; ++b) {
            double* f = frame.get();
            std::fill(f, f + n, 0.0);
            const float* x = in.data() + static_cast<std::size_t>(b) * kBlock;
            for (int i = 0; i < kBlock; ++i)
                f[kBlock / 2 + i] = x[i];
            fftw_execute_dft_r2c(forward, f, bins.get());
            fftw_execute_dft_c2r(inverse, bins.get(), f);
            float* y = out.data() + static_cast<std::size_t>(b) * kBlock;
            for (int i = 0; i < kBlock; ++i) {
                y[i] = static_cast<float>((f[i] + overlap[i]) / n);
                overlap[i] = f[kBlock + i];
            }
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.counters["blocks"] = kBlocks;
    state.SetItemsProcessed(state.iterations() * kBlocks);
}
BENCHMARK(BM_PlainFftwBlocks)->Unit(benchmark::kMillisecond);

// The per-hop pieces of the MULAC chain on their own (L = N = 1,024: 513 bins), to set beside
// one r2c and one c2r transform of 1,024 points.
constexpr int kMulacBins = 513;

struct SMulacSpectrum {
    SMulacSpectrum()
        : work(2 * kMulacBins)
        , a(kMulacBins)
        , p(kMulacBins)
    {
        for (int k = 0; k < kMulacBins; ++k) {
            work[2 * k] = std::cos(0.37 * k) * (1 + 0.01 * k);
            work[2 * k + 1] = std::sin(1.91 * k) * (1 + 0.02 * k);
        }
    }
    std::vector<double> work, a, p;
};

void BM_MulacAnalysisBins(benchmark::State& state)
{
    SMulacSpectrum s;
    int t = 0;
    for (auto _ : state) {
        BinsToMagnitudesAndPhases(s.work.data(), s.a.data(), s.p.data(), kMulacBins, t, 2 * kBlock);
        t = (t + kBlock) % (2 * kBlock);
        benchmark::DoNotOptimize(s.p.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_MulacAnalysisBins);

void BM_MulacSynthesisBins(benchmark::State& state)
{
    SMulacSpectrum s;
    BinsToMagnitudesAndPhases(s.work.data(), s.a.data(), s.p.data(), kMulacBins, 0, 2 * kBlock);
    int t = 0;
    for (auto _ : state) {
        PolarToBins(s.a.data(), s.p.data(), M_PI, t, 2 * kBlock, s.work.data(), kMulacBins);
        t = (t + kBlock) % (2 * kBlock);
        benchmark::DoNotOptimize(s.work.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_MulacSynthesisBins);

void BM_FftwPair1024(benchmark::State& state)
{
    const int n = 2 * kBlock;
    std::unique_ptr<double, SFFTWFree> frame(static_cast<double*>(fftw_malloc(sizeof(double) * (n + 2))));
    std::unique_ptr<fftw_complex, SFFTWFree> bins(
        static_cast<fftw_complex*>(fftw_malloc(sizeof(fftw_complex) * (n / 2 + 1))));
    fftw_plan forward = GetFFTWPlan(EFFTWKind::RealToComplex, n);
    fftw_plan inverse = GetFFTWPlan(EFFTWKind::ComplexToReal, n);
    for (int i = 0; i < n; ++i)
        frame.get()[i] = Signal(i);
    for (auto _ : state) {
        fftw_execute_dft_r2c(forward, frame.get(), bins.get());
        fftw_execute_dft_c2r(inverse, bins.get(), frame.get());
        frame.get()[0] *= 1.0 / n;
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FftwPair1024);

// PVANA over 10 minutes at 16 kHz, hop 32 (2 ms), L = LFFT = 1,024: 300,031 frames; with the
// default format (Complex), and as magnitudes with instantaneous frequencies.
constexpr int kTenMinutes = 600 * kRate;
constexpr int kVocoderSteps = (kTenMinutes + 1024 - 32) / 32 + 1;

void BM_PvanaUnit_10min16k(benchmark::State& state)
{
    RunUnit(state, L"VocoderAnalysis", kTenMinutes, kVocoderSteps);
}
BENCHMARK(BM_PvanaUnit_10min16k)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PvanaFrequenciesUnit_10min16k(benchmark::State& state)
{
    RunUnit(state, L"VocoderFrequencies", kTenMinutes, kVocoderSteps);
}
BENCHMARK(BM_PvanaFrequenciesUnit_10min16k)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
} // namespace qor
