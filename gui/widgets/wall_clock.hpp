#pragma once
// The wall clock the window writes into its texts: the log's session header and its status
// lines' "[14:03:22] " prefix, the dates in proposed file names and the history's "now". The
// window reads it through this one function, so tests bring a fixed instant.
#include <QDateTime>
#include <functional>

namespace talvori {

using WallClock = std::function<QDateTime()>;

inline QDateTime system_wall_clock() {
    return QDateTime::currentDateTime();
}

}  // namespace talvori
