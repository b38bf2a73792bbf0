/*
 * Test helpers that look at the test process's own threads through /proc/self/task. They check
 * whether a thread of a given name exists, wait until it is gone, and wait until a thread, given
 * by its id, is asleep. Both waits poll with poll_until up to a deadline.
 */
#include <fmt/format.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "link_test_helpers.hpp"
#include "poll_until.hpp"

namespace talvori::test {
namespace {

// The state letter of /proc/self/task/ID/stat: the field after the parenthesised name.
char thread_state(pid_t thread) {
    std::ifstream stat(fmt::format("/proc/self/task/{}/stat", thread));
    std::string text;
    std::getline(stat, text);
    // The last ')' is used because the thread name in parentheses may itself hold ')' or spaces.
    // For "1234 (worker) S 1", ')' is at 12 and the state 'S' is at 14. A missing or short file,
    // such as a thread that has ended, gives '?'.
    const auto name_end = text.rfind(')');
    return name_end != std::string::npos && name_end + 2 < text.size() ? text[name_end + 2] : '?';
}

}  // namespace

bool thread_named(std::string_view name) {
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string text;
        // comm holds the name on one line, so the whole line must equal name.
        if (std::getline(comm, text) && text == name) return true;
    }
    return false;
}

bool thread_gone(std::string_view name, std::chrono::milliseconds deadline) {
    return poll_until([&] { return !thread_named(name); }, deadline);
}

bool thread_sleeps(std::atomic<pid_t>& thread, std::chrono::milliseconds deadline) {
    // The id is published by another thread, and 0 means not yet. 'S' is the sleeping state.
    return poll_until([&] { return thread != 0 && thread_state(thread) == 'S'; }, deadline);
}

}  // namespace talvori::test
