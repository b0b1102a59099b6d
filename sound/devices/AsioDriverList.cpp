/*
 * Turns JACK servers into drivers with a double buffer and runs the one that is open. The list's
 * constructor probes the servers with short-lived clients and keeps the usable ones as nodes.
 * OpenDriver gives a node a lasting client inside CJackShim, and the node's state then climbs 1,
 * 2, 3 through CreateBuffers and StartDriver and falls back through StopDriver, CloseDriver and
 * UnloadDriver. While it runs, JACK's thread enters Exchange, which calls the host through
 * BufferSwitch; the host calls back into ReadInput and WriteOutput, which move samples between its
 * blocks and the current half. Both sides share the shim's sample memory through the pointers in
 * bufferInfos.
 */
#include "sound/devices/AsioDriverList.h"

#include <jack/jack.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <sys/mman.h>
#include <sys/resource.h>

#include "platform/Text.h"
#include "sound/devices/AsioSamples.h"

namespace qor {

namespace {

struct SRateBit {
    double rate;
    std::uint32_t bit;
};

// One bit for each rate, above the bits of ASIO_BASE_CAPS, so that Probe can join both in one
// capability word.
constexpr SRateBit kRateTable[] = {
    { 8000, 0x10000 },
    { 11025, 0x20000 },
    { 16000, 0x40000 },
    { 22050, 0x80000 },
    { 32000, 0x100000 },
    { 44100, 0x200000 },
    { 48000, 0x400000 },
};

// Bytes of a sample by sample type (0: unsupported), indexed by the type: it is looked up
// on the server's thread for every channel of every period.
constexpr std::array<std::uint8_t, 28> kWidths {
    2, 3, 4, 0, 0, 0, 0, 0, 4, 4, 4, 4, 0, 0, 0, 0, // 0 … 15
    2, 3, 4, 4, 8, 0, 0, 0, 4, 4, 4, 4, // 16 … 27
};

// Stands in for JACK's own message output, so that probing a server that is not running prints
// nothing.
void Silent(const char*)
{
}

// The names of the physical ports that feed the host's inputs (capture) or take its
// outputs (playback).
std::vector<std::string> PhysicalPorts(jack_client_t* client, bool capture)
{
    std::vector<std::string> names;
    // The direction is seen from JACK: a capture device is a source, so its ports carry
    // JackPortIsOutput, and playback ports carry JackPortIsInput.
    const char** ports = jack_get_ports(client, nullptr, JACK_DEFAULT_AUDIO_TYPE,
        JackPortIsPhysical | (capture ? JackPortIsOutput : JackPortIsInput));
    if (!ports)
        return names;
    for (const char** p = ports; *p; ++p)
        names.emplace_back(*p);
    // The names were copied into strings above, so the array can go; JACK allocated it and wants
    // it back through jack_free.
    jack_free(ports);
    return names;
}

// Gives null when the server cannot be reached. The caller owns the client and must close it.
jack_client_t* OpenClient(const std::string& server)
{
    static std::once_flag quiet;
    // The two handlers belong to the whole process rather than to a client, so setting them once,
    // before the first open, is enough.
    std::call_once(quiet, [] {
        jack_set_error_function(Silent);
        jack_set_info_function(Silent);
    });
    jack_status_t status {};
    // JackNoStartServer keeps a mere probe from launching a server. JackServerName tells
    // jack_client_open to read one more argument, so the flag and the name must be passed together
    // or not at all.
    const auto options
        = static_cast<jack_options_t>(JackNoStartServer | (server.empty() ? 0 : JackServerName));
    return server.empty() ? jack_client_open("qor", options, &status)
                          : jack_client_open("qor", options, &status, server.c_str());
}

} // namespace

int GetAsioSampleWidth(int type)
{
    // The sign is tested before the cast, which would turn a negative type into a huge index. Type
    // 18 gives 4 bytes; 28 is past the table and gives 0.
    return type >= 0 && static_cast<std::size_t>(type) < kWidths.size()
        ? kWidths[static_cast<std::size_t>(type)]
        : 0;
}

std::uint32_t GetAsioRateBit(double rate)
{
    // The comparison is exact: 44100 gives 0x200000, while 44099.5 or 96000 gives 0.
    for (const SRateBit& r : kRateTable)
        if (r.rate == rate)
            return r.bit;
    return 0;
}

int ChooseAsioBufferSize(int r, int minimum, int maximum, int preferred, int granularity)
{
    if (r <= 0)
        return preferred;
    if (r < minimum)
        return minimum;
    if (r > maximum)
        return maximum;
    // From here r lies within minimum and maximum, and the result is rounded down, so it never
    // exceeds r.
    int size = minimum;
    if (granularity < 1) {
        // Doubles while the doubled size still fits: minimum 64 and r 500 go 64, 128, 256 and
        // stop, as 256 is above 250. Without the test for size > 0 a minimum of 0 would loop
        // forever.
        while (size > 0 && size <= r / 2)
            size *= 2;
    } else {
        // Whole steps above the minimum: minimum 64, granularity 48 and r 200 give 136 / 48 = 2
        // steps, so 64 + 96 = 160.
        size += (r - minimum) / granularity * granularity;
    }
    return size;
}

// The JACK side of the open driver: the client, its ports and the double buffer of 32-bit
// samples per channel that the host reads and writes.
class CJackShim {
public:
    CJackShim(jack_client_t* client, AsioDriverList& host)
        : m_client(client)
        , m_host(host)
    {
    }
    // The order matters: callbacks end first, then the memory and ports they use go, and the
    // client closes last because unregistering ports needs it.
    ~CJackShim()
    {
        Stop();
        DisposeBuffers();
        jack_client_close(m_client);
    }
    CJackShim(const CJackShim&) = delete;
    CJackShim& operator=(const CJackShim&) = delete;

