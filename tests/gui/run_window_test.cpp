// The program started without a usable display: one failure line and status 1, never an abort.
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>

namespace {

// Each run must end normally, not by a crash, with exit code 1 and exactly one stdout line
// beginning "[-] ". The wait is up to 30 s.
TEST(RunWindow, WithoutADisplayPrintsOneLineAndExitsWithOne) {
    struct Case {
        const char* name;
        std::vector<std::pair<QString, QString>> env;
    };
    const Case cases[] = {
        {"nothing names a display", {}},
        {"a display that does not answer", {{"DISPLAY", ":4242"}}},
        {"a platform that does not exist", {{"QT_QPA_PLATFORM", "no-such-platform"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // All three variables are removed first, so the test machine's own display cannot reach
        // any case. Only the case's own variables are then set.
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) env.remove(name);
        for (const auto& [name, value] : c.env) env.insert(name, value);
        QProcess program;
        program.setProcessEnvironment(env);
        program.start(TALVORI_EXE, {"--gui"});
        ASSERT_TRUE(program.waitForFinished(30'000));
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 1);
        const QString out = QString::fromUtf8(program.readAllStandardOutput());
        EXPECT_TRUE(out.startsWith("[-] ")) << out.toStdString();
        EXPECT_EQ(out.count('\n'), 1) << out.toStdString();
    }
}

}  // namespace
