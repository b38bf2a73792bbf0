#pragma once
// The attempt loop shared by the link clients: connect, run a session, close, report, and
// reconnect after a pause unless told otherwise.
#include <chrono>
#include <functional>
#include <string>

#include "event_sink.hpp"
#include "stop_signal.hpp"
#include "tcp_socket.hpp"

namespace talvori {

// How long one receive waits for data before the client looks round (a stop wakes it at once).
inline constexpr std::chrono::milliseconds RECEIVE_TIMEOUT{1000};
// The pause before the next attempt; a stop ends it at once.
inline constexpr std::chrono::milliseconds RECONNECT_PAUSE{5000};

// The client's own texts, in the language of the run, host and port already filled in.
struct LoopTexts {
    std::string connecting;
    std::string refused;
    std::string error_prefix;  // followed by the error's description
    std::string reconnecting;
};

struct LoopSettings {
    std::string host;
    int port = 0;
    const StopSignal* stop = nullptr;
    bool auto_reconnect = true;
};

// Works on a fresh connection until it ends. Throws to end the attempt with the error message.
using Session = std::function<void(TcpSocket&)>;

// Every attempt begins with the connecting line and ends with one "disconnected" event; a
// refused connect gives the refused line, any other failure the error line unless a stop was
// asked for. No failure escapes.
void run_reconnect_loop(const LoopSettings& settings, const LoopTexts& texts, const EventSink& sink,
                        const Session& session);

}  // namespace talvori
