#pragma once
// Long text for standard output (a recording's reports), gathered and written in large pieces
// straight to the file descriptor: a stdio call a piece costs more than copying the piece. The
// lines that print() writes go through std::cout in between: flush() first.
#include <string>
#include <string_view>

namespace talvori {

class BatchedStdout {
  public:
    // A terminal gets every piece as it comes; a file or a pipe gets PIECE_SIZE at a time.
    BatchedStdout();
    ~BatchedStdout();
    BatchedStdout(const BatchedStdout&) = delete;
    BatchedStdout& operator=(const BatchedStdout&) = delete;

    void write(std::string_view text);
    // Writes what is gathered. A failing write (a full disk) loses the text, as std::cout would,
    // and is remembered for stdout_write_error().
    void flush();

    static constexpr std::size_t PIECE_SIZE = std::size_t{1} << 20;

  private:
    bool batch_;
    std::string pending_;
};

// From now on std::cout writes straight to the file descriptor (each flush is already a write of
// its own), so that a failed write keeps its reason for stdout_write_error().
void write_cout_to_the_descriptor();

// The errno of the first write to standard output that failed, through a BatchedStdout or
// std::cout once written to the descriptor; 0 when none failed.
int stdout_write_error();

}  // namespace talvori
