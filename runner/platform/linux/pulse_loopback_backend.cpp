#include "pulse_loopback_backend.h"

#include <pulse/pulseaudio.h>

#include <chrono>
#include <string>

#include <dlfcn.h>

namespace sorvane::runner {
namespace {

// libpulse is opened at the first capture, not linked: linked, it and the eleven libraries it brings
// (libsndfile and its codecs among them) loaded and were relocated at every start, in front of the
// window, for a capture that begins only with the visualiser.
#define SORVANE_PULSE_FUNCTIONS(X) \
    X(pa_bytes_per_second) \
    X(pa_channel_map_init_auto) \
    X(pa_context_connect) \
    X(pa_context_disconnect) \
    X(pa_context_get_server_info) \
    X(pa_context_get_sink_info_by_name) \
    X(pa_context_get_state) \
    X(pa_context_new_with_proplist) \
    X(pa_context_unref) \
    X(pa_frame_size) \
    X(pa_mainloop_dispatch) \
    X(pa_mainloop_free) \
    X(pa_mainloop_get_api) \
    X(pa_mainloop_iterate) \
    X(pa_mainloop_new) \
    X(pa_mainloop_poll) \
    X(pa_mainloop_prepare) \
    X(pa_operation_unref) \
    X(pa_proplist_free) \
    X(pa_proplist_new) \
    X(pa_proplist_sets) \
    X(pa_sample_size) \
    X(pa_sample_spec_valid) \
    X(pa_stream_connect_record) \
    X(pa_stream_disconnect) \
    X(pa_stream_drop) \
    X(pa_stream_get_sample_spec) \
    X(pa_stream_get_state) \
    X(pa_stream_new) \
    X(pa_stream_peek) \
    X(pa_stream_readable_size) \
    X(pa_stream_unref)

struct PulseLibrary {
#define SORVANE_PULSE_MEMBER(name) decltype(&::name) name = nullptr;
    SORVANE_PULSE_FUNCTIONS(SORVANE_PULSE_MEMBER)
#undef SORVANE_PULSE_MEMBER
    bool loaded = false;
};

// Opened once for the process and kept; not loaded when the library or one of its functions is
// missing (no capture then, as without a sound server).
const PulseLibrary& pa() {
    static const PulseLibrary library = [] {
        PulseLibrary functions;
        void* handle = ::dlopen("libpulse.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!handle) return functions;
        bool all = true;
#define SORVANE_PULSE_RESOLVE(name) \
    all = (functions.name = reinterpret_cast<decltype(&::name)>(::dlsym(handle, #name))) != nullptr && all;
        SORVANE_PULSE_FUNCTIONS(SORVANE_PULSE_RESOLVE)
#undef SORVANE_PULSE_RESOLVE
        functions.loaded = all;
        return functions;
    }();
    return library;
}

// Upper bound on connecting and opening the stream; a hung server counts as a set-up failure.
constexpr auto kSetupDeadline = std::chrono::milliseconds(2000);
constexpr int kSetupStepUs = 20000;
// What the server buffers for us between reads, and how often it hands us a fragment: fifty times a
// second, each a read of the socket and a transform (the visualiser's bars spring toward the levels
// every frame, and the levels ease per 10 ms of audio whatever the fragment's size).
constexpr int kBufferMs = 40;
constexpr int kFragmentMs = 20;
// The least time between two reads of the socket: well under the capture's pauses, so each pause
// ends with one read, and over the microseconds between the checks that begin and end a drain.
constexpr auto kPumpInterval = std::chrono::milliseconds(2);

class PulseLoopbackStream final : public LoopbackStream {
public:
    ~PulseLoopbackStream() override {
        if (m_stream) {
            if (m_peeked) pa().pa_stream_drop(m_stream);
            pa().pa_stream_disconnect(m_stream);
            pa().pa_stream_unref(m_stream);
        }
        if (m_context) {
            pa().pa_context_disconnect(m_context);
            pa().pa_context_unref(m_context);
        }
        if (m_mainloop) pa().pa_mainloop_free(m_mainloop);
    }

    bool open(const std::atomic<bool>& keepGoing);

    spectrum::SampleFormat format() const override { return m_format; }

    std::optional<int> nextPacketSize() override {
        // What the server already handed over needs no trip to the socket; and the check that ends a
        // drain, right after the one that began it, would only poll the socket again to find nothing.
        std::size_t bytes = pa().pa_stream_readable_size(m_stream);
        if (bytes == 0 && std::chrono::steady_clock::now() - m_lastPump >= kPumpInterval) {
            if (!pump()) return std::nullopt;
            bytes = pa().pa_stream_readable_size(m_stream);
        }
        if (bytes == static_cast<std::size_t>(-1)) return std::nullopt;
        if (bytes == 0) return 0;
        return std::max<int>(1, static_cast<int>(bytes / m_frameBytes));
    }

    // Waits on the server's socket: the pause ends with the fragment that ends it.
    std::optional<int> waitForPacket(int ms) override {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        for (;;) {
            const std::optional<int> size = nextPacketSize();
            if (!size || *size > 0) return size;
            const auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) return 0;
            if (pa().pa_mainloop_prepare(m_mainloop, static_cast<int>(left.count())) < 0 ||
                pa().pa_mainloop_poll(m_mainloop) < 0 || pa().pa_mainloop_dispatch(m_mainloop) < 0)
                return std::nullopt;
            m_lastPump = std::chrono::steady_clock::now();
            if (!streaming()) return std::nullopt;
        }
    }

    std::optional<Packet> getPacket() override {
        const void* data = nullptr;
        std::size_t bytes = 0;
        if (pa().pa_stream_peek(m_stream, &data, &bytes) < 0) return std::nullopt;
        // Nothing readable after all: an empty packet that must not be dropped.
        m_peeked = bytes > 0;
        Packet packet;
        packet.frames = static_cast<int>(bytes / m_frameBytes);
        packet.data = data;
        packet.silent = data == nullptr;  // a hole in the recording
        return packet;
    }

    void releasePacket() override {
        if (m_peeked) pa().pa_stream_drop(m_stream);
        m_peeked = false;
    }

private:
    // Runs what the server has sent without waiting, until a fragment is readable or nothing more is
    // waiting; false once the connection or stream broke.
    bool pump() {
        m_lastPump = std::chrono::steady_clock::now();
        int dispatched = 0;
        while ((dispatched = pa().pa_mainloop_iterate(m_mainloop, 0, nullptr)) > 0 &&
               pa().pa_stream_readable_size(m_stream) == 0) {
        }
        return dispatched >= 0 && streaming();
    }

    bool streaming() const {
        return PA_CONTEXT_IS_GOOD(pa().pa_context_get_state(m_context)) &&
               pa().pa_stream_get_state(m_stream) == PA_STREAM_READY;
    }

    // Waits in short steps until `done` holds; false on a deadline, a stop or a broken connection.
    template <typename Done>
    bool waitFor(const std::atomic<bool>& keepGoing, std::chrono::steady_clock::time_point deadline, Done done) {
        while (!done()) {
            if (!keepGoing.load() || std::chrono::steady_clock::now() > deadline) return false;
            if (!PA_CONTEXT_IS_GOOD(pa().pa_context_get_state(m_context))) return false;
            if (m_stream && !PA_STREAM_IS_GOOD(pa().pa_stream_get_state(m_stream))) return false;
            if (pa().pa_mainloop_prepare(m_mainloop, kSetupStepUs) < 0 ||
                pa().pa_mainloop_poll(m_mainloop) < 0 || pa().pa_mainloop_dispatch(m_mainloop) < 0)
                return false;
        }
        return true;
    }

    pa_mainloop* m_mainloop = nullptr;
    pa_context* m_context = nullptr;
    pa_stream* m_stream = nullptr;
    spectrum::SampleFormat m_format;
    std::size_t m_frameBytes = 1;
    bool m_peeked = false;
    std::chrono::steady_clock::time_point m_lastPump;
};

struct SinkQuery {
    bool done = false;
    bool found = false;
    std::string name;
    pa_sample_spec spec{};
};

bool PulseLoopbackStream::open(const std::atomic<bool>& keepGoing) {
    const auto deadline = std::chrono::steady_clock::now() + kSetupDeadline;
    m_mainloop = pa().pa_mainloop_new();
    if (!m_mainloop) return false;
    pa_proplist* properties = pa().pa_proplist_new();
    pa().pa_proplist_sets(properties, PA_PROP_APPLICATION_NAME, "Sorvane");
    pa().pa_proplist_sets(properties, PA_PROP_APPLICATION_ID, "com.sorvane.sorvane");
    m_context = pa().pa_context_new_with_proplist(pa().pa_mainloop_get_api(m_mainloop), "Sorvane", properties);
    pa().pa_proplist_free(properties);
    if (!m_context) return false;
    // Never start a sound server of our own just to look at the output.
    if (pa().pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) return false;
    if (!waitFor(keepGoing, deadline, [&] { return pa().pa_context_get_state(m_context) == PA_CONTEXT_READY; }))
        return false;

    // The default sink at this moment, and its monitor.
    SinkQuery server;
    pa_operation* operation = pa().pa_context_get_server_info(
        m_context,
        [](pa_context*, const pa_server_info* info, void* user) {
            auto* query = static_cast<SinkQuery*>(user);
            if (info && info->default_sink_name) {
                query->name = info->default_sink_name;
                query->found = true;
            }
            query->done = true;
        },
        &server);
    if (!operation) return false;
    const bool answered = waitFor(keepGoing, deadline, [&] { return server.done; });
    pa().pa_operation_unref(operation);
    if (!answered || !server.found) return false;

    SinkQuery sink;
    operation = pa().pa_context_get_sink_info_by_name(
        m_context, server.name.c_str(),
        [](pa_context*, const pa_sink_info* info, int eol, void* user) {
            auto* query = static_cast<SinkQuery*>(user);
            if (eol != 0) {
                query->done = true;
                return;
            }
            if (info && info->monitor_source_name && !query->found) {
                query->name = info->monitor_source_name;
                query->spec = info->sample_spec;
                query->found = true;
            }
        },
        &sink);
    if (!operation) return false;
    const bool sinkAnswered = waitFor(keepGoing, deadline, [&] { return sink.done; });
    pa().pa_operation_unref(operation);
    if (!sinkAnswered || !sink.found) return false;

    pa_sample_spec spec;
    spec.format = PA_SAMPLE_FLOAT32NE;
    spec.rate = sink.spec.rate;
    spec.channels = sink.spec.channels;
    if (!pa().pa_sample_spec_valid(&spec)) return false;
    pa_channel_map map;
    if (!pa().pa_channel_map_init_auto(&map, spec.channels, PA_CHANNEL_MAP_DEFAULT)) return false;
    m_stream = pa().pa_stream_new(m_context, "Spectrum", &spec, &map);
    if (!m_stream) return false;

    const std::size_t bytesPerMs = pa().pa_bytes_per_second(&spec) / 1000;
    pa_buffer_attr buffer;
    buffer.maxlength = static_cast<uint32_t>(bytesPerMs * kBufferMs);
    buffer.fragsize = static_cast<uint32_t>(bytesPerMs * kFragmentMs);
    buffer.tlength = buffer.prebuf = buffer.minreq = static_cast<uint32_t>(-1);
    // A monitor that only looks must not keep an idle output awake.
    const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY | PA_STREAM_DONT_INHIBIT_AUTO_SUSPEND);
    if (pa().pa_stream_connect_record(m_stream, sink.name.c_str(), &buffer, flags) < 0) return false;
    if (!waitFor(keepGoing, deadline, [&] { return pa().pa_stream_get_state(m_stream) == PA_STREAM_READY; }))
        return false;

    const pa_sample_spec* actual = pa().pa_stream_get_sample_spec(m_stream);
    m_format.channels = actual->channels;
    m_format.sampleRate = static_cast<int>(actual->rate);
    switch (actual->format) {
        case PA_SAMPLE_FLOAT32NE:
            m_format.kind = spectrum::SampleKind::Float;
            m_format.bitsPerSample = 32;
            break;
        case PA_SAMPLE_S16NE:
            m_format.kind = spectrum::SampleKind::Integer;
            m_format.bitsPerSample = 16;
            break;
        default:
            m_format.kind = spectrum::SampleKind::Other;
            m_format.bitsPerSample = static_cast<int>(pa().pa_sample_size(actual) * 8);
            break;
    }
    m_frameBytes = std::max<std::size_t>(1, pa().pa_frame_size(actual));
    return true;
}

}  // namespace

std::unique_ptr<LoopbackStream> PulseLoopbackBackend::open(const std::atomic<bool>& keepGoing) {
    if (!pa().loaded) return nullptr;
    auto stream = std::make_unique<PulseLoopbackStream>();
    if (!stream->open(keepGoing)) return nullptr;
    return stream;
}

std::unique_ptr<LoopbackBackend> createLoopbackBackend() { return std::make_unique<PulseLoopbackBackend>(); }

}  // namespace sorvane::runner
