// One recording through the injector page, as a person loads it: wall time from the start of the
// load to its report, and the process's peak resident memory. The recording is the reference
// recording repeated to the size asked for, written to a throw-away directory.
//
//   injector_load [MEGABYTES] [--propagate]   (default: 50)
#include <sys/resource.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>

#include "check_box.hpp"
#include "injector_page.hpp"
#include "silent_dialogs.hpp"
#include "talvori_app.hpp"

namespace {

double peak_mib() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const bool propagate = args.removeAll(QStringLiteral("--propagate")) > 0;
    const qint64 megabytes = args.isEmpty() ? 50 : args.first().toLongLong();

    QTemporaryDir dir;
    QFile reference(TALVORI_SOURCE_DIR "/resources/2026-09-06_qn5rva_portable_talvori-1.kss");
    QFile recording(dir.filePath("long_pass.kss"));
    if (!reference.open(QIODevice::ReadOnly) || !recording.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "[-] cannot read the reference recording\n");
        return 1;
    }
    const QByteArray pass = reference.readAll();
    while (recording.size() < megabytes * 1'000'000) recording.write(pass);
    recording.close();

    talvori::TalvoriApp window(std::make_unique<talvori::tools::SilentDialogs>(),
                               dir.filePath("config.json").toStdString());
    window.show();
    auto* injector = window.findChild<talvori::InjectorPage*>();
    injector->chk_propagate->setChecked(propagate);
    window._show_page(QStringLiteral("tab_inject"));
    QApplication::processEvents();
    const double before = peak_mib();

    const auto start = std::chrono::steady_clock::now();
    injector->_process_kss_bytes(recording.fileName());
    while (injector->loading()) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;

    std::printf("recording: %.1f MB, propagate: %s, frames taken in: %d\n",
                static_cast<double>(recording.size()) / 1e6, propagate ? "yes" : "no",
                window.received_frames_count);
    std::printf("load: %.2f s; peak RSS %.0f MiB (%.0f MiB before the load)\n", took.count(),
                peak_mib(), before);
    return 0;
}
