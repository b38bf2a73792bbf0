// The program's forwarding modes, run as a child process against a scripted server.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <map>

#include "builtin_frames.hpp"
#include "child_process.hpp"
#include "fake_peer.hpp"
#include "link_test_helpers.hpp"
#include "outbox.hpp"
#include "poll_until.hpp"
#include "scripted_http_server.hpp"
#include "temp_dir.hpp"

namespace talvori {
namespace {

using test::created;
using test::Reply;
using test::ScriptedHttpServer;

// Number of beacons the tests expect from the reference recording; request counts, summary lines
// and distinct timestamps are all checked against it.
constexpr std::size_t REFERENCE_BEACONS = 42;

// Each test gets a fresh temporary directory, so the archive starts absent, but within one test it
// persists across runs, which the tests on repeated runs and backlogs rely on.
struct ForwardCli : ::testing::Test {
    test::TempDir dir;
    // Only a path: the file appears once the program writes it, which is why the listening test
    // checks that it exists before opening it.
    std::string archive = (dir.path() / "archive.sqlite").string();

    // The full argument vector, executable first, as ChildProcess takes it; callers of run_process
    // drop the first element. The --forward-timeout value is kept last so tests can change it
    // through a.back().
    std::vector<std::string> args(const ScriptedHttpServer& server) const {
        return {TALVORI_EXE,
                "--kss",
                TALVORI_REFERENCE_KSS,
                "--archive",
                archive,
                "--forward",
                "--sids-url",
                server.url(),
                "--norad-id",
                "99123",
                "--callsign",
                "PY2XYZ",
                "--lat",
                "-23.5",
                "--lon",
                "-46.6",
                "--forward-timeout",
                "30"};
    }
    // Runs the forwarding command to completion against the given server and returns its status
    // and output.
    test::ProcessResult run(const ScriptedHttpServer& server) const {
        std::vector<std::string> a = args(server);
        // run_process takes the executable as its own argument, so it is removed from the list.
        a.erase(a.begin());
        return test::run_process(TALVORI_EXE, a);
    }
};

// Tallies how many recorded requests carried each "timestamp" form value: the map's size is the
// number of distinct beacons sent, and any count above 1 is a repeat. Requests without that field
// add nothing.
std::map<std::string, int> timestamp_counts(const ScriptedHttpServer& server) {
    std::map<std::string, int> counts;
    for (const auto& r : server.requests()) {
        for (const auto& [name, value] : r.form()) {
            if (name == "timestamp") ++counts[value];
        }
    }
    return counts;
}

// Both runs share one archive and one server, so the second run must find every beacon already
// sent and make no request.
TEST_F(ForwardCli, ARecordingImportedTwiceIsSentOnce) {
    ScriptedHttpServer server([](const auto&) { return created(); });
    const test::ProcessResult first = run(server);
    EXPECT_EQ(first.status, 0) << first.out << first.err;
    EXPECT_NE(first.out.find("42 sent, 0 pending, 0 failed"), std::string::npos) << first.out;
    const test::ProcessResult second = run(server);
    EXPECT_EQ(second.status, 0) << second.out;
    // request_count accumulates over both runs; 42 means the second run sent nothing.
    EXPECT_EQ(server.request_count(), REFERENCE_BEACONS);
    const auto counts = timestamp_counts(server);
    // With 42 requests in total, 42 distinct timestamps means no beacon was sent twice.
    EXPECT_EQ(counts.size(), REFERENCE_BEACONS);
}

// Stored by an earlier run without forwarding: forwarding later sends the archive's backlog.
TEST_F(ForwardCli, ReceptionsStoredBeforeAreForwardedLater) {
    ScriptedHttpServer server([](const auto&) { return created(); });
    // Without --forward this run only stores the receptions, so the later forwarding run starts
    // with nothing sent and everything to queue.
    const test::ProcessResult stored = test::run_process(
        TALVORI_EXE, {"--kss", TALVORI_REFERENCE_KSS, "--archive", archive, "--json"});
    ASSERT_EQ(stored.status, 0) << stored.err;
    const test::ProcessResult first = run(server);
    EXPECT_EQ(first.status, 0) << first.out << first.err;
    EXPECT_NE(first.out.find("[*] SatNOGS DB: 0 already sent, 42 newly queued\n"
                             "[*] SatNOGS DB: 42 sent, 0 pending, 0 failed\n"),
              std::string::npos)
        << first.out;
    EXPECT_EQ(server.request_count(), REFERENCE_BEACONS);
    // A third run over the same archive queues nothing new and makes no request, so the total
    // stays at 42.
    const test::ProcessResult again = run(server);
    EXPECT_NE(again.out.find("[*] SatNOGS DB: 42 already sent, 0 newly queued\n"),
              std::string::npos)
        << again.out;
    EXPECT_EQ(server.request_count(), REFERENCE_BEACONS);
}

TEST_F(ForwardCli, RefusedFramesFailTheRunAndTheOutboxTellsWhy) {
    // The server answers every frame with HTTP 400, so each frame ends up failed.
    ScriptedHttpServer server(
        [](const auto&) { return Reply{.status = 400, .body = "bad frame"}; });
    // Failed frames make the forwarding run exit with 1.
    EXPECT_EQ(run(server).status, 1);
    // --outbox reads only the archive and reports the state left by the failed run.
    const test::ProcessResult outbox =
        test::run_process(TALVORI_EXE, {"--outbox", "--archive", archive});
    EXPECT_EQ(outbox.status, 0);
    EXPECT_NE(outbox.out.find("0 sent, 0 pending, 42 failed"), std::string::npos) << outbox.out;
    // One summary line plus one line per failed frame: 43 line breaks.
    EXPECT_EQ(static_cast<std::size_t>(std::count(outbox.out.begin(), outbox.out.end(), '\n')),
              1 + REFERENCE_BEACONS);
    // Each failure line names its frame by a KSS reference followed by '#'.
    EXPECT_NE(outbox.out.find("Z KSS:2026-09-06_qn5rva_portable_talvori-1.kss:#"),
              std::string::npos);
    // The line ends with the HTTP status and the body the server returned.
    EXPECT_NE(outbox.out.find(": HTTP 400: bad frame\n"), std::string::npos);
}

TEST_F(ForwardCli, OptionsThatCannotWorkAreRefused) {
    ScriptedHttpServer server([](const auto&) { return created(); });
    // --forward without --archive is a usage error, status 2.
    EXPECT_EQ(test::run_process(TALVORI_EXE, {"--kss", TALVORI_REFERENCE_KSS, "--forward"}).status,
              2);
    // --forward with an archive but no --kss is also a usage error.
    EXPECT_EQ(test::run_process(TALVORI_EXE, {"--forward", "--archive", archive}).status, 2);
    // --outbox needs an archive to read.
    EXPECT_EQ(test::run_process(TALVORI_EXE, {"--outbox"}).status, 2);
    std::vector<std::string> no_id = args(server);
    no_id.erase(no_id.begin());
    // Replaces every "99123" element; only the --norad-id value has it. A zero id gets past
    // parsing but the run exits 1 with a message naming NORAD, before any request.
    std::replace(no_id.begin(), no_id.end(), std::string("99123"), std::string("0"));
    const test::ProcessResult r = test::run_process(TALVORI_EXE, no_id);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("NORAD"), std::string::npos);
    EXPECT_EQ(server.request_count(), 0u);
}

// Numbers that are not numbers, NORAD ids out of range; a very long time-out is a long wait.
TEST_F(ForwardCli, OptionValuesOutOfRangeAreRefused) {
    ScriptedHttpServer server([](const auto&) { return created(); });
    // Each case changes one value in the otherwise valid argument list; each must be refused with
    // status 2 and no request made.
    for (const auto& [option, value] :
         std::vector<std::pair<std::string, std::string>>{{"--lat", "nan"},
                                                          {"--lon", "inf"},
                                                          {"--norad-id", "-5"},
                                                          {"--norad-id", "1e20"},
                                                          {"--forward-timeout", "nan"}}) {
        std::vector<std::string> a = args(server);
        a.erase(a.begin());
        *(std::find(a.begin(), a.end(), option) + 1) = value;
        const test::ProcessResult r = test::run_process(TALVORI_EXE, a);
        EXPECT_EQ(r.status, 2) << option << ' ' << value << r.out;
    }
    EXPECT_EQ(server.request_count(), 0u);
    std::vector<std::string> a = args(server);
    a.erase(a.begin());
    // a.back() is the --forward-timeout value. 1e308 seconds is accepted, and since the server
    // answers at once the run finishes with all 42 sent.
    a.back() = "1e308";
    const test::ProcessResult r = test::run_process(TALVORI_EXE, a);
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(server.request_count(), REFERENCE_BEACONS);
}

// A server slower than --sids-timeout: each request ends at its time-out and its frame stays
// pending, which the summary counts.
TEST_F(ForwardCli, ARequestEndsAtTheSidsTimeoutAndItsFramesStayPending) {
    // The server holds each request open and never answers.
    ScriptedHttpServer server([](const auto&) { return Reply{.hang = true}; });
    std::vector<std::string> a = args(server);
    a.erase(a.begin());
    a.back() = "3";  // --forward-timeout
    // Each request ends after 0.2 s, while the 3 s overall limit bounds the whole run; with no
    // request answered, all 42 frames end up pending.
    a.insert(a.end(), {"--sids-timeout", "0.2"});
    const test::ProcessResult r = test::run_process(TALVORI_EXE, a);
    // Frames left pending make the run exit with 1.
    EXPECT_EQ(r.status, 1) << r.out << r.err;
    EXPECT_NE(r.out.find("[*] SatNOGS DB: 0 sent, 42 pending, 0 failed\n"), std::string::npos)
        << r.out;
    // Matches both "Timeout" and "timeout" in the last error shown.
    EXPECT_NE(r.out.find("imeout"), std::string::npos) << r.out;  // the last error
    // The program must have closed the held connection when the request timed out.
    EXPECT_TRUE(server.wait_for_hang_closed());
}

// Killed while the server holds a request, then run again: every beacon arrives, and only the
// request that was on the way may arrive twice.
TEST_F(ForwardCli, KilledInTheMiddleOfARequestLosesNothing) {
    // The request number the first server holds open; the child is killed while it waits for that
    // answer.
    constexpr std::size_t HELD = 11;
    {
        std::size_t n = 0;
        ScriptedHttpServer server(
            [&](const auto&) { return ++n == HELD ? Reply{.hang = true} : created(); });
        test::ChildProcess child(args(server));
        // Returns once the held request has arrived, so the kill lands while it is in flight.
        ASSERT_TRUE(server.wait_for_requests(HELD));
        // SIGKILL gives the program no chance to update its outbox before ending.
        child.send_signal(SIGKILL);
        const std::optional<int> status = child.wait_exit();
        // WIFSIGNALED confirms the child was killed rather than exiting by itself.
        ASSERT_TRUE(status && WIFSIGNALED(*status));
        ScriptedHttpServer again([](const auto&) { return created(); });
        // The rerun uses the same archive, so it sends only what the first run did not record as
        // sent.
        EXPECT_EQ(run(again).status, 0);
        std::map<std::string, int> counts = timestamp_counts(server);
        // Merges the timestamps both servers received.
        for (const auto& [stamp, count] : timestamp_counts(again)) counts[stamp] += count;
        EXPECT_EQ(counts.size(), REFERENCE_BEACONS);
        int repeated = 0;
        // Sums the extra copies of each beacon. Only the held request, received but never
        // answered, may be resent; for example, one duplicate gives repeated == 1.
        for (const auto& [stamp, count] : counts) repeated += count - 1;
        EXPECT_LE(repeated, 1);
    }
}

TEST_F(ForwardCli, TheDryRunPrintsEachRequestAndSendsNothing) {
    ScriptedHttpServer server([](const auto&) { return created(); });
    // The dry run gets neither --archive nor --forward.
    const test::ProcessResult r =
        test::run_process(TALVORI_EXE, {"--kss", TALVORI_REFERENCE_KSS, "--forward-dry-run",
                                        "--sids-url", server.url(), "--norad-id", "99123"});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    std::size_t requests = 0;
    // Counts "POST" lines: the first search also requires the server's URL after it, the later
    // ones only "\nPOST ".
    for (auto at = r.out.find("\nPOST " + server.url() + "\n"); at != std::string::npos;
         at = r.out.find("\nPOST ", at + 1)) {
        ++requests;
    }
    EXPECT_EQ(requests, REFERENCE_BEACONS);
    // The form fields are printed below each request, indented by two spaces.
    EXPECT_NE(r.out.find("\n  noradID=99123\n"), std::string::npos);
    EXPECT_EQ(server.request_count(), 0u);
}

// Listening: a beacon heard from the modem is stored, queued and sent while the program runs.
TEST_F(ForwardCli, ListeningSendsEachLiveBeacon) {
    ScriptedHttpServer server([](const auto&) { return created(); });
    // The fake modem sends one KISS frame and keeps the connection open until the listener closes
    // it.
    test::FakePeer modem([](TcpSocket& conn) {
        conn.send_all(test::hex(REAL_LEOP_FRAME));
        test::wait_for_close(conn);
    });
    test::ChildProcess child({TALVORI_EXE, "--listen-kiss", "--port", std::to_string(modem.port()),
                              "--archive", archive, "--forward", "--sids-url", server.url(),
                              "--norad-id", "99123"});
    // Checks that the file exists before opening it with Outbox, since the child may not have
    // created the archive yet.
    const auto sent = [&] {
        return std::filesystem::exists(archive) && Outbox(archive, "sids").counts().sent == 1;
    };
    EXPECT_TRUE(test::poll_until(sent, std::chrono::seconds(10))) << child.out() << child.err();
    // The listener runs until interrupted; SIGINT ends it after the beacon is sent.
    child.send_signal(SIGINT);
    EXPECT_TRUE(child.wait_exit().has_value());
    // The single live frame made exactly one request.
    EXPECT_EQ(server.request_count(), 1u);
}

}  // namespace
}  // namespace talvori
