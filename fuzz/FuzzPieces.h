// Cuts a fuzz input into the pieces a socket might deliver it in: lengths from 1 byte up,
// drawn from a small generator seeded by one input byte, so that the fuzzer chooses how a
// stream is torn apart as well as what it holds.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace qor::fuzz {

// Piece lengths that add up to size. Seed 0 gives one piece of everything.
inline std::vector<std::size_t> PieceLengths(std::uint8_t seed, std::size_t size)
{
    std::vector<std::size_t> lengths;
    if (seed == 0) {
        if (size > 0)
            lengths.push_back(size);
        return lengths;
    }
    // Short pieces are the interesting ones (a header torn apart); now and then a long one.
    std::uint32_t state = seed * 2654435761u;
    for (std::size_t done = 0; done < size;) {
        state = state * 1664525u + 1013904223u;
        const std::size_t wanted = (state >> 28) == 0 ? 1 + (state >> 8) % 4096 : 1 + (state >> 16) % 24;
        const std::size_t length = std::min(wanted, size - done);
        lengths.push_back(length);
        done += length;
    }
    return lengths;
}

// A property every input must keep; a broken one is a finding like a crash.
inline void Require(bool kept, const char* what)
{
    if (!kept) {
        std::fprintf(stderr, "fuzz property broken: %s\n", what);
        std::abort();
    }
}

} // namespace qor::fuzz
