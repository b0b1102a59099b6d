// The signal stream of kind 1, "Stream": a frame range and a selection of the channels of an
// open sound file, read and written in any sample kind.
#pragma once

#include <memory>

#include "sound/files/SFIO.h"

namespace qor {

class CSoundFile;

class CSFIOStream : public CSFIO {
public:
    // Unattached (invalid) when the file is null or closed, the set selects none of the file's
    // channels or not 0 <= first < last. Holds one usage of the file while attached.
    CSFIOStream(CSoundFile* file, std::int64_t first, std::int64_t last, const CChannelSet& channels);
    ~CSFIOStream() override;

    bool IsValid() const override { return m_file != nullptr; }
    bool IsWritable() const override;
    // The range up to the end of the file.
    std::int64_t GetReadableLength() const override;
    int Transfer(int mode, std::int64_t frame, int n, void* buffer) override;
    CSFIOAccess* CreateAccess(
        int mode, int& error, int bufferFrames, std::int64_t first, std::int64_t last) override;
    bool HoldWrites(bool on) override;
    bool GetChangeCount(std::uint64_t& count) const override;
    int GetStoredSampleKind() const override;
    bool FlushWrites() override;

    CSoundFile* GetSoundFile() const { return m_file; }

private:
    // True when frames of the cursor's kind are the file's frames as they are (same kind, every
    // channel, gain 1 for reads): the transfer then moves them between file and buffer with no
    // copy of its own.
    bool MovesFramesAsTheyAre(int kind, bool writing, std::int64_t frame, int n) const;
    void PackFrames(int kind, const void* source, int n);
    void UnpackFrames(int kind, void* target, int n) const;

    CSoundFile* m_file = nullptr;
    int m_fileChannels = 0;
    int m_fileKind = 0;
    std::unique_ptr<std::uint8_t[]> m_frames; // file frames of the last transfer
    int m_framesSize = 0;
};

} // namespace qor
