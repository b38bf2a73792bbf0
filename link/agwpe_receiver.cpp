/*
 * Runs an AGWPE client inside the reconnect loop. Each connection gets a session that sends the
 * handshake, then reads packets one at a time, turning raw and monitored frames into decoded frame
 * events and the port list into a status line. _agwpe_recv_packet drives a parser with receives no
 * larger than what the packet still lacks. All events leave through one EventSink around the
 * caller's callback.
 */
#include "agwpe_receiver.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>

#include "event_sink.hpp"
#include "latin1.hpp"
#include "link_texts.hpp"
#include "reconnect_loop.hpp"

namespace talvori {
namespace {

// The largest single receive; a longer packet is read in several.
constexpr std::size_t RECEIVE_CHUNK = 16 * 1024;

// The port list is NUL-terminated text, one byte a Latin-1 character.
std::string port_list_text(ByteView data) {
    // The text ends at the first NUL, or at the end of the data when there is none.
    const auto nul = std::find(data.begin(), data.end(), std::uint8_t{0});
    const ByteView text = strip_latin1_space({data.begin(), nul});
    // Each Latin-1 byte becomes at most two UTF-8 bytes, so twice the length is enough; the string
    // is then cut to what was written.
    std::string utf8(2 * text.size(), '\0');
    utf8.resize(static_cast<std::size_t>(latin1_to_utf8(text, utf8.data()) - utf8.data()));
    return utf8;
}

class AgwpeSession {
  public:
    AgwpeSession(const LoopSettings& settings, const AgwpeTexts& texts, const EventSink& sink,
                 std::string_view lang, std::string_view login_password)
        : settings_(settings),
          texts_(texts),
          sink_(sink),
          lang_(lang),
          login_password_(login_password) {}

    void operator()(TcpSocket& sock) {
        sink_.status(texts_.connected);
        sink_.connected(settings_.host, settings_.port, "AGWPE");
        // Each packet in one write, header and data together.
        for (const Bytes& packet : agwpe_handshake(login_password_)) sock.send_all(packet);
        // The server answers 'k' and 'm' with a raw 'K' and a monitor 'U' packet for every
        // frame it hears. Once raw packets arrive, the 'U' copies are not decoded: their data is
        // a monitor text line with the info field cut at its first NUL.
        raw_seen_ = false;
        // The stop signal is checked between packets, and _agwpe_recv_packet also checks it before
        // every receive.
        while (!is_stopped(settings_.stop)) {
            const std::optional<AgwpePacket> packet = _agwpe_recv_packet(sock, settings_.stop);
            if (!packet) {
                // The closed status is shown only when the connection ended on its own, not when
                // it was stopped.
                if (!is_stopped(settings_.stop)) sink_.status(texts_.closed);
                return;
            }
            handle(*packet);
        }
    }

  private:
    void handle(const AgwpePacket& packet) {
        const ByteView data(packet.data);
        switch (packet.kind) {
            case 'U':
            case 'u':
                // 'U' copies are decoded only until the first raw packet on this connection, so a
                // frame heard once is not reported twice.
                if (!raw_seen_) decode(data, "AGWPE-Unproto");
                break;
            case 'K':
            case 'k': {
                raw_seen_ = true;
                // The first data byte is the radio port.
                const int radio_port = data.empty() ? 0 : data[0];
                decode(data.size() > 1 ? data.subspan(1) : data,
                       fmt::format("AGWPE-RAW:P{}", radio_port));
                break;
            }
            case 'G':
                sink_.status(texts_.port_list + port_list_text(data));
                break;
            // Other packet kinds are ignored.
            default:
                break;
        }
    }

    void decode(ByteView frame, std::string_view label) {
        DecodedFrame record = parse_talvori_frame(frame, label, std::nullopt, lang_);
        record.time_origin = TimeOrigin::live;
        sink_.frame(std::move(record));
    }

    // These references point at run_agwpe_receiver's locals and parameters, which live as long as
    // the reconnect loop that runs this session.
    const LoopSettings& settings_;
    const AgwpeTexts& texts_;
    const EventSink& sink_;
    std::string_view lang_;
    std::string_view login_password_;
    bool raw_seen_ = false;  // on the current connection
};

}  // namespace

std::optional<AgwpePacket> _agwpe_recv_packet(TcpSocket& sock, const StopSignal* stop_event) {
    // With a time-out, a waiting receive returns regularly, so the stop signal is seen even on a
    // silent link.
    sock.set_receive_timeout(RECEIVE_TIMEOUT);
    AgwpePacketParser parser;
    std::array<std::uint8_t, RECEIVE_CHUNK> chunk;
    while (parser.missing() > 0) {
        if (is_stopped(stop_event)) return std::nullopt;
        // Never asks for more than the packet lacks, so the socket keeps any bytes of the next
        // packet.
        const std::size_t want = std::min(parser.missing(), chunk.size());
        const Received got = sock.receive(std::span(chunk).first(want), stop_event);
        switch (got.kind) {
            case Received::Kind::data:
                parser.feed(std::span(chunk).first(got.size));
                break;
            case Received::Kind::timeout:
                // A time-out only loops back to the stop check.
                break;
            case Received::Kind::end_of_stream:
            case Received::Kind::error:
                return std::nullopt;
        }
    }
    // The loop ended with nothing missing, so the packet is there.
    return parser.packet();
}

void run_agwpe_receiver(std::string host, int port, ReceiverCallback callback,
                        std::shared_ptr<StopSignal> stop_event, bool auto_reconnect,
                        std::string lang, std::string login_password) {
    const AgwpeTexts texts = agwpe_texts(lang, host, port);
    // The stop signal's raw pointer stays valid because stop_event holds it for the whole run.
    const LoopSettings settings{std::move(host), port, stop_event.get(), auto_reconnect};
    const EventSink sink(std::move(callback));
    run_reconnect_loop(settings, texts.loop, sink,
                       AgwpeSession(settings, texts, sink, lang, login_password));
}

}  // namespace talvori
