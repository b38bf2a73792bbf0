// The listening modes of the command line, run as a child process against scripted servers.
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>

#include "agwpe_packet.hpp"
#include "beacon_builder.hpp"
#include "builtin_frames.hpp"
#include "child_process.hpp"
#include "fake_peer.hpp"
#include "kiss.hpp"
#include "link_test_helpers.hpp"
#include "poll_until.hpp"
#include "schema.hpp"
#include "temp_dir.hpp"
#include "test_support.hpp"

namespace talvori::test {
namespace {

TEST(ListenCommandLine, PrintsEachReportAtOnceAndEndsQuietlyOnInterrupt) {
    const Bytes leop = hex(REAL_LEOP_FRAME);
    const Bytes agwpe_raw = cat({
        [&] {
            const AgwpeHeaderBytes h =
                _agwpe_header(0, 'K', "", "", static_cast<std::uint32_t>(leop.size() + 1));
            return Bytes(h.begin(), h.end());
        }(),
        {0},
        leop,
    });
    struct Case {
        std::vector<std::string> options;
        Bytes stream;  // what the server sends once connected
        std::string first_line, origin_line;
    };
    const std::vector<Case> cases = {
        {{"--listen-kiss"},
         leop,
         "[*] Connecting to KISS TCP server at 127.0.0.1:{} ...",
         "   Origin: KISS-TCP  |  Raw Size: 216B  |  Unwrapped: 213B\n"},
        {{"--listen-agwpe"},
         agwpe_raw,
         "[*] Connecting to SoundModem AGWPE at 127.0.0.1:{} ...",
         "   Origin: AGWPE-RAW:P0  |  Raw Size: 216B  |  Unwrapped: 213B\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options.back());
        FakePeer server([&](TcpSocket& conn) {
            conn.send_all(c.stream);
            wait_for_close(conn);
        });
        std::vector<std::string> argv = {TALVORI_EXE};
        argv.insert(argv.end(), c.options.begin(), c.options.end());
        argv.insert(argv.end(), {"--port", std::to_string(server.port())});
        ChildProcess cli(argv);

        // Standard output is a pipe here: the report must arrive while the program runs.
        ASSERT_TRUE(cli.wait_for_output(c.origin_line)) << cli.out() << cli.err();
        EXPECT_TRUE(cli.out().starts_with(fmt::format(fmt::runtime(c.first_line), server.port())));
        cli.send_signal(SIGINT);
        const std::optional<int> status = cli.wait_exit();
        ASSERT_TRUE(status.has_value());
        ASSERT_TRUE(WIFEXITED(*status));
        EXPECT_EQ(WEXITSTATUS(*status), 130);
        EXPECT_EQ(cli.err(), "");
        EXPECT_TRUE(cli.out().ends_with("\n"));
    }
}

// The port is plain decimal; any integer reaches the client, which judges its range.
TEST(ListenCommandLine, ReadsThePortAsDecimal) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"017", "127.0.0.1:17 ...\n"},
        {"08001", "127.0.0.1:8001 ...\n"},
        {"+9", "127.0.0.1:9 ...\n"},
        {"70000", "127.0.0.1:70000 ...\n[-] KISS TCP error: port must be 0-65535\n"},
        {"99999999999999999999",
         "127.0.0.1:2147483647 ...\n[-] KISS TCP error: port must be 0-65535\n"},
    };
    for (const auto& [port, expected] : cases) {
        SCOPED_TRACE(port);
        ChildProcess cli({TALVORI_EXE, "--listen-kiss", "--port=" + port});
        ASSERT_TRUE(cli.wait_for_output(expected)) << cli.out() << cli.err();
        cli.send_signal(SIGINT);
        ASSERT_TRUE(cli.wait_exit().has_value());
    }
}

