/*
 * Runs the KISS TCP client inside the shared reconnect loop. Each connection gets a session that
 * reports the connected line and event, then reads the socket in chunks. It feeds the bytes to a
 * deframer and sends each frame it yields on as a decoded, live frame event. A stop, the peer
 * closing the stream or a receive error ends the session, and the loop then decides whether to
 * reconnect.
 */
#include "kiss_receiver.hpp"

#include <fmt/format.h>

#include <array>

#include "event_sink.hpp"
#include "kiss_deframer.hpp"
#include "link_texts.hpp"
#include "reconnect_loop.hpp"

namespace talvori {
namespace {

constexpr std::size_t RECEIVE_CHUNK = 4096;

}  // namespace

void run_kiss_receiver(std::string host, int port, ReceiverCallback callback,
                       std::shared_ptr<StopSignal> stop_event, bool auto_reconnect,
                       std::string lang) {
    const KissTexts texts = kiss_texts(lang, host, port);
    // The stop pointer borrows from stop_event, which this function holds until it returns; a null
    // stop_event means the client is never stopped.
    const LoopSettings settings{std::move(host), port, stop_event.get(), auto_reconnect};
    const EventSink sink(std::move(callback));
    run_reconnect_loop(settings, texts.loop, sink, [&](TcpSocket& sock) {
        // With this time-out the loop can check the stop signal between reads even while the modem
        // sends nothing.
        sock.set_receive_timeout(RECEIVE_TIMEOUT);
        sink.status(texts.connected);
        sink.connected(settings.host, settings.port, "KISS");
        // An unfinished frame is lost with the connection.
        KissDeframer deframer(
            {.marker = {}, .held_limit = KISS_MAX_BUFFER, .step = 0, .single_block = false});
        std::array<std::uint8_t, RECEIVE_CHUNK> chunk;
        while (!is_stopped(settings.stop)) {
            const Received got = sock.receive(chunk, settings.stop);
            switch (got.kind) {
                case Received::Kind::timeout:
                    // A plain time-out, or a stop that cut the wait short, goes back to the stop
                    // check.
                    continue;
                case Received::Kind::end_of_stream:
                    sink.status(texts.closed);
                    // Returning instead of throwing ends the attempt without an error line; the
                    // loop still sends the disconnected event.
                    return;
                case Received::Kind::error:  // a reset, for instance: no message
                    return;
                case Received::Kind::data:
                    break;
            }
            deframer.feed(std::span(chunk).first(got.size));
            while (const auto event = deframer.next()) {
                if (event->kind == KissEvent::Kind::frame) {
                    DecodedFrame record =
                        parse_talvori_frame(event->frame, "KISS-TCP", std::nullopt, lang);
                    record.time_origin = TimeOrigin::live;
                    sink.frame(std::move(record));
                } else if (event->kind == KissEvent::Kind::dropped) {
                    sink.status(texts.overflow);
                }
            }
        }
    });
}

}  // namespace talvori
