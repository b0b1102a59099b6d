/*
 * Holds the synthesiser's process-wide settings and its bank of random channels, with the
 * built-ins that read and change them. All access goes through CSusyStateLock, which holds one
 * mutex for as long as the object lives. AllocateChannels creates the bank and Reseed fills it
 * from the seed; TakeChannel then deals out channel numbers, and NextRandom advances one channel
 * per call.
 */
#include "eval/synthesis/SusyState.h"

#include <cmath>
#include <new>

#include "eval/core/BuiltinArguments.h"
#include "platform/Sync.h"

namespace qor {

namespace {

constexpr int kInitialChannels = 100;
constexpr std::uint32_t kFallbackSeed = 173841;
// More channels than any script can use would only exhaust memory while being seeded: such
// a count is treated like an allocation that yields nothing.
constexpr int kMaxChannels = 1 << 20;

std::mutex g_susyLock;
SSusyState g_susyState = InitSusyState();

bool ScalarResult(const SBuiltinCall& call, double value)
{
    return call.result.SetFilled(value, 1, 1);
}

// "susyFS", "susyF0", "susyA0", "susyT": a positive 1 x 1 argument becomes the setting.
bool PositiveSetting(const SBuiltinCall& call, double SSusyState::*field)
{
    // A missing, zero or negative argument changes nothing, so the same call serves as a query.
    // One lock covers both the write and the read.
    CSusyStateLock state;
    double value = 0;
    if (GetScalarArgument(call, 0, value) && value > 0)
        (*state).*field = value;
    return ScalarResult(call, (*state).*field);
}

} // namespace

std::uint32_t SusySeedOf(double value)
{
    // The bound lies just below 2^63, which keeps the signed cast defined, and NaN fails it as
    // well. The value then wraps modulo 2^32: -1 becomes 4294967295. AllocateChannels takes 0 as a
    // request to keep the seed.
    if (!(std::fabs(value) < 9.2e18))
        return 0;
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(static_cast<std::int64_t>(value)));
}

void SSusyState::AllocateChannels(int count, std::uint32_t newSeed)
{
    // The old bank is released first, so a refused or failed allocation leaves no channels and a
    // count of 0. The count must be positive.
    channels.reset();
    if (count <= kMaxChannels)
        channels.reset(new (std::nothrow) SSusyRandomChannel[static_cast<std::size_t>(count)]);
    channelCount = channels ? count : 0;
    if (!channels)
        return;
    if (newSeed != 0)
        seed = newSeed;
    Reseed();
}

void SSusyState::Configure(double fs, double f0, double a0, double t, int l, int count, std::uint32_t newSeed)
{
    if (fs > 0)
        FS = fs;
    if (f0 > 0)
        F0 = f0;
    if (a0 > 0)
        A0 = a0;
    if (t > 0)
        T = t;
    if (l > 0)
        L = l;
    // The new seed is used only together with a channel count.
    if (count > 0)
        AllocateChannels(count, newSeed);
}

void SSusyState::Reseed()
{
    nextChannel = 0;
    if (!channels)
        return;
    // The xorshift steps turn zero into zero for ever, so the seed must not be 0. Equal seeds and
    // counts reproduce the same sequences.
    std::uint32_t x = seed;
    for (int c = 0; c < channelCount; ++c) {
        SSusyRandomChannel& channel = channels[c];
        channel.index = 0;
        for (std::uint32_t& word : channel.words) {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            word = x;
        }
        // The next channel starts from this one's sixteenth word.
        x = channel.words[15];
    }
}