    jack_client_t* Client() const { return m_client; }

    // Needs an inactive client and a node whose bufferInfos already has an entry for each channel.
    // On false the ports registered so far stay in m_ports, and the caller must run
    // DisposeBuffers.
    bool CreateBuffers(SAsioDriverNode& node, int frames)
    {
        m_frames = frames;
        m_inputs = node.inputs;
        m_inputPending.assign(static_cast<std::size_t>(node.inputs), 0);
        const int channels = node.inputs + node.outputs;
        // Sized once, before pointers into it are handed out: resizing m_data later would leave
        // the pointers in bufferInfos dangling.
        m_data.assign(static_cast<std::size_t>(channels) * 2 * static_cast<std::size_t>(frames), 0);
        for (int c = 0; c < channels; ++c) {
            const bool input = c < node.inputs;
            const std::string name
                = (input ? "in_" : "out_") + std::to_string((input ? c : c - node.inputs) + 1);
            jack_port_t* port = jack_port_register(m_client, name.c_str(), JACK_DEFAULT_AUDIO_TYPE,
                input ? JackPortIsInput : JackPortIsOutput, 0);
            if (!port)
                return false;
            m_ports.push_back(port);
            SAsioBufferInfo& info = node.bufferInfos[static_cast<std::size_t>(c)];
            // The two halves of a channel lie side by side. With 256 frames, channel 1 has half 0
            // at sample 512 and half 1 at (1 * 2 + 1) * 256 = 768.
            for (int h = 0; h < 2; ++h)
                info.buffers[static_cast<std::size_t>(h)] = m_data.data()
                    + (static_cast<std::size_t>(c) * 2 + static_cast<std::size_t>(h))
                        * static_cast<std::size_t>(frames);
        }
        // The buffers stay in memory (best effort: an unprivileged process may lock little).
        ::mlock(m_data.data(), m_data.size() * sizeof(std::int32_t));
        // JACK takes these callbacks only while the client is inactive, so they are set here and
        // not after Start.
        jack_on_shutdown(m_client, &CJackShim::Shutdown, this);
        jack_set_thread_init_callback(m_client, &CJackShim::ThreadStarts, this);
        return jack_set_process_callback(m_client, &CJackShim::Process, this) == 0;
    }
    // Copes with a partly filled set after a failed CreateBuffers, and with a second call, which
    // finds both vectors empty.
    void DisposeBuffers()
    {
        for (jack_port_t* port : m_ports)
            jack_port_unregister(m_client, port);
        m_ports.clear();
        m_inputPending.clear();
        // Must come before the clear, which would lose the size of the locked range.
        if (!m_data.empty())
            ::munlock(m_data.data(), m_data.size() * sizeof(std::int32_t));
        m_data.clear();
    }
    bool Start()
    {
        // Every run begins with half 0. This and m_live are set before activation because the
        // first cycle can arrive before jack_activate returns.
        m_half = 0;
        m_live.store(true, std::memory_order_release);
        // A refused activation may have started the client's thread already (the server
        // answered late): deactivating stops it before the buffers and ports go.
        m_active = true;
        if (jack_activate(m_client) != 0) {
            Stop();
            return false;
        }
        // Connecting has to wait until here, since JACK refuses connections for ports of an
        // inactive client.
        const std::vector<std::string> capture = PhysicalPorts(m_client, true);
        const std::vector<std::string> playback = PhysicalPorts(m_client, false);
        for (std::size_t c = 0; c < m_ports.size(); ++c) {
            const bool input = static_cast<int>(c) < m_inputs;
            // Numbers restart at the outputs: with 2 inputs, port 3 is output 1 and goes to the
            // second playback port. Ports beyond the physical ones stay unconnected.
            const std::size_t n = input ? c : c - static_cast<std::size_t>(m_inputs);
            const std::vector<std::string>& physical = input ? capture : playback;
            if (n >= physical.size())
                continue;
            const char* own = jack_port_name(m_ports[c]);
            if (input)
                jack_connect(m_client, physical[n].c_str(), own);
            else
                jack_connect(m_client, own, physical[n].c_str());
        }
        return true;
    }
    void Stop()
    {
        // Cleared before deactivation, so that cycles starting in between send silence and a
        // server shutdown is no longer reported to the host.
        m_live.store(false, std::memory_order_release);
        // The flag limits deactivation to a client that Start tried to activate; it also makes a
        // repeated Stop, as from the destructor, do nothing here.
        if (m_active)
            jack_deactivate(m_client);
        m_active = false;
    }

private:
    // The server's thread: fills the inputs' half, lets the host exchange it, sends the
    // outputs' half. Never blocks, allocates or logs.
    static int Process(jack_nframes_t frames, void* self)
    {
        // The result is always 0, because JACK treats another value as a failure of the client.
        static_cast<CJackShim*>(self)->OnProcess(static_cast<int>(frames));
        return 0;
    }
    // The server's thread, before its first callback: the stack the callbacks will use is
    // touched here, so that no callback takes a page fault for it.
    static void ThreadStarts(void*)
    {
        constexpr std::size_t kStackBytes = 64 * 1024;
        std::uint8_t stack[kStackBytes];
        // Volatile keeps the compiler from dropping writes to an array that is never read. The
        // step of 256 bytes is well below a page, so no page of the 64 KiB is skipped.
        volatile std::uint8_t* touch = stack;
        for (std::size_t i = 0; i < kStackBytes; i += 256)
            touch[i] = 0;
    }
    // The server went away: the host learns it as a buffer switch with half -1.
    static void Shutdown(void* self)
    {
        auto* shim = static_cast<CJackShim*>(self);
        // Reported only between Start and Stop; a server lost while the driver is merely loaded
        // goes unannounced.
        if (shim->m_live.load(std::memory_order_acquire))
            shim->m_host.BufferSwitch(-1, true);
    }
    void OnProcess(int frames)
    {
        // The thread's CPU clock and counts are system calls: they are read only while profiling.
        const bool profiling = m_host.IsProfiling();
        timespec cpuBegin {};
        AsioDriverList::SThreadEvents before;
        if (profiling) {
            // The counts are read outside the CPU clock readings, before the first and after the
            // last, so that the cost of getrusage stays out of the CPU time.
            before = AsioDriverList::GetThreadEvents();
            ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpuBegin);
        }
        timespec begin {};
        ::clock_gettime(CLOCK_MONOTONIC, &begin);
        Exchange(frames);
        timespec end {};
        ::clock_gettime(CLOCK_MONOTONIC, &end);
        const std::int64_t wall = Nanoseconds(begin, end);
        // Runs for every cycle, silent ones included, whether or not profiling is on.
        m_host.NoteCallback(wall);
        if (profiling) {
            timespec cpuEnd {};
            ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpuEnd);
            const AsioDriverList::SThreadEvents after = AsioDriverList::GetThreadEvents();
            m_host.NoteCallbackTimes({ wall, Nanoseconds(cpuBegin, cpuEnd),
                static_cast<std::int32_t>(after.faults - before.faults),
                static_cast<std::int16_t>(after.waits - before.waits),
                static_cast<std::int16_t>(after.preemptions - before.preemptions) });
        }
    }
    static std::int64_t Nanoseconds(const timespec& from, const timespec& to)
    {
        // The nanosecond part may be negative and is made good by the seconds: 1.9 s to 2.1 s
        // gives 1,000,000,000 - 800,000,000 = 200,000,000.
        return (to.tv_sec - from.tv_sec) * 1'000'000'000LL + (to.tv_nsec - from.tv_nsec);
    }

