#pragma once
// The wall clock the window writes into its texts: the log's session header and its status
// lines' "[14:03:22] " prefix, the dates in proposed file names and the history's "now". The
// window reads it through this one function, so tests bring a fixed instant.
#include <QDateTime>
#include <chrono>
#include <functional>

#include "bytes.hpp"

namespace talvori {

using WallClock = std::function<QDateTime()>;

inline QDateTime system_wall_clock() {
    return QDateTime::currentDateTime();
}

// A wall-clock instant as the engine's reception instants are kept.
inline RxTime rx_time_of(const QDateTime& t) {
    return RxTime(std::chrono::milliseconds(t.toMSecsSinceEpoch()));
}

}  // namespace talvori
