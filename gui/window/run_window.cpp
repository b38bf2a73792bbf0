#include "run_window.hpp"

#include <QApplication>
#include <cstdlib>
#include <iostream>

#include "talvori_app.hpp"

namespace talvori {
namespace {

constexpr const char* NO_DISPLAY =
    "[-] Interface gráfica indisponível: não foi possível abrir uma tela (DISPLAY ou "
    "WAYLAND_DISPLAY). "
    "Use os modos de terminal (--help).";

void print_no_display() {
    std::cout << NO_DISPLAY << '\n' << std::flush;
}

bool display_named() {
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        if (value && *value) return true;
    }
    return false;
}

// The toolkit ends the process with abort() when no platform plugin can start (a display that
// is named but unreachable). Its start-up chatter is dropped and that end becomes the program's
// own one-line failure.
void start_up_message(QtMsgType type, const QMessageLogContext&, const QString&) {
    if (type != QtFatalMsg) return;
    print_no_display();
    std::_Exit(1);
}

}  // namespace

int run_window(int& argc, char** argv) {
    if (!display_named()) {
        print_no_display();
        return 1;
    }
    const QtMessageHandler previous = qInstallMessageHandler(start_up_message);
    QApplication app(argc, argv);
    qInstallMessageHandler(previous);

    TalvoriApp window;
    window.show();
    return QApplication::exec();
}

}  // namespace talvori
