/*
 * Sends standard output straight to its file descriptor, for std::cout through a streambuf
 * installed once and for BatchedStdout's gathered pieces. Every write goes through write_out,
 * which keeps only the first failing errno.
 */
#include "batched_stdout.hpp"

#include <unistd.h>

#include <iostream>
#include <streambuf>

#include "write_all.hpp"

namespace talvori {
namespace {

int first_write_error = 0;

void write_out(const char* text, std::size_t size) {
    const int error = write_all(
        text, size, [](const void* p, std::size_t n) { return ::write(STDOUT_FILENO, p, n); });
    // Only the first nonzero error is kept, so a later one never hides it.
    if (first_write_error == 0) first_write_error = error;
}

// std::cout's text as it comes, written to the descriptor.
class DescriptorBuf final : public std::streambuf {
  protected:
    std::streamsize xsputn(const char* text, std::streamsize size) override {
        write_out(text, static_cast<std::size_t>(size));
        // The whole size is reported as written even on failure, so std::cout never enters a
        // failed state; the error lives in first_write_error.
        return size;
    }
    int_type overflow(int_type c) override {
        // An end-of-file value is only a flush request, with no byte to write.
        if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
        const char byte = traits_type::to_char_type(c);
        write_out(&byte, 1);
        return c;
    }
};

}  // namespace

void write_cout_to_the_descriptor() {
    // Never destroyed: std::cout is flushed at exit, after the function's statics are gone.
    static auto* const buf = new DescriptorBuf;
    std::cout.rdbuf(buf);
}

int stdout_write_error() {
    return first_write_error;
}

BatchedStdout::BatchedStdout() : batch_(::isatty(STDOUT_FILENO) == 0) {
    if (batch_) pending_.reserve(PIECE_SIZE);
}

BatchedStdout::~BatchedStdout() {
    flush();
}

void BatchedStdout::write(std::string_view text) {
    // A text longer than PIECE_SIZE is still appended whole after the flush, so pending_ can
    // exceed it.
    if (pending_.size() + text.size() > PIECE_SIZE) flush();
    pending_ += text;
    if (!batch_) flush();
}

void BatchedStdout::flush() {
    if (pending_.empty()) return;
    // std::cout goes first so that lines print() wrote earlier come out before this piece.
    std::cout.flush();
    write_out(pending_.data(), pending_.size());
    pending_.clear();
}

}  // namespace talvori
