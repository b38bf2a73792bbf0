// The window module's one export, looked up by the executable when a window is wanted.
#include "run_window.hpp"

extern "C" __attribute__((visibility("default"))) int talvori_run_window(int* argc, char** argv) {
    return talvori::run_window(*argc, argv);
}
