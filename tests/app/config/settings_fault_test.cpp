// Saving the settings file on a file system that refuses it: a read-only directory and a full
// disk. The save prints its message and returns false; the old file stays whole and no temporary
// file is left beside it. Each case runs on a small tmpfs of its own, so it needs the right to
// mount (root in CI); elsewhere it is skipped.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "settings.hpp"
#include "small_tmpfs.hpp"

namespace talvori {
namespace {

constexpr std::string_view SAVE_ERROR = "[-] Erro ao salvar config.json: ";
const std::string OLD_FILE = "{\n  \"host\": \"10.0.0.7\"\n}";

class SettingsOnTmpfs : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!disk.mount_error().empty())
            GTEST_SKIP() << "cannot mount a tmpfs here: " << disk.mount_error();
        disk.write("config.json", OLD_FILE);
    }

    // Saves and returns what was printed meanwhile.
    std::string failed_save() const {
        const Settings config{.host = "192.168.1.20"};
        ::testing::internal::CaptureStdout();
        EXPECT_FALSE(save_app_config(config, disk.dir() / "config.json"));
        return ::testing::internal::GetCapturedStdout();
    }

    test::SmallTmpfs disk;
};

TEST_F(SettingsOnTmpfs, ReadOnlyDirectory) {
    ASSERT_TRUE(disk.refuse(test::Refusal::read_only));
    const std::string printed = failed_save();
    EXPECT_TRUE(printed.starts_with(SAVE_ERROR)) << printed;
    EXPECT_NE(printed.find("Read-only file system"), std::string::npos) << printed;
    EXPECT_EQ(disk.read("config.json"), OLD_FILE);
    EXPECT_EQ(disk.names(), std::vector<std::string>{"config.json"});
}

TEST_F(SettingsOnTmpfs, FullDisk) {
    ASSERT_TRUE(disk.refuse(test::Refusal::full));
    const std::string printed = failed_save();
    EXPECT_TRUE(printed.starts_with(SAVE_ERROR)) << printed;
    EXPECT_NE(printed.find("No space left on device"), std::string::npos) << printed;
    EXPECT_EQ(disk.read("config.json"), OLD_FILE);
    EXPECT_EQ(disk.names(), (std::vector<std::string>{"config.json", "filler"}));
}

}  // namespace
}  // namespace talvori