public:
    // Converts input channel's samples of this cycle into its half, once per cycle: the host
    // asks for the inputs it reads (a playing engine reads none), on the server's thread.
    void FillInput(int half, int channel)
    {
        const auto c = static_cast<std::size_t>(channel);
        // Only the half being exchanged can be filled. A second read of a channel in the same
        // cycle finds its flag cleared and uses the samples already converted.
        if (half != m_half || channel < 0 || channel >= m_inputs || !m_inputPending[c])
            return;
        const std::size_t n = static_cast<std::size_t>(m_frames);
        // JACK's buffer pointer holds for the current cycle only, so it is fetched anew each time
        // and not kept.
        const auto* samples
            = static_cast<const float*>(jack_port_get_buffer(m_ports[c], static_cast<jack_nframes_t>(n)));
        AsioFloatToInt32(samples, m_data.data() + (c * 2 + static_cast<std::size_t>(half)) * n, n);
        m_inputPending[c] = 0;
    }

private:
    void Exchange(int frames)
    {
        // Read once, so that a Stop during the cycle cannot make the host's call and the output
        // loop below disagree.
        const bool live = m_live.load(std::memory_order_acquire);
        // Must precede BufferSwitch, whose callback reaches FillInput. When the server's period
        // differs from m_frames no input is marked, the host is not called and the outputs get
        // silence.
        std::fill(m_inputPending.begin(), m_inputPending.end(), frames == m_frames ? 1 : 0);
        const std::size_t n = static_cast<std::size_t>(m_frames);
        if (live && frames == m_frames)
            m_host.BufferSwitch(m_half, true);
        // Outputs come after the host's call, which is what writes their half. Channel c is also
        // the port index, as inputs come first in both.
        for (std::size_t c = static_cast<std::size_t>(m_inputs); c < m_ports.size(); ++c) {
            auto* port
                = static_cast<float*>(jack_port_get_buffer(m_ports[c], static_cast<jack_nframes_t>(frames)));
            const std::int32_t* half = m_data.data() + (c * 2 + static_cast<std::size_t>(m_half)) * n;
            if (!live || frames != m_frames) {
                // JACK does not clear output buffers, so silence has to be written. It covers the
                // server's frame count, which may differ from m_frames here.
                std::fill(port, port + frames, 0.0f);
                continue;
            }
            AsioInt32ToFloat(half, port, n);
        }
        // Flips last, as FillInput and the loop above need the current half, and it flips in
        // silent cycles too.
        m_half ^= 1;
    }

    // Owned: the destructor closes it.
    jack_client_t* m_client;
    AsioDriverList& m_host;
    std::vector<jack_port_t*> m_ports; // inputs first
    std::vector<std::uint8_t> m_inputPending; // inputs whose samples of this cycle are not yet converted
    std::vector<std::int32_t> m_data; // channel × half × frames
    int m_frames = 0;
    int m_inputs = 0;
    int m_half = 0; // the server's thread only
    // Whether a jack_deactivate is still due.
    bool m_active = false;
    // Set by the controlling thread and read on JACK's threads, hence atomic.
    std::atomic<bool> m_live { false };
};

