// A signal stream: a sound file range, a synthesised sequence, an input or output device or
// a view of another stream; and the cursor (CSFIOAccess) through which one user moves whole
// blocks of one sample kind in one direction. A stream is shared: cursors, slaves and items
// hold it through its usage count; its recursive lock guards the count, the read gain and
// every transfer made through a cursor.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/Sync.h"
#include "sound/files/SampleKinds.h"

namespace qor {

// Stream kinds.
inline constexpr int SFIO_STREAM = 1;
inline constexpr int SFIO_SEQUENCE = 2;
inline constexpr int SFIO_ADC = 3;
inline constexpr int SFIO_DAC = 4;

// Transfer results and cursor errors.
inline constexpr int SFIO_OUT_OF_RANGE = -100;
inline constexpr int SFIO_NO_BUFFER = -99;
inline constexpr int SFIO_READ_FAILED = -98;
inline constexpr int SFIO_WRITE_FAILED = -97;
inline constexpr int SFIO_ERROR_ALLOC = 1;
inline constexpr int SFIO_ERROR_INVALID = 168; // "invalid or uninitialized SFIO buffer"
inline constexpr int SFIO_ERROR_OPERATION = 169; // "bad or invalid SFIO operation requested"
inline constexpr int SFIO_ERROR_CODING = 170; // "invalid SFIO coding mode"
inline constexpr int SFIO_ERROR_NO_FILE = 171; // "trying to write to a SFIO without a soundfile attached"

class CSFIOAccess;

class CSFIO {
public:
    virtual ~CSFIO() = default;
    CSFIO(const CSFIO&) = delete;
    CSFIO& operator=(const CSFIO&) = delete;

    virtual bool IsValid() const { return false; }
    virtual bool Complete() { return IsValid(); }
    virtual double GetSampleRate() const { return m_sampleRate; }
    virtual double SetDeviceRate(double rate) { return m_deviceRate = rate; }
    virtual double GetDeviceRate() const { return m_deviceRate; }
    virtual int GetChannelCount() const { return m_channels; }
    virtual const CChannelSet& GetChannelSet() const { return m_channelSet; }
    virtual std::int64_t GetLength() const { return m_last - m_first; }
    virtual std::int64_t GetFirst() const { return m_first; }
    virtual std::int64_t GetLast() const { return m_last; }
    // The frames a reader finds from the first frame on: the length, or fewer when the
    // storage under the stream ends sooner (a sound file shorter than the stream's range,
    // which writing may still fill).
    virtual std::int64_t GetReadableLength() const { return GetLength(); }
    virtual bool IsWritable() const { return false; }
    // Moves n frames at the stream's frame number frame between buffer and source; the
    // frames moved or a negative error.
    virtual int Transfer(int mode, std::int64_t frame, int n, void* buffer);
    // A new cursor over [first, last) of the stream (the whole stream for an invalid range)
    // with a buffer of bufferFrames frames (none for 0); null with error set when refused.
    // The caller owns the cursor.
    virtual CSFIOAccess* CreateAccess(
        int mode, int& error, int bufferFrames, std::int64_t first, std::int64_t last);
    virtual int AddRef();
    virtual int ReleaseRef();
    // False while the stream is used; with remove the stream then deletes itself.
    virtual bool DeleteIfUnused(bool remove);
    // Write-behind of the storage under the stream (a sound file's, see CSoundFile::HoldWrites)
    // for a writer of small blocks in order: taken and released in pairs; FlushWrites writes
    // what is held (false when that write fails). Streams without such storage answer false
    // to the hold and true to the flush.
    virtual bool HoldWrites(bool) { return false; }
    virtual bool FlushWrites() { return true; }
    // For a reader that keeps samples ahead of its cursor: true with a count that grows with
    // every change of the samples under the stream (see CSoundFile::GetChangeCount); false
    // when the stream cannot tell (devices, views): nothing may then be read ahead.
    virtual bool GetChangeCount(std::uint64_t&) const { return false; }
    // The sample kind in which a reading cursor gets the frames as the file holds them, read
    // straight into its buffer without a conversion; 0 when every kind is converted.
    virtual int GetStoredSampleKind() const { return 0; }

    int GetKind() const { return m_kind; }
    // "Stream", "Sequence", "ADC" or "DAC"; other kinds leave name as it was.
    int GetKindName(std::wstring& name) const;
    int GetUsage() const;
    CriticalSection& GetLock() const { return m_lock; }
    float GetReadGain() const { return m_readGain; }
    void SetReadGain(float gain) { m_readGain = gain; }

protected:
    explicit CSFIO(int kind)
        : m_kind(kind)
    {
    }
    // The base checks of CreateAccess after a kind's own refusals.
    CSFIOAccess* CreateCheckedAccess(
        int mode, int& error, int bufferFrames, std::int64_t first, std::int64_t last);

    mutable CriticalSection m_lock;
    int m_usage = 0;
    int m_kind;
    double m_sampleRate = 0;
    double m_deviceRate = 0;
    std::int64_t m_first = 0;
    std::int64_t m_last = 0;
    int m_channels = 0;
    CChannelSet m_channelSet;
    float m_readGain = 1.0f;
};

class CSFIOAccess {
public:
    // A cursor over [first, last) of stream when 0 <= first < last <= its length, else over
    // the whole stream; a reading cursor's range ends where the stream's readable frames end
    // (it may then be empty). Holds one usage of the stream.
    CSFIOAccess(CSFIO& stream, int mode, std::int64_t first, std::int64_t last);
    ~CSFIOAccess();
    CSFIOAccess(const CSFIOAccess&) = delete;
    CSFIOAccess& operator=(const CSFIOAccess&) = delete;

    // Drops the previous buffer; borrows buffer or allocates frames frames (owned). Null when
    // frames <= 0 or the allocation fails.
    void* SetBuffer(int frames, void* buffer = nullptr);
    void FreeBuffer();
    template <class T = float> T* GetBuffer() const { return static_cast<T*>(m_buffer); }
    int GetBufferFrames() const { return m_bufferFrames; }
    // frames <= 0: the buffer's frames; channels <= 0: the stream's.
    std::int64_t GetBufferBytes(int frames = 0, int channels = 0) const;
    // Accepted for 0 <= position <= last - first; the (new or unchanged) position.
    std::int64_t Seek(std::int64_t position);
    std::int64_t GetPosition() const { return m_position; }
    std::int64_t GetFirst() const { return m_first; }
    std::int64_t GetLast() const { return m_last; }
    int GetMode() const { return m_mode; }
    int GetChannelCount() const { return m_channels; }
    CSFIO& GetStream() const { return m_stream; }
    // Moves the next block (up to the buffer's frames): frames moved, 0 at the end, or a
    // negative error. Backwards cursors walk from the end, each block in reverse order.
    int Transfer(float gain = 1.0f);
    // One channel of n frames between mono samples of the cursor's kind and the buffer.
    void PutChannel(const void* mono, int channel, int n);
    void GetChannel(void* mono, int channel, int n) const;

private:
    void ReverseFrames(int n);

    CSFIO& m_stream;
    int m_mode;
    int m_sampleBytes;
    int m_channels;
    std::int64_t m_first = 0;
    std::int64_t m_last = 0;
    std::int64_t m_position = 0;
    void* m_buffer = nullptr;
    std::unique_ptr<std::uint8_t[]> m_owned;
    int m_bufferFrames = 0;
};

} // namespace qor
