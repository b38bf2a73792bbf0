// --list-audio-devices against a private audio server, and without one.
#include <gtest/gtest.h>

#include <algorithm>

#include "child_process.hpp"
#include "pulse_server.hpp"

namespace talvori {
namespace {

TEST(AudioDevicesCli, ListsTheServersCaptureDevicesOrSaysThereIsNoServer) {
    if (test::PulseServer::program().empty()) {
        GTEST_SKIP() << "the pulseaudio program is not installed (Debian: pulseaudio)";
    }
    test::PulseServer server("tl1", 48000);
    // With the server up, the list starts with the sink's monitor and gives its rate and a monitor
    // tag.
    const test::ProcessResult listed = test::run_process(TALVORI_EXE, {"--list-audio-devices"});
    ASSERT_EQ(listed.status, 0) << listed.err;
    EXPECT_EQ(listed.err, "");
    ASSERT_EQ(listed.out.rfind("tl1.monitor ", 0), 0u) << listed.out;
    EXPECT_NE(listed.out.find(" 48000 Hz  (monitor)\n"), std::string::npos) << listed.out;

    // With the server stopped, the same command fails with status 1, prints nothing on stdout and
    // prints exactly one line on stderr.
    server.stop();
    const test::ProcessResult none = test::run_process(TALVORI_EXE, {"--list-audio-devices"});
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(none.out, "");
    EXPECT_EQ(none.err.rfind("[-] Cannot list the audio devices: no audio server reachable (", 0),
              0u)
        << none.err;
    EXPECT_EQ(std::count(none.err.begin(), none.err.end(), '\n'), 1) << none.err;
}

}  // namespace
}  // namespace talvori