AsioDriverList::AsioDriverList(bool asio)
{
    if (!asio)
        return;
    // Marks that probing was asked for, even if no server answers.
    m_probed = true;
    auto add = [this](std::wstring name, std::string server) {
        auto node = std::make_unique<SAsioDriverNode>();
        node->name = std::move(name);
        node->server = std::move(server);
        m_nodes.push_back(std::move(node));
    };
    add(L"JACK (default server)", "");
    if (const char* servers = std::getenv("QOR_JACK_SERVERS")) {
        std::string list(servers);
        std::size_t at = 0;
        while (at < list.size()) {
            // The last name has no separator after it, so the search result is cut to the list's
            // length. For "a,,b" the empty entry at 2 has end equal to at and is skipped, leaving
            // a and b.
            const std::size_t end = std::min(list.find_first_of(",: \t", at), list.size());
            if (end > at)
                add(L"JACK (" + FromUtf8(list.substr(at, end - at)) + L")", list.substr(at, end - at));
            at = end + 1;
        }
    }
    for (auto& node : m_nodes)
        Probe(*node);
    // Probe leaves caps at 0 for a server that is unreachable, has no physical ports or runs at a
    // rate outside the table. Numbering follows the removal, so that an index equals the node's
    // position.
    std::erase_if(m_nodes, [](const std::unique_ptr<SAsioDriverNode>& node) { return node->caps == 0; });
    for (std::size_t i = 0; i < m_nodes.size(); ++i)
        m_nodes[i]->index = static_cast<int>(i);
}

