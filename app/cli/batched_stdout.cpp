#include "batched_stdout.hpp"

#include <unistd.h>

#include <iostream>

#include "write_all.hpp"

namespace talvori {

BatchedStdout::BatchedStdout() : batch_(::isatty(STDOUT_FILENO) == 0) {
    if (batch_) pending_.reserve(PIECE_SIZE);
}

BatchedStdout::~BatchedStdout() {
    flush();
}

void BatchedStdout::write(std::string_view text) {
    if (pending_.size() + text.size() > PIECE_SIZE) flush();
    pending_ += text;
    if (!batch_) flush();
}

void BatchedStdout::flush() {
    if (pending_.empty()) return;
    std::cout.flush();
    write_all(pending_.data(), pending_.size(),
              [](const void* p, std::size_t n) { return ::write(STDOUT_FILENO, p, n); });
    pending_.clear();
}

}  // namespace talvori