// Started in the background by a script, the listener inherits SIGINT ignored and keeps it:
// the interrupt key belongs to the script's foreground command.
TEST(ListenCommandLine, KeepsAnInheritedIgnoredInterrupt) {
    ChildProcess cli(
        {"/bin/sh", "-c", "trap '' INT; exec \"$0\" --listen-kiss --port 9", TALVORI_EXE});
    ASSERT_TRUE(cli.wait_for_output("[*] Connecting to KISS TCP server")) << cli.err();
    // Pending standard signals are delivered lowest number first: were SIGINT handled, the
    // program would end with 130 before SIGTERM could end it with 143.
    cli.send_signal(SIGINT);
    cli.send_signal(SIGTERM);
    const std::optional<int> status = cli.wait_exit();
    ASSERT_TRUE(status.has_value());
    ASSERT_TRUE(WIFEXITED(*status)) << *status;
    EXPECT_EQ(WEXITSTATUS(*status), 128 + SIGTERM);
}

// With --json, standard output holds JSON lines alone, also when the peer goes away (and comes
// back with the frame again): the status lines go to standard error.
TEST(ListenCommandLine, JsonKeepsStatusLinesOffStandardOutput) {
    FakePeer server([](TcpSocket& conn) { conn.send_all(hex(REAL_LEOP_FRAME)); });
    ChildProcess cli(
        {TALVORI_EXE, "--listen-kiss", "--json", "--port", std::to_string(server.port())});
    ASSERT_TRUE(cli.wait_for_output("}\n")) << cli.err();
    ASSERT_TRUE(poll_until([&] { return cli.err().find("[*] Connecting", 1) != std::string::npos; },
                           std::chrono::seconds(10)))
        << cli.err();  // connecting again after the peer went away
    cli.send_signal(SIGINT);
    ASSERT_TRUE(cli.wait_exit().has_value());
    cli.finish_output();
    std::vector<std::string> lines = split_lines(cli.out());
    EXPECT_EQ(lines.back(), "");  // after the last line break
    lines.pop_back();
    ASSERT_FALSE(lines.empty());
    for (const std::string& line : lines) EXPECT_TRUE(line.starts_with("{\"")) << line;
    EXPECT_TRUE(cli.err().starts_with("[*] Connecting to KISS TCP server at 127.0.0.1:"))
        << cli.err();
}

// Interrupted in the middle of a flood, the listener ends as a normal end does: every beacon
// printed was stored, and the last line is whole.
TEST(ListenCommandLine, AnInterruptStoresEveryBeaconItPrinted) {
    for (const int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal);
        const TempDir dir;
        const std::string archive = (dir.path() / "a.sqlite").string();
        FakePeer server([](TcpSocket& conn) {
            try {
                for (std::uint32_t uptime = 1;; ++uptime) {
                    const Bytes payload = tools::beacon_payload({.uptime_sec = uptime});
                    conn.send_all(kiss_frame(0, tools::ax25_ui_frame("TLV1", "QN5RVA", payload)));
                }
            } catch (const std::exception&) {
                // The listener went away.
            }
        });
        ChildProcess cli({TALVORI_EXE, "--listen-kiss", "--port", std::to_string(server.port()),
                          "--archive", archive, "--json"});
        ASSERT_TRUE(cli.wait_for_output("{\"", 500)) << cli.err();
        cli.send_signal(signal);
        const std::optional<int> status = cli.wait_exit(std::chrono::seconds(30));
        cli.finish_output();
        ASSERT_TRUE(status.has_value());
        ASSERT_TRUE(WIFEXITED(*status)) << *status;
        EXPECT_EQ(WEXITSTATUS(*status), 128 + signal);
        EXPECT_TRUE(cli.out().ends_with("}\n"));
        std::int64_t printed = 0;
        for (const std::string& line : split_lines(cli.out())) printed += line.starts_with('{');
        Statement stored(*open_archive(archive), "SELECT count(*) FROM reception");
        ASSERT_TRUE(stored.step());
        EXPECT_EQ(stored.column_int(0), printed);
    }
}