AsioDriverList::~AsioDriverList()
{
    // Callbacks must end while the counters and m_profile still exist: those members are declared
    // after m_shim and would be destroyed before it.
    UnloadDriver();
}

std::shared_ptr<AsioDriverList> AsioDriverList::Get(bool asio)
{
    static std::mutex lock;
    static std::shared_ptr<AsioDriverList> list;
    std::lock_guard hold(lock);
    // With asio true and no driver open a new list is built on each call, so servers are probed
    // afresh; holders of the former list keep it alive. An open driver keeps its list in place.
    // The lock is held during probing, so other callers wait.
    if (!list || (asio && !list->m_probed) || (asio && !list->m_driverOpen.load()))
        list = std::make_shared<AsioDriverList>(asio);
    return list;
}

void AsioDriverList::Probe(SAsioDriverNode& node)
{
    jack_client_t* client = OpenClient(node.server);
    if (!client)
        return;
    node.inputs = static_cast<int>(PhysicalPorts(client, true).size());
    node.outputs = static_cast<int>(PhysicalPorts(client, false).size());
    const double rate = jack_get_sample_rate(client);
    const int period = static_cast<int>(jack_get_buffer_size(client));
    jack_client_close(client);
    if (node.inputs + node.outputs < 1)
        return;
    // A JACK server has one period for its clients, so the range shrinks to a single size.
    node.minimumSize = node.maximumSize = node.preferredSize = period;
    node.granularity = 0;
    node.outputReady = false;
    const std::uint32_t bit = GetAsioRateBit(rate);
    if (!bit)
        return;
    node.lowestRate = node.highestRate = rate;
    node.caps = ASIO_BASE_CAPS | bit;
    // Inputs first, the order that the shim's ports and the buffer index in WriteOutput rely on.
    // The buffer pointers stay null until CreateBuffers.
    for (int c = 0; c < node.inputs + node.outputs; ++c) {
        const bool input = c < node.inputs;
        const int channel = input ? c : c - node.inputs;
        node.bufferInfos.push_back({ input ? 1 : 0, channel, { nullptr, nullptr } });
        node.channelInfos.push_back({ channel, input ? 1 : 0, 0, 0, ASIO_INT32_LSB,
            (input ? "in_" : "out_") + std::to_string(channel + 1) });
    }
}

