#include "pg_fixture.hpp"

#include <thread>

#include "archive_writer.hpp"
#include "outbox.hpp"
#include "pg_environment.hpp"
#include "pg_forwarder.hpp"
#include "pg_schema.hpp"

namespace talvori::test {
namespace {

std::atomic<int> databases{0};

}  // namespace

PgFixture::PgFixture()
    : url(pg_server().create_database("station_" + std::to_string(++databases))) {
    PgConnection db(url, nullptr);
    migrate_pg_schema(db);
}

void PgFixture::queue(const std::vector<DecodedFrame>& frames, const std::string& station) {
    ArchiveWriter writer(file, station);
    std::vector<std::int64_t> ids;
    for (const DecodedFrame& f : frames) {
        if (const auto id = writer.add(f)) ids.push_back(*id);
    }
    writer.commit();
    Outbox(file, PG_DESTINATION).enqueue(ids, 0);
}

std::string PgFixture::scalar(const std::string& sql) {
    PgConnection db(url, nullptr);
    const PgResult r = db.exec(sql);
    return r.is_null(0, 0) ? "NULL" : r.text(0, 0);
}

bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds deadline) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

}  // namespace talvori::test
