// From a frame's arrival at the window to its alarm shown: the header's indicator counting it
// and the alarms page listing it. A beacon below the battery's red limit arrives either through
// the window's road for a decoded frame, as the injector pushes it (path:0), or from a local KISS
// TCP server the window's live feed is connected to (path:1: the frame waits in the queue for
// the window's 80 ms pump; it is sent at a random moment of the pump's period, as a pass brings
// them). With page:1 the alarms page is the one shown (its history, in memory, read again for
// every transition), else the dashboard. Between two measured frames the alarm is acknowledged
// and cleared, untimed. Each iteration is one frame; the counters give the median and the worst
// in milliseconds.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <random>
#include <vector>

#include "alarms_page.hpp"
#include "beacon_builder.hpp"
#include "header_bar.hpp"
#include "kiss.hpp"
#include "talvori_app.hpp"

namespace talvori {
namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* LIMITS =
    R"({"sets": {"Bench": {"values": {"battery_mv": {"red_low": 3300, "yellow_low": 3500}}}}})";
constexpr std::uint16_t LOW_MV = 3200;
constexpr std::uint16_t GOOD_MV = 3900;

// A KISS TCP server on 127.0.0.1 with one client: the window's live feed.
class KissServer {
  public:
    KissServer() {
        listener_ =
            socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);  // accept never blocks the loop
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof a;
        if (bind(listener_, reinterpret_cast<sockaddr*>(&a), size) != 0 ||
            listen(listener_, 1) != 0 ||
            getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &size) != 0)
            return;
        port_ = ntohs(a.sin_port);
    }
    ~KissServer() {
        if (client_ >= 0) close(client_);
        if (listener_ >= 0) close(listener_);
    }
    int port() const { return port_; }
    // Takes the client once it knocked (the caller runs the window's loop meanwhile).
    bool accept_client() {
        if (client_ < 0) client_ = accept4(listener_, nullptr, nullptr, 0);
        return client_ >= 0;
    }
    void send_frame(const Bytes& ax25) {
        const Bytes kiss = kiss_frame(0x00, ax25);
        for (std::size_t sent = 0; sent < kiss.size();) {
            const ssize_t n = ::send(client_, kiss.data() + sent, kiss.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return;
            sent += static_cast<std::size_t>(n);
        }
    }

  private:
    int listener_ = -1;
    int client_ = -1;
    int port_ = 0;
};

Bytes beacon(std::uint16_t battery_mv, std::uint32_t uptime) {
    return tools::ax25_ui_frame(
        "CQ", "QT7KNX",
        tools::beacon_payload({.bootcount = 1, .battery_mv = battery_mv, .uptime_sec = uptime}));
}

RxTime now_rx() {
    return std::chrono::floor<std::chrono::milliseconds>(std::chrono::system_clock::now());
}

void frame_to_alarm_shown(benchmark::State& state) {
    const bool kiss = state.range(0) != 0;
    const bool page_shown = state.range(1) != 0;
    QTemporaryDir dir;
    {
        QFile limits(dir.filePath("limits.json"));
        limits.open(QIODevice::WriteOnly);
        limits.write(LIMITS);
    }
    KissServer server;
    QFile config(dir.filePath("config.json"));
    config.open(QIODevice::WriteOnly);
    config.write(QStringLiteral(R"({"archive_enabled": false, "limits_path": "%1",)"
                                R"( "connection_type": "kiss", "kiss_host": "127.0.0.1",)"
                                R"( "kiss_port": %2, "log_file_path": "%3"})")
                     .arg(dir.filePath("limits.json"))
                     .arg(server.port())
                     .arg(dir.filePath("telemetry.log"))
                     .toUtf8());
    config.close();
    TalvoriApp window(nullptr, dir.filePath("config.json").toStdString());
    window.show();
    auto* page = window.findChild<AlarmsPage*>();
    const QPushButton* badge = window.findChild<HeaderBar*>()->alarm_badge;
    AlarmMonitor* monitor = window.station().alarms();
    if (!monitor) return state.SkipWithError("alarms off");
    const auto shown = [&] { return badge->isVisible() && page->active_table->rowCount() == 1; };
    const auto wait = [&](auto pred) {
        const auto end = Clock::now() + std::chrono::seconds(10);
        while (!pred() && Clock::now() < end)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        return pred();
    };
    if (page_shown) window._show_page(QStringLiteral("tab_alarms"));
    if (kiss) {
        window.findChild<QPushButton*>("btn_quick_connect")->click();
        if (!wait([&] { return server.accept_client() && window.is_connected; }))
            return state.SkipWithError("no connection");
    }

    std::uint32_t uptime = 100;
    std::vector<double> ms;
    std::mt19937 random(7);
    std::uniform_int_distribution<int> phase_ms(0, 79);
    for (auto _ : state) {
        if (kiss) {
            state.PauseTiming();
            const auto send_at = Clock::now() + std::chrono::milliseconds(phase_ms(random));
            wait([&] { return Clock::now() >= send_at; });
            state.ResumeTiming();
        }
        uptime += 20;
        const Bytes low = beacon(LOW_MV, uptime);
        const auto start = Clock::now();
        if (kiss)
            server.send_frame(low);
        else
            window._handle_new_frame(parse_talvori_frame(low, "AGWPE-RAW:P0", now_rx()));
        if (!wait(shown)) return state.SkipWithError("the alarm did not show");
        const std::chrono::duration<double> took = Clock::now() - start;
        state.SetIterationTime(took.count());
        ms.push_back(took.count() * 1000);

        state.PauseTiming();
        monitor->acknowledge("battery_mv", "bench", "");
        window._handle_new_frame(
            parse_talvori_frame(beacon(GOOD_MV, uptime += 20), "AGWPE-RAW:P0", now_rx()));
        if (!wait([&] { return !badge->isVisible() && page->active_table->rowCount() == 0; }))
            return state.SkipWithError("the alarm did not clear");
        state.ResumeTiming();
    }
    std::sort(ms.begin(), ms.end());
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["worst_ms"] = ms.back();
    window._on_close();
}
BENCHMARK(frame_to_alarm_shown)
    ->ArgNames({"path", "page"})
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Iterations(200)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace talvori
