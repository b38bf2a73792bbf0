#pragma once
// A throw-away directory with a small tmpfs of its own mounted on it, where a save can be refused
// the way a real disk refuses it: remounted read-only, or filled up. Root writes through
// permission bits, so a mount is the one way to refuse a save to the tests, which run as root
// in CI. Mounting needs that right; where it is missing, mount_error() says why.
#include <filesystem>
#include <string>
#include <vector>

namespace talvori::test {

enum class Refusal { read_only, full };

// The platform's description of the failure that a refusal causes.
std::string refusal_error(Refusal how);

class SmallTmpfs {
  public:
    // size: the mount's size option ("64k", "2m").
    explicit SmallTmpfs(const std::string& size = "64k");
    ~SmallTmpfs();
    SmallTmpfs(const SmallTmpfs&) = delete;
    SmallTmpfs& operator=(const SmallTmpfs&) = delete;

    // Empty when the tmpfs is mounted, else why it is not.
    const std::string& mount_error() const { return mount_error_; }
    const std::filesystem::path& dir() const { return dir_; }

    // From now on every new file fails: the mount turns read-only, or a file named "filler"
    // takes all the room left. False when that could not be done.
    bool refuse(Refusal how);

    // The whole content of a file in the directory; empty when it cannot be read.
    std::string read(const std::string& name) const;
    void write(const std::string& name, const std::string& text) const;
    // The names of the directory's entries, sorted.
    std::vector<std::string> names() const;

  private:
    std::filesystem::path dir_;
    std::string size_option_;
    std::string mount_error_;
};

}  // namespace talvori::test
