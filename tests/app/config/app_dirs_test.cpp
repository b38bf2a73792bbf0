// Where the program writes: its own directory when it may, the user's XDG base directories when
// it is installed where it cannot (a read-only tmpfs stands for PREFIX/bin; mounting it needs
// root, as in CI; elsewhere the read-only case is skipped).
#include "app_dirs.hpp"

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

namespace talvori {
namespace {
namespace fs = std::filesystem;

fs::path make_temp_dir() {
    std::string pattern = (fs::temp_directory_path() / "talvori-dirs-XXXXXX").string();
    EXPECT_NE(::mkdtemp(pattern.data()), nullptr);
    return pattern;
}

fs::perms perms_of(const fs::path& p) {
    return fs::status(p).permissions() & fs::perms::all;
}

class AppDirs : public ::testing::Test {
  protected:
    void TearDown() override {
        if (mounted) ::umount2(read_only_app.c_str(), MNT_DETACH);
        fs::remove_all(home);
        fs::remove_all(read_only_app);
        ::unsetenv("XDG_CONFIG_HOME");
        ::unsetenv("XDG_DATA_HOME");
        if (saved_home) ::setenv("HOME", saved_home->c_str(), 1);
    }

    // An application directory that nobody may write, root included.
    void mount_read_only_app() {
        read_only_app = make_temp_dir();
        if (::mount("tmpfs", read_only_app.c_str(), "tmpfs", MS_RDONLY, "size=16k") != 0)
            GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
        mounted = true;
    }
    void set_home() {
        if (const char* h = std::getenv("HOME")) saved_home = h;
        ::setenv("HOME", home.c_str(), 1);
    }

    fs::path home = make_temp_dir();
    fs::path read_only_app;
    bool mounted = false;
    std::optional<std::string> saved_home;
};

TEST_F(AppDirs, AWritableApplicationDirectoryHoldsEverything) {
    EXPECT_EQ(get_config_dir(home), home);
    EXPECT_EQ(get_data_dir(home), home);
}

TEST_F(AppDirs, AnInstalledProgramWritesToTheXdgDirectoriesOwnerOnly) {
    mount_read_only_app();
    set_home();
    struct Case {
        const char* config_env;  // XDG_CONFIG_HOME, or nullptr for unset
        const char* data_env;
        fs::path config, data;
    };
    const Case cases[] = {
        {nullptr, nullptr, home / ".config/talvori1_decoder",
         home / ".local/share/talvori1_decoder"},
        // Base directories must be absolute; a relative one is ignored.
        {"relative", "relative", home / ".config/talvori1_decoder",
         home / ".local/share/talvori1_decoder"},
        {"", "", home / ".config/talvori1_decoder", home / ".local/share/talvori1_decoder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.config_env ? c.config_env : "unset");
        fs::remove_all(home / ".config");
        fs::remove_all(home / ".local");
        c.config_env ? ::setenv("XDG_CONFIG_HOME", c.config_env, 1) : ::unsetenv("XDG_CONFIG_HOME");
        c.data_env ? ::setenv("XDG_DATA_HOME", c.data_env, 1) : ::unsetenv("XDG_DATA_HOME");
        EXPECT_EQ(get_config_dir(read_only_app), c.config);
        EXPECT_EQ(get_data_dir(read_only_app), c.data);
        for (const fs::path& made : {c.config, c.config.parent_path(), c.data, c.data.parent_path(),
                                     c.data.parent_path().parent_path()}) {
            EXPECT_TRUE(fs::is_directory(made)) << made;
            EXPECT_EQ(perms_of(made), fs::perms::owner_all) << made;
        }
    }

    ::setenv("XDG_CONFIG_HOME", (home / "cfg").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
    EXPECT_EQ(get_config_dir(read_only_app), home / "cfg/talvori1_decoder");
    EXPECT_EQ(get_data_dir(read_only_app), home / "data/talvori1_decoder");
    EXPECT_EQ(perms_of(home / "data/talvori1_decoder"), fs::perms::owner_all);
}

}  // namespace
}  // namespace talvori