// The list owns the node, so the pointer is good only as long as the list.
const SAsioDriverNode* AsioDriverList::GetNode(int index) const
{
    return index >= 0 && index < GetCount() ? m_nodes[static_cast<std::size_t>(index)].get() : nullptr;
}

SAsioDriverNode* AsioDriverList::OpenDriver(int index)
{
    // A second driver is refused until UnloadDriver has run. A failed open below changes nothing.
    if (m_open || index < 0 || index >= GetCount())
        return nullptr;
    SAsioDriverNode& node = *m_nodes[static_cast<std::size_t>(index)];
    jack_client_t* client = OpenClient(node.server);
    if (!client)
        return nullptr;
    // The shim takes over the client and closes it when it is destroyed.
    m_shim = std::make_unique<CJackShim>(client, *this);
    node.state = 1;
    m_open = &node;
    m_driverOpen.store(true);
    return m_open;
}

bool AsioDriverList::CreateBuffers(double rate, int& frames, AsioBufferCallback callback, void* context)
{
    if (!m_open || m_open->state != 1)
        return false;
    // The server runs at one rate: it is the only one it can take.
    if (jack_get_sample_rate(m_shim->Client()) != rate)
        return false;
    SAsioDriverNode& node = *m_open;
    // Read again, since the server's period may have changed after the probe.
    node.minimumSize = node.maximumSize = node.preferredSize
        = static_cast<int>(jack_get_buffer_size(m_shim->Client()));
    // As minimum and maximum are equal, a request does not alter the outcome: 512 frames against a
    // period of 256 yields 256. The caller must go on with the value written back.
    frames = ChooseAsioBufferSize(
        frames, node.minimumSize, node.maximumSize, node.preferredSize, node.granularity);
    for (SAsioBufferInfo& info : node.bufferInfos)
        info.buffers = { nullptr, nullptr };
    if (!m_shim->CreateBuffers(node, frames)) {
        // Gives back the ports registered before the failure; the state stays 1, so another
        // attempt is possible.
        m_shim->DisposeBuffers();
        return false;
    }
    for (SAsioChannelInfo& info : node.channelInfos)
        info.isActive = 1;
    node.bufferSize = frames;
    node.callback = callback;
    node.context = context;
    node.state = 2;
    return true;
}

bool AsioDriverList::StartDriver()
{
    if (m_open && m_open->state == 2) {
        // Reset before the start, because the driver's thread is the only writer of these counters
        // once it runs.
        m_callbacks.store(0);
        m_worstCallbackNs.store(0);
        for (auto& bucket : m_callbackBuckets)
            bucket.store(0);
        m_profiled.store(0);
        // Set ahead of Start: the first callback may come during activation, and ReadInput refuses
        // a state other than 3. A failed start puts it back to 2.
        m_open->state = 3;
        if (!m_shim->Start())
            m_open->state = 2;
    }
    return m_open && m_open->state == 3;
}

void AsioDriverList::StopDriver()
{
    if (m_open && m_open->state == 3) {
        // Buffers and ports survive, so StartDriver can run again without a new CreateBuffers.
        m_shim->Stop();
        m_open->state = 2;
    }
}

void AsioDriverList::CloseDriver()
{
    // Takes a running driver down to state 2 first, so that the buffers are not freed under a
    // callback.
    StopDriver();
    if (m_open && m_open->state == 2) {
        m_shim->DisposeBuffers();
        // These pointers led into the sample memory just released.
        for (SAsioBufferInfo& info : m_open->bufferInfos)
            info.buffers = { nullptr, nullptr };
        for (SAsioChannelInfo& info : m_open->channelInfos)
            info.isActive = 0;
        m_open->callback = nullptr;
        m_open->context = nullptr;
        m_open->state = 1;
    }
}

void AsioDriverList::UnloadDriver()
{
    if (!m_open)
        return;
    CloseDriver();
    // Closes the JACK client. It follows CloseDriver, which still needs the shim, and precedes the
    // store to m_driverOpen, after which Get may build a new list and probe the server again.
    m_shim.reset();
    m_open->state = 0;
    m_open = nullptr;
    m_driverOpen.store(false);
}

