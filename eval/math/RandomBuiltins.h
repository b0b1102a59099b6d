// Pseudo-random numbers, random index samples and random row exchanges: "Rand", "GRand",
// "Sample" and "Shuffle", each with its own process-wide 16-bit generator state.
#pragma once

#include <cstdint>

#include "eval/core/BuiltinTable.h"

namespace qor {

// The 16-bit linear congruential generator of the random built-ins. The four states live
// for the whole process and are shared by all shells without a lock: concurrent draws
// interleave their sequences (each step is one atomic load and store).
enum class ERandomStream { Rand, GRand, Sample, Shuffle };
// The next value 0..65535 of a stream.
std::uint32_t NextRandom(ERandomStream stream);
// A seed above 0 restarts the stream at |fmod(seed, 2.1778) / 2.1778 * 65536|; others are
// ignored.
void SeedRandom(ERandomStream stream, double seed);

bool UniformRandom(const SBuiltinCall& call); // "Rand" (seed, rows, cols)
bool GaussianRandom(const SBuiltinCall& call); // "GRand" (mean, deviation, seed, rows, cols)
bool SampleIndices(const SBuiltinCall& call); // "Sample" (n, k)
bool ShuffleRows(const SBuiltinCall& call); // "Shuffle" (x[, pairs][, distinct][, seed])

} // namespace qor
