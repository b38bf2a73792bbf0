// The listening modes of the command line, run as a child process against scripted servers.
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <csignal>

#include "child_process.hpp"
#include "decoder/sample_frames.hpp"
#include "fake_peer.hpp"
#include "link/agwpe_packet.hpp"
#include "link_test_helpers.hpp"

namespace talvori::test {
namespace {

// Runs the real executable against a server that sends one frame and then stays open. The report
// must appear before the program ends, and SIGINT must end it with status 130, no error text and a
// finished last line.
TEST(ListenCommandLine, PrintsEachReportAtOnceAndEndsQuietlyOnInterrupt) {
    const Bytes leop = hex(REAL_LEOP_FRAME);
    // AGWPE framing: a 'K' header for port 0 with empty callsigns, then a zero byte and the frame.
    // The announced length is leop.size() + 1 because it counts that zero byte.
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
        {{"--listen-kiss", "--listen-agwpe"},
         agwpe_raw,
         "[*] Connecting to SoundModem AGWPE at 127.0.0.1:{} ...",
         "   Origin: AGWPE-RAW:P0  |  Raw Size: 216B  |  Unwrapped: 213B\n"},
    };
    for (const Case& c : cases) {
        // The last option names each case in failure output: "--listen-kiss" or "--listen-agwpe".
        SCOPED_TRACE(c.options.back());
        FakePeer server([&](TcpSocket& conn) {
            conn.send_all(c.stream);
            // The connection stays open until the client closes it, so the report cannot depend on
            // the stream ending.
            wait_for_close(conn);
        });
        std::vector<std::string> argv = {TALVORI_EXE};
        argv.insert(argv.end(), c.options.begin(), c.options.end());
        argv.insert(argv.end(), {"--port", std::to_string(server.port())});
        ChildProcess cli(argv);

        // Standard output is a pipe here: the report must arrive while the program runs.
        ASSERT_TRUE(cli.wait_for_output(c.origin_line)) << cli.out() << cli.err();
        // first_line is not a compile-time format string, so fmt::runtime is needed to fill its {}
        // with the port.
        EXPECT_TRUE(cli.out().starts_with(fmt::format(fmt::runtime(c.first_line), server.port())));
        cli.send_signal(SIGINT);
        const std::optional<int> status = cli.wait_exit();
        ASSERT_TRUE(status.has_value());
        ASSERT_TRUE(WIFEXITED(*status));
        // 130 is the shell convention for SIGINT: 128 plus signal number 2.
        EXPECT_EQ(WEXITSTATUS(*status), 130);
        EXPECT_EQ(cli.err(), "");
        EXPECT_TRUE(cli.out().ends_with("\n"));
    }
}

}  // namespace
}  // namespace talvori::test
