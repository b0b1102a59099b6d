// Sound files as the sound-file list opens them for reading: the format is recognised from the
// header (QO5, or RIFF/WAVE with its chunks and an optional "dir5" directory), then the first
// and last frames are read and converted to floating point, and the segment directory is read.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "fuzz/FuzzInput.h"
#include "sound/files/SampleKinds.h"
#include "sound/files/SoundFile.h"

namespace {

constexpr std::int64_t kFrames = 256;

void ReadAndConvert(qor::CSoundFile& sound, std::int64_t index)
{
    auto buffer = sound.AllocFrames(kFrames);
    if (!buffer)
        return;
    std::uint32_t error = 0;
    sound.ReadFrames(index, kFrames, buffer.get(), true, &error);
    const std::int64_t samples = kFrames * sound.GetChannelCount();
    std::vector<float> converted(static_cast<std::size_t>(samples));
    qor::ConvertSamples(
        sound.GetSampleKind(), buffer.get(), 0, 1, qor::SAMPLE_FLOAT, converted.data(), 0, 1, samples, 1.0f);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    qor::fuzz::CInputFile input(data, size);
    if (!input.IsOpen())
        return 0;
    qor::CSoundFile sound;
    std::uint32_t error = 0;
    if (sound.Open(input.Path(), 0, 0, 0, 0, &error) != qor::SOUNDFILE_OK)
        return 0;
    ReadAndConvert(sound, 0);
    ReadAndConvert(sound, std::max<std::int64_t>(sound.GetFrameCount() - kFrames / 2, 0));
    std::vector<qor::SSoundSegment> segments;
    sound.ReadSegments(segments);
    sound.Close();
    return 0;
}
