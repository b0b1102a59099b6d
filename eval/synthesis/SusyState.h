// The synthesiser's process-wide state: five settings that scripts keep and read back
// ("susyFS", "susyF0", "susyA0", "susyT", "susyL"), the constant two pi, and the random
// channels (WELL1024a generators seeded by a chained xorshift32) that the generators take
// round-robin. One lock serialises every use of the state by the shells' evaluators.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>

#include "eval/core/BuiltinTable.h"

namespace qor {

struct SSusyRandomChannel {
    int index = 0; // 0..31
    std::uint32_t words[32] = {};
};

struct SSusyState {
    double twoPi = 0;
    double FS = 48000;
    double F0 = 440;
    double A0 = 1.0;
    double T = 1.0;
    int L = 2400;
    std::unique_ptr<SSusyRandomChannel[]> channels;
    int channelCount = 0;
    int nextChannel = 0;
    std::uint32_t seed = 173841;
    std::uint32_t phaseSeed = 1; // the generator of "susyRTone"'s random phases

    // A uniform integer 0 ... 32767 from the random-phase generator (seeded once, never by
    // "susySet").
    int NextPhaseInteger();

    // Settings are stored only when greater than 0; a positive channel count reallocates the
    // channels, takes a non-zero seed and re-seeds.
    void Configure(double fs, double f0, double a0, double t, int l, int count, std::uint32_t newSeed);
    // Allocates count channels (count > 0), replaces a non-zero seed and re-seeds.
    void AllocateChannels(int count, std::uint32_t newSeed);
    // Fills every channel from the stored seed; the cursor goes back to 0.
    void Reseed();
    // One WELL1024a step of channel, scaled to -1..1 and smoothed with previous when
    // 0 < smoothing < 1; 0 for a channel that does not exist.
    double NextRandom(int channel, double previous, double smoothing);
    // The cursor, advanced round-robin; -1 when there are no channels.
    int TakeChannel();
};

// The state as the program starts: the settings' initial values and 100 channels seeded
// from the monotonic clock in milliseconds (173841 when that reads 0).
SSusyState InitSusyState();

// Holds the lock of the process's synthesiser state while the holder uses it.
class CSusyStateLock {
public:
    CSusyStateLock();
    SSusyState& operator*() const { return m_state; }
    SSusyState* operator->() const { return &m_state; }

private:
    std::lock_guard<std::mutex> m_guard;
    SSusyState& m_state;
};

// A script's seed value: truncated toward zero to 64 bits, of which the low 32 are kept.
std::uint32_t SusySeedOf(double value);

bool SusySampleRate(const SBuiltinCall& call); // "susyFS"
bool SusyBaseFrequency(const SBuiltinCall& call); // "susyF0"
bool SusyAmplitude(const SBuiltinCall& call); // "susyA0"
bool SusyDuration(const SBuiltinCall& call); // "susyT"
bool SusyLength(const SBuiltinCall& call); // "susyL"
bool SusyConfigure(const SBuiltinCall& call); // "susySet" and "susyReset"
bool SusyRandomChannels(const SBuiltinCall& call); // "susyRNG"

} // namespace qor
