// Reading a 16-bit WAVE file and converting it to double: the file of QOR_BENCH_WAVE (made by
// bench/sound-read.sh, which times sox on the same file), else a 64 MB file made here.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include "platform/Text.h"
#include "sound/files/SFIOStream.h"
#include "sound/files/SoundFile.h"

namespace qor {
namespace {

// Returns an empty path if the file can't be created, which the benchmark turns into a skip. A
// generated file stays in the temp directory, so later runs find it and go straight to reading.
std::wstring BenchFile()
{
    if (const char* path = std::getenv("QOR_BENCH_WAVE"))
        return FromUtf8(path);
    const std::string path = (std::filesystem::temp_directory_path() / "qor-bench-read.wav").string();
    if (!std::filesystem::exists(path)) {
        CSoundFile file;
        if (file.Create(FromUtf8(path), SOUNDFILE_WAVE | SAMPLE_PCM16, 2, 48000.0, 0, nullptr) != 0)
            return {};
        std::vector<std::int16_t> block(2 * 65536);
        // The product exceeds 16 bits from i = 886 (32,782) and wraps in the cast, giving a
        // sawtooth over the sample range.
        for (std::size_t i = 0; i < block.size(); ++i)
            block[i] = static_cast<std::int16_t>(i * 37);
        // 256 blocks of 65,536 stereo frames at 4 bytes each make 67,108,864 bytes.
        for (int b = 0; b < 256; ++b)
            file.WriteFrames(std::int64_t(b) * 65536, 65536, block.data(), nullptr);
    }
    return FromUtf8(path);
}

void BM_ReadWave16ToDouble(benchmark::State& state)
{
    const std::wstring path = BenchFile();
    CSoundFile file;
    if (path.empty() || file.Open(path, SOUNDFILE_READ, 0, 0, 0, nullptr) != 0) {
        state.SkipWithError("no bench file");
        return;
    }
    constexpr int kBlock = 65536;
    const int channels = file.GetChannelCount();
    // Holds one block of interleaved samples, so a transfer must not deliver more than kBlock
    // frames.
    std::vector<double> out(static_cast<std::size_t>(kBlock) * channels);
    std::int64_t bytes = 0;
    for (auto _ : state) {
        CChannelSet all;
        all.SelectAll();
        // A new stream and cursor per iteration start again at frame 0, while the file stays open
        // outside the timing loop.
        CSFIOStream stream(&file, 0, file.GetFrameCount(), all);
        int error = 0;
        std::unique_ptr<CSFIOAccess> cursor(
            stream.CreateAccess(SOUNDFILE_READ | SAMPLE_FLOAT, error, kBlock, 0, 0));
        double sum = 0;
        int n = 0;
        while ((n = cursor->Transfer()) > 0) {
            const float* frames = cursor->GetBuffer<float>();
            const std::size_t samples = static_cast<std::size_t>(n) * channels;
            // The cursor delivers float; this loop does the widening to double.
            for (std::size_t i = 0; i < samples; ++i)
                out[i] = frames[i];
            sum += out[0];
        }
        benchmark::DoNotOptimize(sum);
        // Counts bytes as stored in the file, not the wider float or double ones.
        bytes += file.GetFrameCount() * file.GetBytesPerFrame();
    }
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_ReadWave16ToDouble)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace qor
