#pragma once
// Runs a program as a child process and collects what it prints.
#include <string>
#include <vector>

namespace talvori::test {

struct ProcessResult {
    int status = -1;  // exit status, or 128 + signal number
    std::string out;
    std::string err;
};

// Runs path with args (no shell) and waits for it to end.
ProcessResult run_process(const std::string& path, const std::vector<std::string>& args);

}  // namespace talvori::test
