#include "reconnect_loop.hpp"

#include <thread>

namespace talvori {
namespace {

// Outside a session a failing callback has no attempt left to end; it must not escape either.
template <class F>
void notify(F&& f) noexcept {
    try {
        f();
    } catch (...) {
    }
}

void run_attempt(const LoopSettings& settings, const LoopTexts& texts, const EventSink& sink,
                 const Session& session) {
    // A failure after a stop was asked for ends the attempt silently; a refusal never does.
    const auto report = [&](const std::string& description) {
        if (!is_stopped(settings.stop)) {
            notify([&] { sink.status(texts.error_prefix + description); });
        }
    };
    try {
        TcpSocket sock = TcpSocket::connect_to(settings.host, settings.port, settings.stop);
        session(sock);
    } catch (const ConnectionRefused&) {
        notify([&] { sink.status(texts.refused); });
    } catch (const std::exception& e) {
        report(e.what());
    } catch (...) {
        report("unknown error");
    }
}

void wait_before_reconnect(const StopSignal* stop) {
    if (stop != nullptr) {
        stop->wait_for(RECONNECT_PAUSE);
    } else {
        std::this_thread::sleep_for(RECONNECT_PAUSE);
    }
}

}  // namespace

void run_reconnect_loop(const LoopSettings& settings, const LoopTexts& texts, const EventSink& sink,
                        const Session& session) {
    for (;;) {
        if (is_stopped(settings.stop)) return;
        notify([&] { sink.status(texts.connecting); });
        run_attempt(settings, texts, sink, session);  // the socket is closed when it returns
        notify([&] { sink.disconnected(); });
        if (!settings.auto_reconnect || is_stopped(settings.stop)) return;
        notify([&] { sink.status(texts.reconnecting); });
        wait_before_reconnect(settings.stop);
    }
}

}  // namespace talvori
