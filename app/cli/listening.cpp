#include "listening.hpp"

#include <variant>

#include "interrupt.hpp"

namespace talvori {

int listen_until_interrupted(Station& station,
                             const std::function<void(const std::string& line)>& status) {
    const auto show = Overloaded{
        [&](const StatusEvent& event) { status(event.line); },
        [](const FrameEvent&) {},
        [](const ConnectedEvent&) {},
        [](const DisconnectedEvent&) {},
    };
    // A quiet moment ends the archive's batch; a long burst is cut every 250 ms by the sink.
    while (interrupt_signal() == 0)
        station.pump_within(ARCHIVE_BATCH_AGE,
                            [&](const ReceiverEvent& event) { std::visit(show, event); });
    station.stop();
    return interrupt_signal();
}

}  // namespace talvori
