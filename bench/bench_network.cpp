// The network archive's speed against a private PostgreSQL 15 server on loopback (started here as
// the tests start theirs: fsync off), each figure the median of a few runs, beside the processor
// time of this program and the server together:
// - sync throughput: 100,000 receptions in batches of 5,000 through PgClient (COPY into
//   staging tables, then INSERT ... ON CONFLICT DO NOTHING) into an empty network archive;
// - a million-reception network archive (years of passes, two stations, a quarter of the beacons
//   heard by both): how long it takes to make, then the beacons of one day and of one month as
//   `--export` and `--passes` read them with `--network-archive` (pg_beacons);
// - a station's backlog: 100,000 receptions stored and queued in its SQLite file, then drained
//   into an empty network archive as `--kss ... --network-archive` drains it.
//
//   bench_network [sync] [backlog] [queries]   (without a name, all three)
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "archive_writer.hpp"
#include "bench_timing.hpp"
#include "outbox.hpp"
#include "pass_beacons.hpp"
#include "pg_client.hpp"
#include "pg_forwarder.hpp"
#include "pg_query.hpp"
#include "pg_schema.hpp"
#include "pg_server.hpp"
#include "temp_dir.hpp"

namespace {

using namespace talvori;
using namespace talvori::bench;

constexpr int RUNS = 3;
constexpr std::size_t BATCH = 5'000;
constexpr std::size_t SYNC_RECEPTIONS = 100'000;
constexpr std::size_t LARGE_ARCHIVE = 1'000'000;
constexpr std::size_t BACKLOG = 100'000;
constexpr std::int64_t DAY_MS = 24 * 3600 * 1000;
// 2019-01-01 00:00:00 UTC, as tools/make_archive begins.
constexpr std::int64_t FIRST_MS = 1'546'300'800'000;

// Processor seconds the server has used: its main process and every child, ended (reaped by the
// main process) or running. On a shared machine the wall time also counts the waits for the
// processor; this counts the work.
double server_cpu_seconds(const test::PgServer& server) {
    const auto ticks = static_cast<double>(::sysconf(_SC_CLK_TCK));
    // Fields 14 to 17 of /proc/PID/stat: utime stime cutime cstime; field 4 is the parent.
    const auto stat = [](const std::filesystem::path& file) {
        std::ifstream in(file);
        std::string line;
        std::getline(in, line);
        if (line.find(')') == std::string::npos) return std::vector<long long>();  // ended
        std::istringstream fields(line.substr(line.rfind(')') + 2));
        std::vector<long long> v{0, 0, 0};  // from field 3 on
        for (std::string f; fields >> f;) v.push_back(std::atoll(f.c_str()));
        return v;
    };
    const pid_t main = server.pid();
    const std::vector<long long> own =
        stat(std::filesystem::path("/proc") / std::to_string(main) / "stat");
    long long total = own.at(14) + own.at(15) + own.at(16) + own.at(17);
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        const std::vector<long long> child = stat(entry.path() / "stat");
        if (child.size() > 15 && child[4] == main) total += child[14] + child[15];
    }
    return static_cast<double>(total) / ticks;
}

// The work's wall time and the processor time of this process and the server together.
Took timed(const test::PgServer& server, const std::function<void()>& work) {
    const double server_began = server_cpu_seconds(server);
    Took t = time_of(work);
    t.cpu += server_cpu_seconds(server) - server_began;
    return t;
}

// Receptions as a network hears them, batch after batch: every beacon by one station, every
// fourth one also by a second station a quarter second later.
class Receptions {
  public:
    std::vector<OutboxEntry> next(std::size_t count) {
        std::vector<OutboxEntry> batch;
        batch.reserve(count);
        while (batch.size() < count) {
            if (!second_.raw.empty()) {
                batch.push_back(std::move(second_));
                second_ = {};
                continue;
            }
            tools::PassBeacons::Heard heard = passes_.next();
            ++id_;
            if (id_ % 4 == 0) second_ = entry(heard.ms + 250, "PU5ABC", heard.frame);
            batch.push_back(entry(heard.ms, "PY2XYZ", std::move(heard.frame)));
        }
        return batch;
    }

  private:
    OutboxEntry entry(std::int64_t ms, std::string station, Bytes raw) const {
        return {.reception_id = id_,
                .received_ms = ms,
                .time_origin = 0,
                .station = std::move(station),
                .source = "AGWPE",
                .raw = std::move(raw),
                .attempts = 0,
                .last_error = {}};
    }

    tools::PassBeacons passes_{FIRST_MS};
    std::int64_t id_ = 0;
    OutboxEntry second_;
};

// A new database with the current schema; returns its URL.
std::string empty_archive(test::PgServer& server, const std::string& name) {
    const std::string url = server.create_database(name);
    PgConnection db(url, nullptr);
    migrate_pg_schema(db);
    return url;
}