void AsioDriverList::BufferSwitch(int half, bool directProcess)
{
    // Passes half on unchecked, so the host's callback must expect -1.
    if (directProcess && m_open && m_open->callback)
        m_open->callback(m_open->context, half);
}

void AsioDriverList::ProfileCallbacks(std::size_t capacity)
{
    // Unlocked before the assign, which may move the array. Call this with the driver stopped: its
    // thread writes m_profile without a lock.
    if (!m_profile.empty())
        ::munlock(m_profile.data(), m_profile.size() * sizeof(SCallbackTime));
    m_profiled.store(0);
    m_profile.assign(capacity, SCallbackTime {});
    if (!m_profile.empty())
        ::mlock(m_profile.data(), m_profile.size() * sizeof(SCallbackTime)); // best effort
}

AsioDriverList::SThreadEvents AsioDriverList::GetThreadEvents()
{
    rusage usage {};
    // Zeros on failure, so a profile then shows no events.
    if (::getrusage(RUSAGE_THREAD, &usage) != 0)
        return {};
    return { usage.ru_minflt + usage.ru_majflt, usage.ru_nvcsw, usage.ru_nivcsw };
}

std::vector<AsioDriverList::SCallbackTime> AsioDriverList::GetCallbackProfile() const
{
    // The acquire pairs with the release in NoteCallbackTimes, so the entries below n are
    // completely written. Unused entries are left out of the copy.
    const std::size_t n = std::min(m_profiled.load(std::memory_order_acquire), m_profile.size());
    return { m_profile.begin(), m_profile.begin() + static_cast<std::ptrdiff_t>(n) };
}

int AsioDriverList::AsioMessage(int selector)
{
    // A fixed answer for each selector; 4 is not listed and gets 0, as do values outside 1 to 7.
    switch (selector) {
    case 1:
    case 3:
    case 5:
    case 6:
    case 7:
        return 1;
    case 2:
        return 2;
    default:
        return 0;
    }
}

int AsioDriverList::ReadInput(int half, int channel, SAsioBlock* block, int blockChannel)
{
    // Input exists only in a running cycle, so state 3 is required, whereas WriteOutput also
    // accepts state 2.
    if (!m_open || m_open->state != 3 || half < 0 || half > 1 || channel < 0 || channel >= m_open->inputs)
        return -1;
    // A block shorter than the driver's buffer is accepted and takes just the first capacity
    // frames. The block's frames field is not updated here.
    if (!block || block->capacity > m_open->bufferSize || blockChannel < 0 || blockChannel >= block->channels)
        return 0;
    const SAsioChannelInfo& info = m_open->channelInfos[static_cast<std::size_t>(channel)];
    const int w = GetAsioSampleWidth(info.type);
    if (w == 0)
        return -1;
    // Has to come before the half is read: inputs are converted on demand, and a half other than
    // the current one keeps its earlier samples.
    m_shim->FillInput(half, channel);
    const std::int32_t* driver
        = m_open->bufferInfos[static_cast<std::size_t>(channel)].buffers[static_cast<std::size_t>(half)];
    const auto* source = reinterpret_cast<const std::uint8_t*>(driver);
    const int b = block->bytes;
    if (w == 4 && (b == 2 || b == 4)) {
        // The usual case of 32-bit driver samples: the high bytes as whole integers.
        const auto stride = static_cast<std::size_t>(block->channels);
        const auto n = static_cast<std::size_t>(block->capacity);
        if (b == 4)
            AsioInt32ToBlock32(
                driver, reinterpret_cast<std::int32_t*>(block->data.data()) + blockChannel, stride, n);
        else
            AsioInt32ToBlock16(
                driver, reinterpret_cast<std::int16_t*>(block->data.data()) + blockChannel, stride, n);
        return block->capacity;
    }
    for (int f = 0; f < block->capacity; ++f) {
        const std::uint8_t* s = source + static_cast<std::size_t>(f) * static_cast<std::size_t>(w);
        std::uint8_t* d = block->data.data()
            + (static_cast<std::size_t>(f) * static_cast<std::size_t>(block->channels)
                  + static_cast<std::size_t>(blockChannel))
                * static_cast<std::size_t>(b);
        // Samples are little-endian, so the high bytes come last and are the ones kept. Widening
        // zeroes the low bytes: 2 to 3 bytes turns 34 12 into 00 34 12. Narrowing drops them: 4 to
        // 3 bytes turns 78 56 34 12 into 56 34 12.
        if (w <= b) {
            std::memset(d, 0, static_cast<std::size_t>(b - w));
            std::memcpy(d + (b - w), s, static_cast<std::size_t>(w));
        } else {
            std::memcpy(d, s + (w - b), static_cast<std::size_t>(b));
        }
    }
    return block->capacity;
}

