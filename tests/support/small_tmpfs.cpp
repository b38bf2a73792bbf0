/*
 * Makes a directory with mkdtemp and mounts a tmpfs limited by the size option on it. A failed
 * step is kept as strerror text rather than thrown, and the destructor undoes only the steps that
 * succeeded.
 */
#include "small_tmpfs.hpp"

#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace talvori::test {
namespace {}  // namespace

// EROFS for a read-only mount and ENOSPC for a full one, the errors a refused write reports.
std::string refusal_error(Refusal how) {
    return std::strerror(how == Refusal::read_only ? EROFS : ENOSPC);
}

SmallTmpfs::SmallTmpfs(const std::string& size) : size_option_("size=" + size) {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "talvori-tmpfs-XXXXXX").string();
    // mkdtemp replaces the X's in place; on failure dir_ stays empty, so the destructor does
    // nothing.
    if (::mkdtemp(pattern.data()) == nullptr) {
        mount_error_ = std::strerror(errno);
        return;
    }
    dir_ = pattern;
    if (::mount("tmpfs", dir_.c_str(), "tmpfs", 0, size_option_.c_str()) != 0)
        mount_error_ = std::strerror(errno);
}

SmallTmpfs::~SmallTmpfs() {
    if (dir_.empty()) return;
    // MNT_DETACH unmounts even while files in it are open; remove_all then deletes the directory.
    if (mount_error_.empty()) ::umount2(dir_.c_str(), MNT_DETACH);
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
}

bool SmallTmpfs::refuse(Refusal how) {
    // The remount keeps the same size option and only adds read-only.
    if (how == Refusal::read_only)
        return ::mount("tmpfs", dir_.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY,
                       size_option_.c_str()) == 0;
    std::ofstream filler(dir_ / "filler", std::ios::binary);
    const std::string block(4096, 'x');
    // Writes 4096-byte blocks until the stream fails for want of room, which is the aim, so true
    // follows.
    while (filler.write(block.data(), static_cast<std::streamsize>(block.size()))) {
    }
    return true;
}

std::string SmallTmpfs::read(const std::string& name) const {
    std::ifstream in(dir_ / name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void SmallTmpfs::write(const std::string& name, const std::string& text) const {
    std::ofstream(dir_ / name, std::ios::binary) << text;
}

std::vector<std::string> SmallTmpfs::names() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir_))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace talvori::test