double SSusyState::NextRandom(int channel, double previous, double smoothing)
{
    // A channel of -1, as TakeChannel returns without a bank, yields silence.
    if (!channels || channel < 0 || channel >= channelCount)
        return 0;
    SSusyRandomChannel& c = channels[channel];
    std::uint32_t* V = c.words;
    const int i = c.index;
    // One step of the WELL1024a generator: masking with 31 wraps around the 32 words, and the
    // index moves down by one, from 0 to 31. The old words are read before two of them are
    // overwritten.
    const std::uint32_t z0 = V[(i + 31) & 31];
    const std::uint32_t a = V[(i + 3) & 31];
    const std::uint32_t z1 = V[i] ^ a ^ (a >> 8);
    const std::uint32_t b = V[(i + 24) & 31];
    const std::uint32_t m = V[(i + 10) & 31];
    const std::uint32_t z2 = b ^ (b << 19) ^ m ^ (m << 14);
    V[i] = z1 ^ z2;
    c.index = (i + 31) & 31;
    V[c.index] = z0 ^ (z0 << 11) ^ z1 ^ (z1 << 7) ^ z2 ^ (z2 << 13);
    double x = static_cast<std::int32_t>(V[c.index]) / 2147483647.0;
    if (smoothing > 0 && smoothing < 1)
        x = (1 - smoothing) * x + smoothing * previous;
    return x;
}

int SSusyState::NextPhaseInteger()
{
    // A linear congruential step; the result uses the better-mixed upper bits and lies in 0 to
    // 32767.
    phaseSeed = phaseSeed * 214013u + 2531011u;
    return static_cast<int>((phaseSeed >> 16) & 0x7fff);
}

int SSusyState::TakeChannel()
{
    if (!channels || channelCount <= 0)
        return -1;
    const int taken = nextChannel;
    // Numbers are dealt in a circle: with 100 channels the 101st taker shares channel 0 with the
    // first.
    nextChannel = (nextChannel + 1) % channelCount;
    return taken;
}

SSusyState InitSusyState()
{
    SSusyState state;
    state.twoPi = 8 * std::atan(1.0);
    const std::uint32_t ticks = GetTickCount();
    // The tick count can be 0, which Reseed could not start from.
    state.seed = ticks != 0 ? ticks : kFallbackSeed;
    state.AllocateChannels(kInitialChannels, 0);
    return state;
}

CSusyStateLock::CSusyStateLock()
    : m_guard(g_susyLock)
    , m_state(g_susyState)
{
}

bool SusySampleRate(const SBuiltinCall& call)
{
    return PositiveSetting(call, &SSusyState::FS);
}

bool SusyBaseFrequency(const SBuiltinCall& call)
{
    return PositiveSetting(call, &SSusyState::F0);
}

bool SusyAmplitude(const SBuiltinCall& call)
{
    return PositiveSetting(call, &SSusyState::A0);
}

bool SusyDuration(const SBuiltinCall& call)
{
    return PositiveSetting(call, &SSusyState::T);
}

bool SusyLength(const SBuiltinCall& call)
{
    CSusyStateLock state;
    double value = 0;
    if (GetScalarArgument(call, 0, value)) {
        const int l = TruncateToInt(value);
        if (l > 0)
            state->L = l;
    }
    return ScalarResult(call, state->L);
}

bool SusyConfigure(const SBuiltinCall& call)
{
    double v[7] = {};
    // Missing arguments stay 0, which Configure takes as leaving that setting alone.
    for (int i = 0; i < 7; ++i)
        GetScalarArgument(call, i, v[i]);
    auto integer = [](double x) { return std::max(TruncateToInt(x), 0); };
    CSusyStateLock state;
    state->Configure(v[0], v[1], v[2], v[3], integer(v[4]), integer(v[5]), SusySeedOf(v[6]));
    // Restarts the sequences and the dealing of channels even when no new count was given.
    state->Reseed();
    return ScalarResult(call, state->channelCount);
}

bool SusyRandomChannels(const SBuiltinCall& call)
{
    auto first = [&](int index) {
        return index < call.count && call.Arg(index).IsValid() ? call.Arg(index).GetValue(0, 0) : 0.0;
    };
    const int n = TruncateToInt(first(0));
    const std::uint32_t seed = SusySeedOf(first(1));
    CSusyStateLock state;
    // Without a positive count the bank keeps running undisturbed and the seed argument is
    // ignored.
    if (n > 0)
        state->AllocateChannels(n, seed);
    return ScalarResult(call, state->channels ? state->channelCount : 1);
}

} // namespace qor