// The headless station (the systemd service's mode): the KISS TCP connection, the archive and the
// automatic log that its settings file names, one JSON line a frame, and on SIGTERM a clean end
// with status 0. A missing settings file is first written with the defaults.
TEST(HeadlessStation, ListensAsItsSettingsFileSaysUntilSigterm) {
    const TempDir dir;
    const std::string missing = (dir.path() / "fresh" / "config.json").string();
    std::filesystem::create_directories(dir.path() / "fresh");
    {
        ChildProcess fresh({TALVORI_EXE, "--headless", "--config", missing});
        ASSERT_TRUE(fresh.wait_for_output("[*] Connecting to SoundModem AGWPE at 127.0.0.1:8100"))
            << fresh.out() << fresh.err();
        fresh.send_signal(SIGTERM);
        ASSERT_TRUE(fresh.wait_exit().has_value());
        EXPECT_TRUE(fresh.out().starts_with("[*] No settings file at " + missing)) << fresh.out();
        EXPECT_TRUE(std::filesystem::exists(missing));
    }

    FakePeer server([](TcpSocket& conn) {
        conn.send_all(hex(REAL_LEOP_FRAME));
        wait_for_close(conn);
    });
    const std::string config = (dir.path() / "config.json").string();
    const std::string archive = (dir.path() / "station.sqlite").string();
    const std::string log = (dir.path() / "station.log").string();
    std::ofstream(config) << fmt::format(
        R"({{"connection_type": "kiss", "kiss_port": {}, "archive_path": "{}",)"
        R"( "log_file_path": "{}", "station_name": "roof"}})",
        server.port(), archive, log);
    ChildProcess station({TALVORI_EXE, "--headless", "--config", config});
    ASSERT_TRUE(station.wait_for_output("\"source\":\"KISS-TCP\""))
        << station.out() << station.err();
    EXPECT_TRUE(station.out().starts_with(
        fmt::format("[*] Connecting to KISS TCP server at 127.0.0.1:{} ...\n", server.port())))
        << station.out();
    station.send_signal(SIGTERM);
    const std::optional<int> status = station.wait_exit();
    ASSERT_TRUE(status.has_value());
    ASSERT_TRUE(WIFEXITED(*status)) << *status;
    EXPECT_EQ(WEXITSTATUS(*status), 0);
    EXPECT_TRUE(station.out().ends_with("[*] Station stopped.\n")) << station.out();
    EXPECT_TRUE(std::filesystem::exists(archive));
    EXPECT_GT(std::filesystem::file_size(log), 0u);
}

// Its alarms: a beacon beyond a limit over its link prints the transition as a status line and
// stores it in the archive.
TEST(HeadlessStation, PrintsAndStoresTheAlarmOfABeaconBeyondALimit) {
    const TempDir dir;
    FakePeer server([](TcpSocket& conn) {
        conn.send_all(hex(REAL_LEOP_FRAME));
        wait_for_close(conn);
    });
    const std::string config = (dir.path() / "config.json").string();
    const std::string archive = (dir.path() / "station.sqlite").string();
    const std::string limits = (dir.path() / "limits.json").string();
    std::ofstream(limits) << R"({"sets": {"Tight": {"values": {"battery_mv": {"red_high": 1}}}}})";
    std::ofstream(config) << fmt::format(
        R"({{"connection_type": "kiss", "kiss_port": {}, "archive_path": "{}",)"
        R"( "limits_path": "{}", "auto_save": false}})",
        server.port(), archive, limits);
    ChildProcess station({TALVORI_EXE, "--headless", "--config", config});
    ASSERT_TRUE(station.wait_for_output("battery_mv red: normal -> unacknowledged"))
        << station.out() << station.err();
    station.send_signal(SIGTERM);
    ASSERT_TRUE(station.wait_exit().has_value());
    const std::vector<std::string> lines = split_lines(station.out());
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.starts_with("[!] "); }),
              1)
        << station.out();
    Statement stored(*open_archive(archive),
                     "SELECT rule, severity, to_state FROM alarm_transition");
    ASSERT_TRUE(stored.step());
    EXPECT_EQ(stored.column_text(0), "battery_mv");
    EXPECT_EQ(stored.column_int(1), 2);  // red
    EXPECT_EQ(stored.column_int(2), 1);  // unacknowledged
    EXPECT_FALSE(stored.step());
}

}  // namespace
}  // namespace talvori::test