// Sends count generated receptions in batches; returns the time the uploads took.
Took upload(const test::PgServer& server, const std::string& url, std::size_t count) {
    PgConnection db(url, nullptr, std::chrono::minutes(5));
    PgClient uploader(db);
    Receptions receptions;
    Took total;
    for (std::size_t sent = 0; sent < count; sent += BATCH) {
        const std::vector<OutboxEntry> batch = receptions.next(std::min(BATCH, count - sent));
        const Took t = timed(server, [&] { uploader.upload(batch); });
        total.wall += t.wall;
        total.cpu += t.cpu;
    }
    return total;
}

void bench_sync(test::PgServer& server) {
    Runs runs;
    for (int run = 0; run < RUNS; ++run)
        runs.add(
            upload(server, empty_archive(server, "sync_" + std::to_string(run)), SYNC_RECEPTIONS));
    runs.print_rate("sync of 100,000 receptions in batches of 5,000 (COPY)",
                    static_cast<double>(SYNC_RECEPTIONS), "receptions");
}

void bench_queries(test::PgServer& server) {
    const std::string url = empty_archive(server, "million");
    const Took made = time_of([&] {
        upload(server, url, LARGE_ARCHIVE);
        PgConnection(url, nullptr, std::chrono::minutes(5)).exec("VACUUM ANALYZE");
    });
    PgConnection db(url, nullptr, std::chrono::minutes(5));
    std::printf("a network archive of 1,000,000 receptions (%s beacons, %s to %s) made in %.0f s\n",
                db.exec("SELECT count(*) FROM beacons").text(0, 0).c_str(),
                db.exec("SELECT min(first_at)::date FROM beacons").text(0, 0).c_str(),
                db.exec("SELECT max(first_at)::date FROM beacons").text(0, 0).c_str(), made.wall);
    // A different stretch each run, spread over the archive's years.
    for (const auto& [what, length] : {std::pair{"one day", DAY_MS}, {"one month", 30 * DAY_MS}}) {
        Runs runs;
        std::vector<double> beacons;
        for (int run = 0; run < RUNS; ++run) {
            const std::int64_t from = FIRST_MS + (run + 1) * 250 * DAY_MS;
            std::size_t found = 0;
            runs.add(timed(server, [&] { found = pg_beacons(db, from, from + length).size(); }));
            beacons.push_back(static_cast<double>(found));
        }
        std::printf("%s (%.0f beacons, median): ", what, Runs::median(beacons));
        runs.print_ms("query");
    }
}

// A station's archive with count receptions heard and queued for the network archive.
void stored_and_queued(const std::filesystem::path& file, std::size_t count, Runs& store,
                       Runs& queue) {
    std::vector<std::int64_t> ids;
    store.add(time_of([&] {
        ArchiveWriter writer(file, "PY2XYZ");
        tools::PassBeacons passes(FIRST_MS);
        for (std::size_t i = 0; i < count; ++i) {
            const auto heard = passes.next();
            if (const auto id = writer.add(parse_talvori_frame(
                    heard.frame, "AGWPE", RxTime(std::chrono::milliseconds(heard.ms)))))
                ids.push_back(*id);
        }
        writer.commit();
    }));
    queue.add(time_of([&] { Outbox(file, PG_DESTINATION).enqueue(ids, 0); }));
}

void bench_backlog(test::PgServer& server) {
    Runs store, queue, first_batch, drain;
    for (int run = 0; run < RUNS; ++run) {
        test::TempDir dir;
        const auto file = dir.path() / "station.sqlite";
        stored_and_queued(file, BACKLOG, store, queue);
        {
            Outbox outbox(file, PG_DESTINATION);
            first_batch.add(time_of([&] { outbox.due(0, BATCH); }));
        }
        const PgConfig options{.url = empty_archive(server, "backlog_" + std::to_string(run)),
                               .archive_path = file};
        drain.add(timed(server, [&] { drain_pg_outbox(options); }));
    }
    const auto n = static_cast<double>(BACKLOG);
    store.print_rate("backlog: 100,000 receptions stored in the station's archive", n,
                     "receptions");
    queue.print_rate("backlog: queued for the network", n, "receptions");
    first_batch.print_ms("backlog: the first batch of 5,000 read from the queue");
    drain.print_ms("backlog: 100,000 receptions drained into the network archive");
    drain.print_rate("backlog: drain", n, "receptions");
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::pair<std::string, void (*)(test::PgServer&)>> parts = {
        {"sync", bench_sync}, {"backlog", bench_backlog}, {"queries", bench_queries}};
    const std::vector<std::string> asked(argv + 1, argv + argc);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);  // each figure as soon as it is measured
    try {
        test::PgServer server;
        for (const auto& [name, run] : parts) {
            if (asked.empty() || std::find(asked.begin(), asked.end(), name) != asked.end())
                run(server);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_network: %s\n", e.what());
        return 1;
    }
    return 0;
}
