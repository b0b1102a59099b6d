// A live audio device as a signal stream: an "ADC" stream delivers what a recording engine
// captures, a "DAC" stream hands what it is given to a playing engine, block by block in the
// engine's raw-buffer mode. Cursors move FLOAT frames forwards only. The device runs while
// the stream has users (a slave, a cursor): the first user opens it, the last one flushes a
// partly filled output block and stops it.
#pragma once

#include <memory>
#include <vector>

#include "platform/Sync.h"
#include "sound/devices/WaveEngine.h"
#include "sound/files/SFIO.h"

namespace qor {

inline constexpr int SFIO_ERROR_NO_BLOCK
    = 167; // "no appropriate SFIO buffer (probably the wave item is read-only)"
inline constexpr int SFIO_ERROR_FLAG = 173; // "invalid SFIO flag"

class CSFIORealTime : public CSFIO {
public:
    // mode: the device's sample kind | SOUNDFILE_READ (recording) or SOUNDFILE_READWRITE
    // (playing); length <= 0: open-ended; fewer than 2 blocks asked: 4; a block size below a
    // twentieth of a second: a quarter of a second. Without an engine the stream is invalid.
    CSFIORealTime(std::unique_ptr<CQORWaveEngine> engine, int channels, double rate, std::int64_t length,
        int mode, int blocks, int blockSize);
    ~CSFIORealTime() override;

    bool IsValid() const override { return m_engine != nullptr; }
    bool IsWritable() const override { return IsValid() && m_kind == SFIO_DAC; }
    CSFIOAccess* CreateAccess(
        int mode, int& error, int bufferFrames, std::int64_t first, std::int64_t last) override;
    // Moves n frames between buffer and the device (the frame number is not used); n, or
    // SFIO_OUT_OF_RANGE for a refused mode or a stream whose device is not open, or
    // SFIO_READ_FAILED / SFIO_WRITE_FAILED when the device stopped answering.
    int Transfer(int mode, std::int64_t frame, int n, void* buffer) override;
    int AddRef() override;
    int ReleaseRef() override;

    int GetBlockSize() const { return m_blockSize; }
    int GetBlockCount() const { return m_blockCount; }

private:
    bool AcceptsMode(int mode) const;
    bool QueueBlock();
    // False when the engine did not hand the block back in time.
    bool WaitBlock();
    void FreeBlocks();

    std::unique_ptr<CQORWaveEngine> m_engine;
    int m_mode;
    int m_blockCount;
    int m_blockSize;
    std::vector<std::vector<float>> m_block;
    std::vector<float*> m_blockPointers;
    int m_position = 0;
    bool m_stopped = false; // the engine refused the last block
    Event m_blockDone { true, true };
};

} // namespace qor
