// The executable's entry. The terminal modes never load the window: its code and the toolkit
// live in a module that is opened only when a window is wanted.
#include "cli.hpp"
#include "window_loader.hpp"

int main(int argc, char** argv) {
    return talvori::run_cli(argc, argv, talvori::open_window_module);
}
