// Forwarding to the SatNOGS DB against a scripted server on loopback: requests per second over a
// kept-alive connection, peak memory with 100,000 pending entries, and the delay from queueing a
// frame on an idle link to the server's 201. Run by hand: build/bench/sids_forward
#include <sys/resource.h>

#include <chrono>
#include <cstdio>

#include "archive_fixture.hpp"
#include "archive_writer.hpp"
#include "scripted_http_server.hpp"
#include "sids_forwarder.hpp"
#include "sids_sender.hpp"

using namespace talvori;
using Clock = std::chrono::steady_clock;

namespace {

// The same station is used by every case.
const SidsStation STATION{.norad_id = 99123, .callsign = "PY2XYZ"};

void queue(const std::filesystem::path& file, int count, std::int64_t first_ms) {
    std::vector<std::int64_t> ids;
    {
        // The writer is in its own scope so the archive is committed and closed before the outbox
        // opens the file.
        ArchiveWriter writer(file, "PY2XYZ");
        for (int i = 0; i < count; ++i) {
            // Frame times are one second apart, starting at first_ms.
            const std::int64_t ms = first_ms + 1000LL * i;
            ids.push_back(
                *writer.add(test::beacon_frame(ms, static_cast<std::uint32_t>(ms / 1000))));
        }
        writer.commit();
    }
    Outbox(file, "sids").enqueue(ids, 0);
}

long peak_rss_kib() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    // The peak of the whole process, so it never falls; the "before" value already includes
    // queueing the 100,000 entries.
    return u.ru_maxrss;
}

}  // namespace

int main() {
    test::ScriptedHttpServer server([](const auto&) { return test::created(); });
    {
        test::TempDir dir;
        const auto file = dir.path() / "rate.sqlite";
        constexpr int N = 2000;
        queue(file, N, 1'700'000'000'000);
        SidsClient client(server.url(), STATION);
        SidsSender worker(file, client, system_now_ms);
        const auto start = Clock::now();
        // Sends every due entry on this thread; the connection count shows whether one kept-alive
        // connection was reused.
        worker.run_due();
        const double s = std::chrono::duration<double>(Clock::now() - start).count();
        std::printf("rate: %d requests in %.2f s = %.0f requests/s over %d connection(s)\n", N, s,
                    N / s, server.connections());
    }
    {
        test::TempDir dir;
        const auto file = dir.path() / "pending.sqlite";
        queue(file, 100'000, 1'700'000'000'000);
        const long before = peak_rss_kib();
        test::ScriptedHttpServer closed([](const auto&) { return test::created(); }, false);
        SidsForwarder forwarder(file);
        forwarder.start({.url = closed.url(), .station = STATION});
        // Gives the forwarder up to 2 s to load and settle before its status and memory are read.
        forwarder.wait_settled(std::chrono::seconds(2));
        const SidsStatus status = forwarder.status();
        std::printf("memory: %lld pending, peak RSS %ld KiB (%ld KiB before the forwarder)\n",
                    static_cast<long long>(status.counts.pending), peak_rss_kib(), before);
    }
    {
        test::TempDir dir;
        const auto file = dir.path() / "delay.sqlite";
        // This first entry is also sent, which is why the forwarder is waited on before timing
        // starts.
        queue(file, 1, 1'700'000'000'000);  // creates the archive; sent first
        SidsForwarder forwarder(file);
        forwarder.start({.url = server.url(), .station = STATION});
        forwarder.wait_settled(std::chrono::seconds(5));
        double worst = 0, total = 0;
        constexpr int ROUNDS = 50;
        for (int i = 0; i < ROUNDS; ++i) {
            // Records the count before queueing, so the wait below ends at this round's request
            // and not at an earlier one.
            const std::size_t seen = server.request_count();
            const auto start = Clock::now();
            // Each round's frame gets its own time, one second after the last.
            queue(file, 1, 1'800'000'000'000 + 1000LL * i);
            forwarder.wake();
            server.wait_for_requests(seen + 1);
            // Waiting until settled after the request keeps one round's handling from spilling
            // into the next round's timing.
            forwarder.wait_settled(std::chrono::seconds(5));
            const double ms =
                std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            worst = std::max(worst, ms);
            total += ms;
        }
        std::printf("delay: queued to 201, mean %.2f ms, worst %.2f ms over %d frames\n",
                    total / ROUNDS, worst, ROUNDS);
    }
}
