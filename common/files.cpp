#include "files.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <system_error>
#include <utility>

#include "write_all.hpp"

namespace talvori {
namespace {

std::system_error last_error(const char* what) {
    return std::system_error(errno, std::generic_category(), what);
}

// Writes all of text to fd; 0 or the errno of the failed write.
int write_text(int fd, std::string_view text) {
    return write_all(text.data(), text.size(),
                     [fd](const void* p, std::size_t n) { return ::write(fd, p, n); });
}

// Why a file of this kind is refused by a read of regular files only; empty when it is not.
std::string refusal(const struct stat& st) {
    if (S_ISDIR(st.st_mode)) return std::strerror(EISDIR);
    return S_ISREG(st.st_mode) ? std::string() : "not a regular file";
}

}  // namespace

namespace {

// Opens path for reading as the options ask; -1 with error set when refused or failed. st is the
// open file's status.
int open_for_reading(const std::string& path, const ReadOptions& options, struct stat& st,
                     std::string& error) {
    if (options.regular_only) {
        if (::stat(path.c_str(), &st) != 0) {
            error = std::strerror(errno);
            return -1;
        }
        if (error = refusal(st); !error.empty()) return -1;
    }
    // Without O_NONBLOCK, opening a FIFO waits for a writer; it changes nothing for a regular
    // file, which is all that a read of regular files goes on to read.
    const int fd =
        ::open(path.c_str(), O_RDONLY | O_CLOEXEC | (options.regular_only ? O_NONBLOCK : 0));
    if (fd < 0) {
        error = std::strerror(errno);
        return -1;
    }
    const bool looked = ::fstat(fd, &st) == 0;
    // The path may name something else since the first look.
    if (options.regular_only && !(looked && S_ISREG(st.st_mode))) {
        error = looked ? refusal(st) : std::strerror(errno);
        ::close(fd);
        return -1;
    }
    return fd;
}

// Reads the open file to its end and closes it.
FileRead read_open_file(int fd, const struct stat& st, const ReadOptions& options) {
    FileRead r;
    const std::uint64_t size = S_ISREG(st.st_mode) ? static_cast<std::uint64_t>(st.st_size) : 0;
    r.bytes.reserve(size);
    std::uint8_t buf[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            r.error = std::strerror(errno);
            ::close(fd);
            r.bytes.clear();
            return r;
        }
        r.bytes.insert(r.bytes.end(), buf, buf + n);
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

}  // namespace

FileRead read_file_bytes(const std::string& path, const ReadOptions& options) {
    struct stat st {};
    FileRead r;
    const int fd = open_for_reading(path, options, st, r.error);
    return fd < 0 ? r : read_open_file(fd, st, options);
}

FileContent::FileContent(Bytes bytes) : owned_(std::move(bytes)), view_(owned_) {}

FileContent::FileContent(const std::uint8_t* mapped, std::size_t size)
    : mapped_(mapped), view_(mapped, size) {}

FileContent::FileContent(FileContent&& other) noexcept {
    *this = std::move(other);
}

FileContent& FileContent::operator=(FileContent&& other) noexcept {
    if (this == &other) return *this;
    unmap();
    owned_ = std::move(other.owned_);
    mapped_ = std::exchange(other.mapped_, nullptr);
    view_ = mapped_ ? other.view_ : ByteView(owned_);
    other.view_ = {};
    return *this;
}

FileContent::~FileContent() {
    unmap();
}

void FileContent::unmap() {
    if (mapped_) ::munmap(const_cast<std::uint8_t*>(std::exchange(mapped_, nullptr)), view_.size());
}

void FileContent::pass_at(std::size_t offset) const {
    if (!mapped_) return;
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    const std::size_t done = std::min(offset, view_.size()) / page * page;
    auto* base = const_cast<std::uint8_t*>(mapped_);
    // Only hints: a failure (an older kernel) leaves the pages to the faults.
    if (done > 0) ::madvise(base, done, MADV_DONTNEED);
    if (done < view_.size())
        ::madvise(base + done, std::min(AHEAD, view_.size() - done), MADV_POPULATE_READ);
}

namespace {

// Maps the first size bytes of the open file fd; nothing when it cannot.
std::optional<FileContent> map_open_file(int fd, std::size_t size) {
    void* p = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (p == MAP_FAILED) return std::nullopt;
    return FileContent(static_cast<const std::uint8_t*>(p), size);
}

// Copies the stream in to an unnamed temporary file and maps it; in is closed.
FileMap spool_stream(int in, const ReadOptions& options) {
    FileMap m;
    const int spool = ::open(std::filesystem::temp_directory_path().c_str(),
                             O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (spool < 0) {
        m.error = std::strerror(errno);
        ::close(in);
        return m;
    }
    std::uint64_t done = 0;
    std::uint8_t buf[1 << 16];
    for (;;) {
        const ssize_t n = ::read(in, buf, sizeof buf);
        if (n == 0) break;
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            m.error = std::strerror(errno);
        } else if (done + static_cast<std::uint64_t>(n) > options.spool_limit) {
            m.error = "longer than " + std::to_string(options.spool_limit) +
                      " bytes: save it to a file first";
        } else if (const int err = write_text(
                       spool, {reinterpret_cast<const char*>(buf), static_cast<std::size_t>(n)});
                   err != 0) {
            m.error = std::strerror(err);
        } else if (done += static_cast<std::uint64_t>(n);
                   options.keep_going && !options.keep_going(done, 0)) {
            m.error = std::strerror(ECANCELED);
        }
        if (!m.error.empty()) break;
    }
    ::close(in);
    if (m.error.empty()) {
        m.ok = true;
        if (done > 0) {
            if (auto content = map_open_file(spool, static_cast<std::size_t>(done))) {
                m.content = std::move(*content);
            } else {
                m.ok = false;
                m.error = std::strerror(errno);
            }
        }
    }
    ::close(spool);
    return m;
}

}  // namespace

FileMap map_file(const std::string& path, const ReadOptions& options) {
    struct stat st {};
    FileMap m;
    const int fd = open_for_reading(path, options, st, m.error);
    if (fd < 0) return m;
    const auto size = static_cast<std::size_t>(st.st_size);
    // A regular file that reports no size (in /proc, say) may still have content: it is spooled.
    if (S_ISREG(st.st_mode) && size > 0) {
        if (auto content = map_open_file(fd, size)) {
            ::close(fd);
            m.ok = true;
            m.content = std::move(*content);
            return m;
        }
    }
    return spool_stream(fd, options);
}

std::string append_file_text(const std::string& path, std::string_view text) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return std::strerror(errno);
    std::string error;
    if (const int err = write_text(fd, text); err != 0) error = std::strerror(err);
    if (::close(fd) != 0 && error.empty()) error = std::strerror(errno);
    return error;
}

void write_file_atomically(const std::filesystem::path& path, std::string_view text, mode_t mode) {
    FileReplacement file(path, mode);
    if (const int err = write_text(file.fd(), text); err != 0) {
        throw std::system_error(err, std::generic_category(), "write");
    }
    file.commit();
}

FileReplacement::FileReplacement(const std::filesystem::path& path, mode_t mode) : path_(path) {
    const std::filesystem::path dir = path.has_parent_path() ? path.parent_path() : ".";
    tmp_ = (dir / (path.filename().string() + ".XXXXXX")).string();
    fd_ = ::mkstemp(tmp_.data());
    if (fd_ < 0) throw last_error("mkstemp");
    if (::fchmod(fd_, mode) != 0) {
        const std::system_error error = last_error("fchmod");
        ::close(fd_);
        ::unlink(tmp_.c_str());
        throw error;
    }
}

FileReplacement::~FileReplacement() {
    if (fd_ >= 0) ::close(fd_);
    if (!committed_) ::unlink(tmp_.c_str());
}

void FileReplacement::commit() {
    if (::fsync(fd_) != 0) throw last_error("fsync");
    if (::close(std::exchange(fd_, -1)) != 0) throw last_error("close");
    if (::rename(tmp_.c_str(), path_.c_str()) != 0) throw last_error("rename");
    committed_ = true;
}

std::string base_name(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace talvori
