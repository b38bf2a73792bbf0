/*
 * POSIX file helpers: a whole-file read that can refuse non-regular files and be cancelled midway,
 * an append that opens and closes the file in each call, and a save that goes through a temporary
 * file and a rename. The read and the append report failure as strerror text. The save throws a
 * std::system_error naming the failing call, built by last_error and raised from write_all too.
 */
#include "files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <utility>

namespace talvori {
namespace {

std::system_error last_error(const char* what) {
    return std::system_error(errno, std::generic_category(), what);
}

// Writes all of text to fd, retrying short writes.
void write_all(int fd, std::string_view text) {
    while (!text.empty()) {
        // An interrupted write is retried, and a short write only advances text by what was
        // written before looping.
        const ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            throw last_error("write");
        }
        text.remove_prefix(static_cast<std::size_t>(n));
    }
}

// Why a file of this kind is refused by a read of regular files only; empty when it is not.
std::string refusal(const struct stat& st) {
    if (S_ISDIR(st.st_mode)) return std::strerror(EISDIR);
    return S_ISREG(st.st_mode) ? std::string() : "not a regular file";
}

}  // namespace

FileRead read_file_bytes(const std::string& path, const ReadOptions& options) {
    FileRead r;
    struct stat st {};
    // With regular_only, a stat before opening refuses a directory with EISDIR's text and any
    // other non-regular file with a fixed message.
    if (options.regular_only) {
        if (::stat(path.c_str(), &st) != 0) {
            r.error = std::strerror(errno);
            return r;
        }
        if (r.error = refusal(st); !r.error.empty()) return r;
    }
    // Without O_NONBLOCK, opening a FIFO waits for a writer; it changes nothing for a regular
    // file, which is all that a read of regular files goes on to read.
    const int fd =
        ::open(path.c_str(), O_RDONLY | O_CLOEXEC | (options.regular_only ? O_NONBLOCK : 0));
    if (fd < 0) {
        r.error = std::strerror(errno);
        return r;
    }
    const bool looked = ::fstat(fd, &st) == 0;
    const bool regular = looked && S_ISREG(st.st_mode);
    // The path may name something else since the first look.
    if (options.regular_only && !regular) {
        r.error = looked ? refusal(st) : std::strerror(errno);
        ::close(fd);
        return r;
    }
    // Only a regular file's size is known: it sizes the reservation and is passed to keep_going as
    // the total, and it is 0 for a pipe or device.
    const std::uint64_t size = regular ? static_cast<std::uint64_t>(st.st_size) : 0;
    r.bytes.reserve(size);
    std::uint8_t buf[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n == 0) break;
        // A read error drops the bytes read so far, so a failed read never hands back a partial
        // file.
        if (n < 0) {
            if (errno == EINTR) continue;
            r.error = std::strerror(errno);
            ::close(fd);
            r.bytes.clear();
            return r;
        }
        r.bytes.insert(r.bytes.end(), buf, buf + n);
        // keep_going sees the bytes read so far and the expected size after each chunk; returning
        // false ends the read with ECANCELED's text and no bytes.
        if (options.keep_going && !options.keep_going(r.bytes.size(), size)) {
            r.error = std::strerror(ECANCELED);
            ::close(fd);
            r.bytes = {};
            return r;
        }
    }
    ::close(fd);
    r.ok = true;
    return r;
}

std::string append_file_text(const std::string& path, std::string_view text) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return std::strerror(errno);
    std::string error;
    for (std::size_t done = 0; done < text.size();) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            error = std::strerror(errno);
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    // A failing close is reported only when every write succeeded, so the first error is the one
    // returned.
    if (::close(fd) != 0 && error.empty()) error = std::strerror(errno);
    return error;
}

void write_file_atomically(const std::filesystem::path& path, std::string_view text, mode_t mode) {
    // The temporary file sits in the target's directory, so the rename stays on one file system
    // and replaces path in a single step.
    const std::filesystem::path dir = path.has_parent_path() ? path.parent_path() : ".";
    // mkstemp replaces the trailing XXXXXX with a unique suffix, so saving config.json writes
    // config.json.XXXXXX with those six letters filled in.
    std::string tmp = (dir / (path.filename().string() + ".XXXXXX")).string();
    int fd = ::mkstemp(tmp.data());
    if (fd < 0) throw last_error("mkstemp");
    try {
        if (::fchmod(fd, mode) != 0) throw last_error("fchmod");
        write_all(fd, text);
        // The data is synced before the rename, so the name never points at contents still
        // unwritten.
        if (::fsync(fd) != 0) throw last_error("fsync");
        // fd becomes -1 before close, so a failing close is not followed by a second close in the
        // handler.
        const int closing = std::exchange(fd, -1);
        if (::close(closing) != 0) throw last_error("close");
        if (::rename(tmp.c_str(), path.c_str()) != 0) throw last_error("rename");
    } catch (...) {
        if (fd >= 0) ::close(fd);
        ::unlink(tmp.c_str());
        throw;
    }
}

// Splits on '/' only: "a/b/c.bin" gives "c.bin", and a path ending in '/' gives an empty string.
std::string base_name(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace talvori
