// Saving the settings file on a file system that refuses it: a read-only directory and a full
// disk. The save prints its message and returns false; the old file stays whole and no temporary
// file is left beside it. Each case runs on a small tmpfs of its own, so it needs the right to
// mount (root in CI); elsewhere it is skipped.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/settings.hpp"

namespace talvori {
namespace {
namespace fs = std::filesystem;

constexpr std::string_view SAVE_ERROR = "[-] Erro ao salvar config.json: ";
constexpr std::string_view OLD_FILE = "{\n  \"host\": \"10.0.0.7\"\n}";

class SettingsOnTmpfs : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "talvori-tmpfs-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        path = dir / "config.json";
        if (::mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=64k") != 0) {
            GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
        }
        mounted = true;
        std::ofstream(path, std::ios::binary) << OLD_FILE;
    }
    void TearDown() override {
        if (mounted) ::umount2(dir.c_str(), MNT_DETACH);
        fs::remove_all(dir);
    }

    // Saves and returns what was printed meanwhile.
    std::string failed_save() const {
        AppConfig config = default_app_config();
        config["host"] = "192.168.1.20";
        ::testing::internal::CaptureStdout();
        EXPECT_FALSE(save_app_config(config, path));
        return ::testing::internal::GetCapturedStdout();
    }
    std::string read_old_file() const {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::vector<std::string> names_in_dir() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path dir, path;
    bool mounted = false;
};

TEST_F(SettingsOnTmpfs, ReadOnlyDirectory) {
    // Root writes through permission bits, so the directory is made read-only by its mount.
    ASSERT_EQ(::mount("tmpfs", dir.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, "size=64k"), 0)
        << std::strerror(errno);
    const std::string printed = failed_save();
    EXPECT_TRUE(printed.starts_with(SAVE_ERROR)) << printed;
    EXPECT_NE(printed.find("Read-only file system"), std::string::npos) << printed;
    EXPECT_EQ(read_old_file(), OLD_FILE);
    EXPECT_EQ(names_in_dir(), std::vector<std::string>{"config.json"});
}

TEST_F(SettingsOnTmpfs, FullDisk) {
    {
        std::ofstream filler(dir / "filler", std::ios::binary);
        const std::string block(4096, 'x');
        while (filler.write(block.data(), block.size())) {
        }
    }
    const std::string printed = failed_save();
    EXPECT_TRUE(printed.starts_with(SAVE_ERROR)) << printed;
    EXPECT_NE(printed.find("No space left on device"), std::string::npos) << printed;
    EXPECT_EQ(read_old_file(), OLD_FILE);
    EXPECT_EQ(names_in_dir(), (std::vector<std::string>{"config.json", "filler"}));
}

}  // namespace
}  // namespace talvori
