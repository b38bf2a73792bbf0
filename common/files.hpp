#pragma once
// Whole-file reads for recordings and settings; appends for the automatic log file; saves that
// replace a file whole or not at all.
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "bytes.hpp"

namespace talvori {

struct FileRead {
    bool ok = false;
    Bytes bytes;
    std::string error;  // the platform's description when !ok
};

// What a read may refuse and how it is followed.
struct ReadOptions {
    // Refuse FIFOs, devices and sockets ("not a regular file"; a directory stays "Is a
    // directory"), without ever waiting on them: a FIFO without a writer never blocks the open.
    bool regular_only = false;
    // Called after every chunk with the bytes read so far and the file's size (0 for a file
    // that is not regular); returning false ends the read, which then fails.
    std::function<bool(std::uint64_t done, std::uint64_t size)> keep_going;
    // map_file: the most of a stream (a pipe, a device) that is spooled to a temporary file.
    std::uint64_t spool_limit = SPOOL_LIMIT;
    static constexpr std::uint64_t SPOOL_LIMIT = std::uint64_t{4} << 30;
};

FileRead read_file_bytes(const std::string& path, const ReadOptions& options = {});

// A file's content for reading passes that walk it from start to end: a regular file is mapped,
// never copied, and the pages a pass has left behind can leave memory; anything else (a pipe, a
// device) is spooled to an unnamed temporary file, which is mapped the same way. A recording of
// any size thus takes no more memory than its open pages.
class FileContent {
  public:
    FileContent() = default;
    explicit FileContent(Bytes bytes);
    FileContent(const std::uint8_t* mapped, std::size_t size);
    FileContent(FileContent&& other) noexcept;
    FileContent& operator=(FileContent&& other) noexcept;
    ~FileContent();

    ByteView bytes() const { return view_; }
    // A pass has reached offset: the whole pages before it leave memory (they stay readable: a
    // mapped page is read again from the file when touched) and the next AHEAD bytes are mapped
    // in one call rather than a fault at a time.
    void pass_at(std::size_t offset) const;
    static constexpr std::size_t AHEAD = std::size_t{1} << 20;

  private:
    void unmap();
    Bytes owned_;
    const std::uint8_t* mapped_ = nullptr;
    ByteView view_;
};

struct FileMap {
    bool ok = false;
    FileContent content;
    std::string error;  // the platform's description when !ok, as read_file_bytes gives it
};

// The content of the file at path, mapped; a file that is not regular is spooled first, up to
// options.spool_limit bytes (past it the read fails, "longer than <n> bytes: save it to a file
// first"). keep_going is called only while a file that is not regular is spooled.
FileMap map_file(const std::string& path, const ReadOptions& options = {});

// Appends text to the file at path, creating it when missing; opened and closed in this call.
// Empty on success, else the platform's description of the failure.
std::string append_file_text(const std::string& path, std::string_view text);

// Writes text to a temporary file beside path with the given mode, syncs it and renames it over
// path, so that a reader never sees a partial file and a failed save (full disk, read-only
// directory) leaves the old file untouched. Throws std::system_error naming the failing call.
void write_file_atomically(const std::filesystem::path& path, std::string_view text, mode_t mode);

// A file written in the place of path whole or not at all: a temporary file beside path, with
// the given mode, that commit() syncs and renames over path. Not committed, it is removed and
// path stays as it was. Throws std::system_error naming the failing call.
class FileReplacement {
  public:
    FileReplacement(const std::filesystem::path& path, mode_t mode);
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    int fd() const { return fd_; }
    void commit();

  private:
    std::filesystem::path path_;
    std::string tmp_;
    int fd_ = -1;
    bool committed_ = false;
};

// The last component of a path, without its directories.
std::string base_name(const std::string& path);

}  // namespace talvori
