// The driver host: the process-wide list of low-latency audio drivers and the one driver
// that is open at a time. Each driver is a JACK server (the default one and those named in
// QOR_JACK_SERVERS, separated by commas, colons or blanks) reached through a small shim that
// offers the double-buffer interface the engine expects: the server's process callback
// hands one half of the shim's buffers of 32-bit integers (type 18) to the host's callback,
// whose reads of inputs (ReadInput) convert that cycle's float samples into the half first,
// and converts the half back to float for playback; halves alternate 0, 1, 0, ….
#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace qor {

// Sample types of the driver interface used here.
inline constexpr int ASIO_INT16_LSB = 16;
inline constexpr int ASIO_INT24_LSB = 17;
inline constexpr int ASIO_INT32_LSB = 18;
inline constexpr int ASIO_FLOAT32_LSB = 19;

// The capability word of a usable driver before its rate bits.
inline constexpr std::uint32_t ASIO_BASE_CAPS = 0x3227;
// Answer of every driver call while no driver is open.
inline constexpr int ASIO_NOT_PRESENT = -1000;

// Bytes of one sample of a driver sample type; 0 for an unsupported type.
int GetAsioSampleWidth(int type);
// The buffer size for a request of r frames (r <= 0: the preferred size). A granularity
// below 1 steps by powers of two from the minimum.
int ChooseAsioBufferSize(int r, int minimum, int maximum, int preferred, int granularity);
// The capability bit of a sample rate of the rate table (8000 … 48000 Hz); 0 for others.
std::uint32_t GetAsioRateBit(double rate);

// The size of a cache line: what the driver's thread and the engine's thread each write
// stays on lines of its own, so that neither side's writes take a line from the other.
inline constexpr std::size_t kAsioCacheLine = 64;

// Memory in whole cache lines, starting at a line: the samples of one block share no line
// with another block's or with anything else of the heap.
template <typename T> struct SAsioLineAllocator {
    using value_type = T;
    SAsioLineAllocator() = default;
    template <typename U> SAsioLineAllocator(const SAsioLineAllocator<U>&) noexcept { }
    static std::size_t Bytes(std::size_t n)
    {
        return (n * sizeof(T) + kAsioCacheLine - 1) / kAsioCacheLine * kAsioCacheLine;
    }
    T* allocate(std::size_t n)
    {
        return static_cast<T*>(::operator new (Bytes(n), std::align_val_t { kAsioCacheLine }));
    }
    void deallocate(T* p, std::size_t) noexcept
    {
        ::operator delete (p, std::align_val_t { kAsioCacheLine });
    }
    template <typename U> bool operator==(const SAsioLineAllocator<U>&) const noexcept { return true; }
};

// One interleaved block of samples moved between the engine and the driver. Each block
// (its fields and its samples) lies on cache lines of its own: the engine thread fills one
// block while the driver's thread reads the next.
struct alignas(kAsioCacheLine) SAsioBlock {
    std::vector<std::uint8_t, SAsioLineAllocator<std::uint8_t>> data; // frames × channels × bytes
    int capacity = 0; // frames
    int channels = 0;
    int bytes = 0; // per sample
    int frames = 0; // held
};

struct SAsioBufferInfo {
    int isInput = 0;
    int channel = 0;
    std::array<std::int32_t*, 2> buffers { nullptr, nullptr };
};

struct SAsioChannelInfo {
    int channel = 0;
    int isInput = 0;
    int isActive = 0;
    int group = -1;
    int type = 0;
    std::string name = "None";
};

// The host's callback: called on the driver's thread with the half to exchange, or with -1
// when the driver was lost (its server shut down).
using AsioBufferCallback = void (*)(void* context, int half);

struct SAsioDriverNode {
    int index = 0;
    std::wstring name;
    std::string server; // empty: the default server
    int state = 0; // 0 not loaded, 1 loaded, 2 buffers created, 3 running
    int inputs = 0;
    int outputs = 0;
    double lowestRate = 0;
    double highestRate = 0;
    int minimumSize = 0;
    int maximumSize = 0;
    int preferredSize = 0;
    int granularity = 0;
    int bufferSize = 0; // chosen at buffer creation
    std::uint32_t caps = 0;
    bool outputReady = false;
    std::vector<SAsioBufferInfo> bufferInfos; // inputs first
    std::vector<SAsioChannelInfo> channelInfos; // inputs first
    AsioBufferCallback callback = nullptr;
    void* context = nullptr;
};

class CJackShim;

class AsioDriverList {
public:
    // With asio false the list stays empty and no server is contacted.
    explicit AsioDriverList(bool asio);
    ~AsioDriverList();
    AsioDriverList(const AsioDriverList&) = delete;
    AsioDriverList& operator=(const AsioDriverList&) = delete;

