// The network archive's schema and the libpq wrapper, on the tests' private server.
#include "pg_schema.hpp"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <future>
#include <thread>

#include "pg_connection.hpp"
#include "pg_environment.hpp"

namespace talvori {
namespace {

using test::pg_server;

TEST(NetworkSchema, CreatedOnceThenFoundCurrent) {
    const std::string url = pg_server().create_database("schema_once");
    PgConnection db(url, nullptr);
    try {
        check_pg_schema(db);
        FAIL() << "an empty database passed the check";
    } catch (const PgError& e) {
        EXPECT_STREQ(e.what(), "the network archive has no schema yet: run --archive-init URL");
    }
    EXPECT_EQ(migrate_pg_schema(db), 0);
    EXPECT_EQ(migrate_pg_schema(db), PG_SCHEMA_VERSION);
    EXPECT_NO_THROW(check_pg_schema(db));
    EXPECT_EQ(db.exec("SELECT count(*) FROM schema_version").text(0, 0), "1");
}

TEST(NetworkSchema, NewerSchemaIsRefusedUntouched) {
    const std::string url = pg_server().create_database("schema_newer");
    PgConnection db(url, nullptr);
    migrate_pg_schema(db);
    db.exec("UPDATE schema_version SET version = 99");
    EXPECT_THROW(check_pg_schema(db), PgError);
    EXPECT_THROW(migrate_pg_schema(db), PgError);
    EXPECT_EQ(db.exec("SELECT version FROM schema_version").text(0, 0), "99");
}

// A server made by the first version keeps its data and loses its foreign keys, also those of the
// receptions' month partitions.
TEST(NetworkSchema, VersionOneMigratesToTheCurrentSchema) {
    PgConnection db(pg_server().create_database("schema_v1"), nullptr);
    ASSERT_EQ(migrate_pg_schema(db, 1), 0);
    db.exec("SELECT ensure_month('2026-09-06 14:00:00+00')");
    db.exec(
        "INSERT INTO beacons (bootcount, uptime_sec, beacon_id, beacon_type, battery_mv, rssi, "
        "cmd_heard, eps_mask, first_at) VALUES (42, 600, 1, 1, 7900, 0, 0, 0, now())");
    db.exec("INSERT INTO samples SELECT id, 0, 600, 1, 2, 3, 4, 5, 6, 7, 8, 9 FROM beacons");
    db.exec("INSERT INTO stations (name) VALUES ('PY2XYZ')");
    db.exec(
        "INSERT INTO receptions SELECT 1, '2026-09-06 14:00:00+00', '', '', 'AGWPE', 0, id "
        "FROM beacons");
    const auto foreign_keys = [&] {
        return db.exec("SELECT count(*) FROM pg_constraint WHERE contype = 'f'").text(0, 0);
    };
    EXPECT_THROW(check_pg_schema(db), PgError);
    ASSERT_EQ(foreign_keys(), "5");  // three on the tables, two on the month's partition

    EXPECT_EQ(migrate_pg_schema(db), 1);
    EXPECT_NO_THROW(check_pg_schema(db));
    EXPECT_EQ(foreign_keys(), "0");
    EXPECT_EQ(db.exec("SELECT gss_a FROM sample_values WHERE bootcount = 42").text(0, 0), "1");
    EXPECT_EQ(db.exec("SELECT receptions || stations FROM beacon_values").text(0, 0), "1PY2XYZ");
}

// Two installers at once: one creates, the other finds the schema made.
TEST(NetworkSchema, ConcurrentInstallersAgree) {
    const std::string url = pg_server().create_database("schema_race");
    auto install = [&] {
        PgConnection db(url, nullptr);
        return migrate_pg_schema(db);
    };
    auto a = std::async(std::launch::async, install);
    auto b = std::async(std::launch::async, install);
    const int found_a = a.get(), found_b = b.get();
    EXPECT_EQ(std::min(found_a, found_b), 0);
    EXPECT_EQ(std::max(found_a, found_b), PG_SCHEMA_VERSION);
}

TEST(NetworkSchema, MonthPartitionsAreMadeOnDemand) {
    const std::string url = pg_server().create_database("schema_months");
    PgConnection db(url, nullptr);
    migrate_pg_schema(db);
    db.exec("SELECT ensure_month('2026-09-30 23:59:59.999+00')");
    db.exec("SELECT ensure_month('2026-09-01 00:00:00+00')");
    db.exec("SELECT ensure_month('2026-10-01 00:00:00+00')");
    const PgResult r = db.exec(
        "SELECT c.relname FROM pg_inherits i JOIN pg_class c ON c.oid = i.inhrelid "
        "WHERE i.inhparent = 'receptions'::regclass ORDER BY 1");
    ASSERT_EQ(r.rows(), 2);
    EXPECT_EQ(r.text(0, 0), "receptions_2026_09");
    EXPECT_EQ(r.text(1, 0), "receptions_2026_10");
}

TEST(NetworkConnection, ServerErrorsCarryTheirCode) {
    PgConnection db(pg_server().url("postgres"), nullptr);
    try {
        db.exec("SELECT * FROM no_such_table");
        FAIL();
    } catch (const PgError& e) {
        EXPECT_EQ(e.sqlstate(), "42P01");
        EXPECT_FALSE(e.transient());
        EXPECT_EQ(std::string(e.what()).find('\n'), std::string::npos);
    }
    EXPECT_EQ(db.exec("SELECT $1::int + 1", {"41"}).text(0, 0), "42");  // still usable
}

// A stop ends a long statement and a connect that never gets an answer.
TEST(NetworkConnection, StopEndsAWaitingCall) {
    StopSignal stop;
    PgConnection db(pg_server().url("postgres"), &stop, std::chrono::minutes(5));
    auto statement = std::async(std::launch::async, [&] { db.exec("SELECT pg_sleep(300)"); });
    // A listening socket that never accepts: the connection waits for the server's greeting.
    const int mute = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    ASSERT_EQ(::bind(mute, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(::listen(mute, 4), 0);
    ::getsockname(mute, reinterpret_cast<sockaddr*>(&a), &len);
    auto connect = std::async(std::launch::async, [&] {
        PgConnection never("postgresql://x@127.0.0.1:" + std::to_string(ntohs(a.sin_port)) + "/x",
                           &stop, std::chrono::minutes(5));
    });
    stop.set();
    ASSERT_EQ(statement.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    ASSERT_EQ(connect.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_THROW(statement.get(), PgStopped);
    EXPECT_THROW(connect.get(), PgStopped);
    ::close(mute);
}

TEST(NetworkConnection, UrlsWithAPasswordAreTold) {
    const std::pair<const char*, bool> cases[] = {
        {"postgresql://station@db.example.org/talvori", false},
        {"postgresql://station:secret@db.example.org/talvori", true},
        {"postgresql://db.example.org/talvori?password=secret", true},
        {"host=db.example.org dbname=talvori password=secret", true},
        {"host=db.example.org dbname=talvori", false},
        {"postgresql://station:@db.example.org/talvori", false},
        {"not a url at all = =", false},
    };
    for (const auto& [url, has] : cases) EXPECT_EQ(url_has_password(url), has) << url;
}

}  // namespace
}  // namespace talvori
