// Reading a qorNumber from table items, port values and wave items, and writing one into a
// wave item's signal. These are templates over the few operations they use of those items
// (named as the table, port and sound subsystems name them), so that the value does not
// depend on those subsystems' headers. Included by qorNumber.h.
#pragma once

#include "base/codes/ErrorCodes.h"
#include "base/number/qorNumber.h"
#include "platform/ParallelFor.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

namespace qor {

namespace qorNumberDetail {

// Sample access modes asked of a signal stream: read and write of 32-bit float samples.
inline constexpr int kReadFloatAccess = 0x1014;
inline constexpr int kWriteFloatAccess = 0x3014;
// Frames moved per transfer when a signal is read, and the fewest frames a thread of its
// own reads.
inline constexpr int kSignalBlockFrames = 8192;
inline constexpr int kSignalShareFrames = 1 << 20;

// An access on a stream: Transfer(gain) moves the frames between its buffer of
// interleaved float samples (GetBuffer()) and the stream and returns the frames moved;
// deleting it releases the stream.
template <class Stream> auto OpenAccess(Stream& stream, int mode, int frames, int first, int last)
{
    int error = 0;
    using Access = std::remove_pointer_t<decltype(stream.CreateAccess(mode, error, frames, first, last))>;
    return std::unique_ptr<Access>(stream.CreateAccess(mode, error, frames, first, last));
}

} // namespace qorNumberDetail

template <class Table> bool qorNumber::FromTable(Table& table, int row, int col)
{
    Free();
    const int entries = table.GetNumEntries();
    const int fields = table.GetNumFields(false);
    if (entries < 1 || fields < 1 || row >= entries || col >= fields)
        return false;
    auto cell = [&table](int entry, int field) {
        double value = 0;
        return table.GetAddressedNumber(entry, field, value) ? value : 0.0;
    };
    if (row < 0 && col < 0) {
        // A table of one entry becomes a column of its fields by the 1 x n rule; the running
        // index then equals the field index, as for entries x fields.
        if (!Allocate(entries, fields))
            return false;
        double* data = GetColumnData(0);
        for (int f = 0; f < fields; ++f) {
            double* column = data + static_cast<std::ptrdiff_t>(f) * entries;
            // A table that gathers a whole field at once does so; otherwise cell by cell.
            if constexpr (requires { table.GatherNumbers(f, column); }) {
                if (table.GatherNumbers(f, column))
                    continue;
            }
            for (int e = 0; e < entries; ++e)
                column[e] = cell(e, f);
        }
        return true;
    }
    if (row < 0) {
        if (!Allocate(entries, 1))
            return false;
        double* data = GetColumnData(0);
        for (int e = 0; e < entries; ++e)
            data[e] = cell(e, col);
        return true;
    }
    if (col < 0) {
        if (!Allocate(fields, 1))
            return false;
        double* data = GetColumnData(0);
        for (int f = 0; f < fields; ++f)
            data[f] = cell(row, f);
        return true;
    }
    return SetFilled(cell(row, col), 1, 1);
}

template <class TaggedValue> bool qorNumber::FromTaggedValue(const TaggedValue& data, int row, int col)
{
    const qorNumber* numbers = data.GetNumeric();
    if (!numbers) {
        Free();
        return false;
    }
    return Select(*numbers, row, col);
}

template <class Wave> bool qorNumber::ReadSignal(Wave& wave, int channel, int begin, int length)
{
    auto* stream = wave.GetSFIO(0);
    const std::int64_t streamLength = stream ? stream->GetLength() : 0;
    const std::int64_t frames = length == 0 ? streamLength - begin : length;
    const int channels = stream ? stream->GetChannelCount() : 0;
    // The value's own array is filled in place when it has the size read (Allocate keeps it).
    if (!stream || frames < 2 || frames > kMaxRows || channel < 0 || channel > channels
        || !Allocate(static_cast<int>(frames), channel == 0 ? channels : 1)) {
        Free();
        return false;
    }

    std::int64_t first = begin;
    std::int64_t last = first + frames;
    std::int64_t skip = 0; // rows of the value before the first frame read
    if (first < 0 || last > streamLength) {
        SetAll(0);
        if (first < 0) {
            skip = -first;
            first = 0;
        }
        last = std::min(last, streamLength);
        if (last <= first)
            return true;
    }
    const int count = static_cast<int>(last - first);
    // Long signals are read in a few shares at once, each through its own access: the stream
    // serialises the transfers, while the shares fill their rows (and the kernel maps the
    // value's fresh pages) side by side.
    std::atomic<bool> refused = false;
    ParallelFor(count, qorNumberDetail::kSignalShareFrames, [&](int from, int to) {
        const int shareFrames = to - from;
        // Blocks small enough to stay in the cache on their way from the stream to the columns.
        auto access = qorNumberDetail::OpenAccess(*stream, qorNumberDetail::kReadFloatAccess,
            std::min(shareFrames, qorNumberDetail::kSignalBlockFrames), static_cast<int>(first + from),
            static_cast<int>(first + to));
        if (!access) {
            refused = true;
            return;
        }
        int done = 0;
        while (done < shareFrames) {
            const int moved = std::min(static_cast<int>(access->Transfer(1.0f)), shareFrames - done);
            if (moved <= 0)
                break;
            const float* buffer = access->GetBuffer();
            for (int c = 0; c < m_cols; ++c) {
                const int source = channel == 0 ? c : channel - 1;
                double* out = GetColumnData(c) + skip + from + done;
                if (channels == 1) {
                    std::copy(buffer, buffer + moved, out);
                } else {
                    for (int f = 0; f < moved; ++f)
                        out[f] = buffer[static_cast<std::ptrdiff_t>(f) * channels + source];
                }
            }
            done += moved;
        }
        // Frames the stream did not deliver read as silence, never as stale memory.
        for (int c = 0; c < m_cols; ++c) {
            double* out = GetColumnData(c) + skip + from;
            std::fill(out + done, out + shareFrames, 0.0);
        }
    });
    if (refused) {
        Free();
        return false;
    }
    return true;
}

template <class Wave> bool qorNumber::WriteSignal(Wave& wave, int& error, int channel, int begin)
{
    using namespace qorNumberDetail;
    error = 0;
    auto* stream = wave.GetSFIO(0);
    if (!stream) {
        error = kNoDataStream;
        return false;
    }
    if (!IsValid()) {
        error = kInvalidNumber;
        return false;
    }
    if (m_rows == 1) {
        error = kRowsMismatch;
        return false;
    }
    const int channels = stream->GetChannelCount();
    if (channel < 0 || channel > channels) {
        error = kChannelsMismatch;
        return false;
    }
    if (m_cols != (channel == 0 ? channels : 1)) {
        error = kColumnsMismatch;
        return false;
    }
    const std::int64_t skip = begin < 0 ? -static_cast<std::int64_t>(begin) : 0;
    const std::int64_t first = begin < 0 ? 0 : begin;
    const std::int64_t last = std::min<std::int64_t>(first + (m_rows - skip), stream->GetLength());
    if (last <= first)
        return true;
    const int count = static_cast<int>(last - first);
    const std::size_t samples = static_cast<std::size_t>(count) * channels;

    // One selected channel of several: the frames are read first so that the other
    // channels keep their samples (a stream that cannot be read gets silence there).
    std::vector<float> kept;
    if (channel != 0 && channels > 1) {
        kept.assign(samples, 0.0f);
        if (auto reader
            = OpenAccess(*stream, kReadFloatAccess, count, static_cast<int>(first), static_cast<int>(last))) {
            const int moved = std::clamp(static_cast<int>(reader->Transfer(1.0f)), 0, count);
            const float* buffer = reader->GetBuffer();
            std::copy(buffer, buffer + static_cast<std::size_t>(moved) * channels, kept.begin());
        }
    }

    auto writer
        = OpenAccess(*stream, kWriteFloatAccess, count, static_cast<int>(first), static_cast<int>(last));
    if (!writer) {
        error = kNoWritableBuffer;
        return false;
    }
    float* buffer = writer->GetBuffer();
    if (!kept.empty())
        std::copy(kept.begin(), kept.end(), buffer);
    for (int c = 0; c < m_cols; ++c) {
        const int target = channel == 0 ? c : channel - 1;
        const double* in = GetColumnData(c) + skip;
        for (int f = 0; f < count; ++f)
            buffer[static_cast<std::ptrdiff_t>(f) * channels + target] = static_cast<float>(in[f]);
    }
    writer->Transfer(1.0f);
    return true;
}

} // namespace qor