    // The process-wide list, built on first use (with probing when asio is true; a list
    // built without probing is rebuilt once probing is asked for and no driver is open).
    static std::shared_ptr<AsioDriverList> Get(bool asio);

    int GetCount() const { return static_cast<int>(m_nodes.size()); }
    const SAsioDriverNode* GetNode(int index) const;
    const SAsioDriverNode* GetOpenDriver() const { return m_open; }

    SAsioDriverNode* OpenDriver(int index);
    // frames: the request in, the chosen size out.
    bool CreateBuffers(double rate, int& frames, AsioBufferCallback callback, void* context);
    bool StartDriver();
    void StopDriver();
    void CloseDriver();
    void UnloadDriver();
    // Frames moved, 0 for a missing or too large block, -1 for a bad half, channel or state
    // or an unsupported sample type.
    int ReadInput(int half, int channel, SAsioBlock* block, int blockChannel);
    int WriteOutput(int half, int channel, const SAsioBlock* block, int blockChannel);

    // Called by the shim's process callback.
    void BufferSwitch(int half, bool directProcess);
    // The process callbacks since the driver last started, the longest one (ns) and how
    // many took at least us microseconds (counted in steps of 10 µs up to 1 ms).
    static constexpr int kCallbackBuckets = 101;
    std::uint64_t GetCallbackCount() const { return m_callbacks.load(); }
    std::int64_t GetWorstCallbackNs() const { return m_worstCallbackNs.load(); }
    std::uint64_t GetCallbacksAtLeast(int us) const
    {
        std::uint64_t n = 0;
        for (int b = std::clamp(us / 10, 0, kCallbackBuckets - 1); b < kCallbackBuckets; ++b)
            n += m_callbackBuckets[static_cast<std::size_t>(b)].load();
        return n;
    }
    // The driver's thread is the only writer: plain loads and stores, no locked instruction.
    void NoteCallback(std::int64_t ns)
    {
        m_callbacks.store(m_callbacks.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
        if (ns > m_worstCallbackNs.load(std::memory_order_relaxed))
            m_worstCallbackNs.store(ns, std::memory_order_relaxed);
        auto& bucket = m_callbackBuckets[static_cast<std::size_t>(
            std::clamp<std::int64_t>(ns / 10000, 0, kCallbackBuckets - 1))];
        bucket.store(bucket.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    }
    static int AsioMessage(int selector);

    // A profile of the process callbacks from the next driver start on: the wall time and the
    // callback thread's CPU time of each of the first capacity callbacks (time the thread was
    // preempted counts in the first only), and what befell the thread meanwhile: page faults,
    // waits (it blocked: voluntary context switches) and preemptions (involuntary ones). The
    // arrays are made, touched and locked in memory here, so that recording them takes no
    // allocation or page fault. 0 turns it off.
    struct SThreadEvents {
        long faults = 0;
        long waits = 0;
        long preemptions = 0;
    };
    // The calling thread's counts so far (a system call).
    static SThreadEvents GetThreadEvents();
    struct SCallbackTime {
        std::int64_t wallNs = 0;
        std::int64_t cpuNs = 0;
        std::int32_t faults = 0;
        std::int16_t waits = 0;
        std::int16_t preemptions = 0;
    };
    void ProfileCallbacks(std::size_t capacity);
    // The callbacks recorded since the driver last started (read after the run).
    std::vector<SCallbackTime> GetCallbackProfile() const;
    bool IsProfiling() const { return !m_profile.empty(); }
    void NoteCallbackTimes(const SCallbackTime& times)
    {
        const std::size_t at = m_profiled.load(std::memory_order_relaxed);
        if (at < m_profile.size()) {
            m_profile[at] = times;
            m_profiled.store(at + 1, std::memory_order_release);
        }
    }

private:
    void Probe(SAsioDriverNode& node);

    std::vector<std::unique_ptr<SAsioDriverNode>> m_nodes;
    SAsioDriverNode* m_open = nullptr;
    // Whether a driver is open, for Get on any thread: a run's own thread unloads the driver
    // at the run's end.
    std::atomic<bool> m_driverOpen { false };
    std::unique_ptr<CJackShim> m_shim;
    bool m_probed = false;
    // Written by the driver's thread in every callback.
    alignas(kAsioCacheLine) std::atomic<std::uint64_t> m_callbacks { 0 };
    std::atomic<std::int64_t> m_worstCallbackNs { 0 };
    std::array<std::atomic<std::uint64_t>, kCallbackBuckets> m_callbackBuckets {};
    std::vector<SCallbackTime> m_profile;
    std::atomic<std::size_t> m_profiled { 0 };
};

} // namespace qor
