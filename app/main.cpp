/*
 * Enters the command line, passing the window runner only when built with the GUI, else an empty
 * one.
 */
#include "app/cli.hpp"

#ifdef TALVORI_HAVE_GUI
#include "gui/run_window.hpp"
#endif

int main(int argc, char** argv) {
#ifdef TALVORI_HAVE_GUI
    return talvori::run_cli(argc, argv, talvori::run_window);
#else
    return talvori::run_cli(argc, argv, {});
#endif
}
