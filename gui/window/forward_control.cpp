/*
 * Polls the station's status every FORWARD_STATE_PERIOD_MS from construction until stop, and
 * passes it to the cards and the header. forward_range hands the station a callback that queues
 * each line back to this object's thread before told runs.
 */
#include "forward_control.hpp"

#include <QMetaObject>
#include <utility>

namespace talvori {

ForwardControl::ForwardControl(Station& station, HeaderBar& header, ForwardCards& cards,
                               QObject* parent)
    : QObject(parent), station_(station), header_(header), cards_(cards) {
    connect(&timer_, &QTimer::timeout, this, &ForwardControl::refresh);
    timer_.start(FORWARD_STATE_PERIOD_MS);
}

void ForwardControl::stop() {
    timer_.stop();
}

void ForwardControl::forward_range(std::int64_t from_ms, std::int64_t to_ms, Told told) {
    station_.forward_range(from_ms, to_ms, [this, told = std::move(told)](std::string line) {
        // The station may call back on its own thread. A queued call with this as the context runs
        // told on this object's thread, and never after this object is gone; the line is converted
        // before it is queued.
        QMetaObject::invokeMethod(
            this, [told, line = QString::fromStdString(line)] { told(line); },
            Qt::QueuedConnection);
    });
}

void ForwardControl::refresh() {
    const StationStatus status = station_.status();
    const SidsStatus& sids = status.sids;
    cards_.show_sids_status(sids);
    cards_.show_network_state(status.pg);
    // A sync that cannot reach its server keeps its receptions pending.
    const long long pending =
        (sids.running ? sids.counts.pending : 0) + (status.pg ? status.pg->pending : 0);
    header_.show_forward_backlog(pending, sids.running ? sids.counts.failed : 0);
}

}  // namespace talvori