int AsioDriverList::WriteOutput(int half, int channel, const SAsioBlock* block, int blockChannel)
{
    if (!m_open || (m_open->state != 2 && m_open->state != 3) || half < 0 || half > 1 || channel < 0
        || channel >= m_open->outputs)
        return -1;
    // Outputs follow the inputs: with 2 inputs, output 1 is entry 3.
    const std::size_t c = static_cast<std::size_t>(m_open->inputs + channel);
    const int w = GetAsioSampleWidth(m_open->channelInfos[c].type);
    if (w == 0)
        return -1;
    auto* target
        = reinterpret_cast<std::uint8_t*>(m_open->bufferInfos[c].buffers[static_cast<std::size_t>(half)]);
    const std::size_t size = static_cast<std::size_t>(m_open->bufferSize) * static_cast<std::size_t>(w);
    // No block means silence for the whole half, with 0 frames reported.
    if (!block) {
        std::memset(target, 0, size);
        return 0;
    }
    // A refused block leaves the half as it was, unlike a missing one.
    if (block->capacity > m_open->bufferSize || blockChannel < 0 || blockChannel >= block->channels)
        return 0;
    const int b = block->bytes;
    // Only the frames held are played, limited to what the block has room for.
    const int frames = std::clamp(block->frames, 0, block->capacity);
    if (w == 4 && (b == 2 || b == 4)) {
        auto* d = reinterpret_cast<std::int32_t*>(target);
        const auto stride = static_cast<std::size_t>(block->channels);
        const auto n = static_cast<std::size_t>(frames);
        if (b == 4)
            AsioBlock32ToInt32(
                reinterpret_cast<const std::int32_t*>(block->data.data()) + blockChannel, stride, d, n);
        else
            AsioBlock16ToInt32(reinterpret_cast<const std::int16_t*>(block->data.data()), stride,
                static_cast<std::size_t>(blockChannel), d, n);
        // Clears the rest, or the half would replay what it held two cycles earlier: 100 frames in
        // a buffer of 256 leave 156 to zero.
        std::fill(d + frames, d + m_open->bufferSize, 0);
        return frames;
    }
    for (int f = 0; f < frames; ++f) {
        std::uint8_t* d = target + static_cast<std::size_t>(f) * static_cast<std::size_t>(w);
        const std::uint8_t* s = block->data.data()
            + (static_cast<std::size_t>(f) * static_cast<std::size_t>(block->channels)
                  + static_cast<std::size_t>(blockChannel))
                * static_cast<std::size_t>(b);
        // The reverse of ReadInput, again aligned at the high bytes: 3 to 4 bytes turns 56 34 12
        // into 00 56 34 12.
        if (b <= w) {
            std::memset(d, 0, static_cast<std::size_t>(w - b));
            std::memcpy(d + (w - b), s, static_cast<std::size_t>(b));
        } else {
            std::memcpy(d, s + (b - w), static_cast<std::size_t>(w));
        }
    }
    std::memset(target + static_cast<std::size_t>(frames) * static_cast<std::size_t>(w), 0,
        size - static_cast<std::size_t>(frames) * static_cast<std::size_t>(w));
    return frames;
}

} // namespace qor
