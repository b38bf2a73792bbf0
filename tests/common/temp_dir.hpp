#pragma once
// A throw-away directory under the system's temporary directory, removed with its content.
#include <filesystem>

namespace talvori::test {

class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

}  // namespace talvori::test
