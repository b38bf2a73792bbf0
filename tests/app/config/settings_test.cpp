/*
 * Checks loading and saving config.json in a fresh temporary directory. Loading never creates the
 * file; a file it cannot use prints one message line and leaves the defaults. Values of an
 * unexpected type are kept as raw JSON text and written back unchanged. Saving writes the known
 * keys in a fixed order, then unknown keys in file order, owner-only, and replaces the file
 * without leaving a temporary one. The remaining tests cover the helpers that read the connection
 * type, switches, text entries and decimal integers.
 */
#include "settings.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <sstream>
#include <string>

#include "settings_golden.hpp"
#include "settings_print.hpp"

namespace talvori {
namespace {
namespace fs = std::filesystem;

// The prefix of a failure message; the reason follows it on the same line.
constexpr std::string_view LOAD_ERROR = "[-] Erro ao carregar config.json: ";
constexpr std::string_view SAVE_ERROR = "[-] Erro ao salvar config.json: ";

class SettingsFile : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "talvori-settings-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in place, so pattern becomes the new directory's name. A
        // failed ASSERT in SetUp ends the test before the body runs.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        path = dir / "config.json";
    }
    void TearDown() override { fs::remove_all(dir); }

    // Binary mode writes the bytes unchanged, as the byte-order-mark and bad UTF-8 cases need.
    void write(std::string_view bytes) const { std::ofstream(path, std::ios::binary) << bytes; }
    std::string read() const {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Loads path and returns what was printed meanwhile.
    std::string load(Settings& into) const {
        ::testing::internal::CaptureStdout();
        // The result replaces the whole of into, so fields set by the caller beforehand do not
        // survive.
        into = load_app_config(path);
        return ::testing::internal::GetCapturedStdout();
    }
    // After a save, a count of one means no temporary file was left beside config.json.
    std::size_t files_in_dir() const {
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir), {}));
    }

    fs::path dir, path;
};

TEST_F(SettingsFile, DefaultsInTableOrderWithLogFileBesideTheExecutable) {
    ASSERT_TRUE(save_app_config(Settings{}, path));
    // The log path depends on where the program runs, so the expected text is assembled from
    // get_app_dir().
    EXPECT_EQ(read(), R"({
  "host": "127.0.0.1",
  "port": 8100,
  "language": "en",
  "auto_reconnect": true,
  "auto_save": true,
  "log_file_path": ")" + (get_app_dir() / "talvori1_telemetry.log").string() +
                          R"(",
  "agwpe_password": "WQX",
)" + test::DEFAULT_ARCHIVE_AND_FORWARD_LINES +
                          "\n}");
    EXPECT_EQ(get_config_path(), get_app_dir() / "config.json");
    EXPECT_TRUE(fs::exists(get_app_dir() / "config_tests"));
}

TEST_F(SettingsFile, LoadTable) {
    struct Case {
        const char* name;
        std::optional<std::string> file;  // nullopt: no file at all
        Settings expected;
        bool message;  // the load message is printed
    };
    // A value of the wrong type for a known key, such as port "9000", is kept as its raw JSON
    // text. A top-level value that is not an object gives the defaults without a message, while
    // bad syntax, an empty file, a byte-order mark or bad UTF-8 print one.
    const Case cases[] = {
        {"missing file", std::nullopt, {}, false},
        {"port only", R"({"port": 9000})", {.port = 9000}, false},
        {"port as text", R"({"port": "9000"})", {.port = JsonText(R"("9000")")}, false},
        {"truth value as text",
         R"({"auto_reconnect": "false"})",
         {.auto_reconnect = JsonText(R"("false")")},
         false},
        {"top level array", R"([{"port": 9000}])", {}, false},
        {"top level text", R"("port")", {}, false},
        {"syntax error", R"({"port": 9000,)", {}, true},
        {"empty file", "", {}, true},
        {"byte-order mark", "\xEF\xBB\xBF{\"port\": 9000}", {}, true},
        {"not UTF-8", "{\"host\": \"\xC3\x28\"}", {}, true},
        {"duplicate key, later wins",
         R"({"port": 1, "host": "a", "port": 2})",
         {.host = "a", .port = 2},
         false},
        {"unknown keys kept after the nine in file order",
         R"({"theme": "dark", "port": 9000, "zoom": [1, {}]})",
         {.port = 9000,
          .other_keys = {{"theme", JsonText(R"("dark")")}, {"zoom", JsonText("[1,{}]")}}},
         false},
        {"password kept", R"({"agwpe_password": "s3cret"})", {.agwpe_password = "s3cret"}, false},
        {"network archive without its password",
         R"({"network_archive_url": "postgresql://gs@db/talvori", "network_sync_enabled": true})",
         {.network_archive_url = "postgresql://gs@db/talvori", .network_sync_enabled = true},
         false},
        {"KISS connection",
         R"({"connection_type": "kiss", "kiss_host": "radio", "kiss_port": 8011})",
         {.connection_type = "kiss", .kiss_host = "radio", .kiss_port = 8011},
         false},
        {"sound card connection",
         R"({"connection_type": "audio", "audio_device": "tl1.monitor", "audio_rate": 44100})",
         {.connection_type = "audio", .audio_device = "tl1.monitor", .audio_rate = 44100},
         false},
        {"network archive password refused, the rest kept",
         R"({"port": 9000, "network_archive_url": "postgresql://gs:pw@db/talvori"})",
         {.port = 9000},
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The file is removed before each case, so the missing-file case finds none and every
        // other case starts from its own text.
        fs::remove(path);
        if (c.file) write(*c.file);
        Settings got;
        const std::string printed = load(got);
        EXPECT_EQ(got, c.expected);
        if (c.message) {
            EXPECT_TRUE(printed.starts_with(LOAD_ERROR)) << printed;
            EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1) << printed;
        } else {
            EXPECT_EQ(printed, "");
        }
        EXPECT_EQ(fs::exists(path), c.file.has_value()) << "the loader never creates the file";
    }
}

TEST_F(SettingsFile, DirectoryAtTheSettingsPathGivesTheMessageAndDefaults) {
    // A directory where the file should be cannot be read, so the load prints the message and
    // resets port 1 to the defaults.
    fs::create_directory(path);
    Settings got{.port = 1};
    EXPECT_TRUE(load(got).starts_with(LOAD_ERROR));
    EXPECT_EQ(got, Settings{});
}

TEST_F(SettingsFile, SaveWritesOneMemberPerLineInRecordOrder) {
    // Checks that quotes and backslashes are escaped, non-ASCII text is written as is, and an
    // unknown key's nested object is indented with empty containers kept on one line; reloading
    // must give an equal record.
    const Settings c{
        .host = "São Paulo \"ground\"",
        .log_file_path = R"(C:\logs\talvori1.log)",
        .other_keys = {{"theme", JsonText(R"({"colours":[1,2],"empty":[],"none":{}})")}}};
    ASSERT_TRUE(save_app_config(c, path));
    EXPECT_EQ(read(), R"({
  "host": "São Paulo \"ground\"",
  "port": 8100,
  "language": "en",
  "auto_reconnect": true,
  "auto_save": true,
  "log_file_path": "C:\\logs\\talvori1.log",
  "agwpe_password": "WQX",
)" + test::DEFAULT_ARCHIVE_AND_FORWARD_LINES +
                          R"(,
  "theme": {
    "colours": [
      1,
      2
    ],
    "empty": [],
    "none": {}
  }
})");
    Settings back;
    EXPECT_EQ(load(back), "");
    EXPECT_EQ(back, c);
}

// A known key holding a value of another type goes back to the file as it was, until the key is
// set.
TEST_F(SettingsFile, OddValuesOfKnownKeysAreWrittenBackUntilSet) {
    // Every known key holds a value of another type, yet load and save give back the same bytes.
    const std::string odd = R"({
  "host": 9000,
  "port": "9000",
  "language": null,
  "auto_reconnect": "false",
  "auto_save": [
    0
  ],
  "log_file_path": {
    "dir": "/tmp"
  },
  "agwpe_password": 12.5,
  "archive_enabled": "yes",
  "archive_path": 5,
  "station_name": null,
  "sids_enabled": false,
  "sids_url": "https://db.satnogs.org/api/telemetry/",
  "norad_id": 0,
  "station_callsign": "",
  "station_lat": "49N",
  "station_lon": 0.0,
  "sids_all_frames": false,
  "sids_timeout": 60.0,
  "network_archive_url": false,
  "network_sync_enabled": "yes",
  "station_altitude_m": 0.0,
  "downlink_hz": 436825000,
  "tle_path": "",
  "min_elevation_deg": 0.0,
  "connection_type": 1,
  "kiss_host": "",
  "kiss_port": "8001",
  "tle_url": "",
  "tle_max_age_days": "a week",
  "tle_timeout": 30.0,
  "beacon_period_s": null,
  "limits_path": "",
  "alarm_webhook_url": "",
  "audio_device": 3,
  "audio_rate": "48k",
  "theme": "dark"
})";
    write(odd);
    Settings c;
    EXPECT_EQ(load(c), "");
    ASSERT_TRUE(save_app_config(c, path));
    EXPECT_EQ(read(), odd);

    c.port = 9001;
    c.auto_reconnect = false;
    ASSERT_TRUE(save_app_config(c, path));
    std::string set = odd;
    // The first quoted "9000" is the port's, since host holds an unquoted 9000; six characters
    // with quotes become the number 9001. Likewise the first quoted "false" (seven characters) is
    // auto_reconnect's.
    set.replace(set.find(R"("9000")"), 6, "9001");
    set.replace(set.find(R"("false")"), 7, "false");
    EXPECT_EQ(read(), set);
}

TEST_F(SettingsFile, SaveIsOwnerOnlyAndReplacesTheFileWithoutLeftovers) {
    write("{}");
    // The old file is group- and world-readable, yet the save leaves it 0600: the mode is set, not
    // inherited.
    ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
    ASSERT_TRUE(save_app_config(Settings{}, path));
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(files_in_dir(), 1u);
    EXPECT_TRUE(read().starts_with("{\n  \"host\""));
}

TEST_F(SettingsFile, NetworkArchivePasswordIsNeverWritten) {
    write("{}");
    ::testing::internal::CaptureStdout();
    // A password in the keyword form is refused like one in a URL; the save returns false and the
    // file stays "{}".
    EXPECT_FALSE(save_app_config({.network_archive_url = "host=db password=pw"}, path));
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "[-] Erro ao salvar config.json: a network_archive_url with a password is not kept "
              "in config.json: give the password in PGPASSWORD or ~/.pgpass\n");
    EXPECT_EQ(read(), "{}");
}

TEST_F(SettingsFile, FailedSaveReportsAndLeavesNothingBehind) {
    // A non-empty directory at the path: the final rename fails after the data was written.
    fs::create_directories(path / "keep");
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(save_app_config(Settings{}, path));
    const std::string printed = ::testing::internal::GetCapturedStdout();
    EXPECT_TRUE(printed.starts_with(SAVE_ERROR)) << printed;
    // Only the directory itself remains, so the temporary file was removed after the rename
    // failed.
    EXPECT_EQ(files_in_dir(), 1u);

    ::testing::internal::CaptureStdout();
    // The parent directory is missing, and the save does not create it.
    EXPECT_FALSE(save_app_config(Settings{}, dir / "missing" / "config.json"));
    EXPECT_TRUE(::testing::internal::GetCapturedStdout().starts_with(SAVE_ERROR));
}

// Only "kiss" chooses KISS TCP and only "audio" the sound card: a missing, odd or unknown type
// keeps the AGWPE connection.
TEST_F(SettingsFile, ConnectionType) {
    struct Case {
        const char* text;
        bool kiss;
        bool sound_card;
    };
    const Case cases[] = {
        {"{}", false, false},
        {R"({"connection_type": "agwpe"})", false, false},
        {R"({"connection_type": "kiss"})", true, false},
        {R"({"connection_type": "audio"})", false, true},
        {R"({"connection_type": "KISS"})", false, false},
        {R"({"connection_type": "Audio"})", false, false},
        {R"({"connection_type": 2})", false, false},
    };
    // The match is case sensitive: "KISS" and "Audio" keep AGWPE, as does a number.
    for (const auto& [text, kiss, sound_card] : cases) {
        write(text);
        Settings got;
        ASSERT_EQ(load(got), "") << text;
        EXPECT_EQ(uses_kiss(got), kiss) << text;
        EXPECT_EQ(uses_sound_card(got), sound_card) << text;
    }
}

// How the file's value of a switch's key drives the switch.
TEST_F(SettingsFile, TruthValue) {
    // false, null, numeric zero and empty strings, arrays or objects count as off; every other
    // value counts as on, including the strings "false" and "0" and [0].
    const std::pair<const char*, bool> cases[] = {
        {"false", false}, {"null", false}, {"0", false},          {"0.0", false},
        {R"("")", false}, {"[]", false},   {"{}", false},         {"true", true},
        {"1", true},      {"-1", true},    {"0.5", true},         {R"("false")", true},
        {R"("0")", true}, {"[0]", true},   {R"({"a": 0})", true},
    };
    for (const auto& [value, expected] : cases) {
        write(std::string(R"({"auto_save": )") + value + "}");
        Settings got;
        ASSERT_EQ(load(got), "") << value;
        EXPECT_EQ(config_truth(got.auto_save), expected) << value;
    }
}

// How the file's value of an entry's key shows in the entry.
TEST_F(SettingsFile, TextForm) {
    // Strings show unquoted and unescaped; other values show as their JSON text, null as "null".
    const std::pair<const char*, const char*> cases[] = {
        {R"({"host": "127.0.0.1"})", "127.0.0.1"},
        {R"({"host": "9000"})", "9000"},
        {R"({"host": "C:\\logs"})", R"(C:\logs)"},
        {R"({"host": 9000})", "9000"},
        {R"({"host": null})", "null"},
        {R"({"port": 9000})", "9000"},
        {R"({"port": -3})", "-3"},
        {R"({"port": "9000"})", "9000"},
        {R"({"port": 9000.5})", "9000.5"},
    };
    for (const auto& [file, expected] : cases) {
        write(file);
        Settings got;
        ASSERT_EQ(load(got), "") << file;
        // The key named in the case's file decides which field is shown.
        const std::string shown = std::string_view(file).find("host") != std::string_view::npos
                                      ? config_text(got.host)
                                      : config_text(got.port);
        EXPECT_EQ(shown, expected) << file;
    }
}

// An optional single sign and digits only; leading zeros are allowed. Overflow clamps to the long
// long limits, but trailing text still gives nullopt, so the whole string is checked before
// clamping.
TEST(SettingsValues, DecimalInteger) {
    const std::pair<std::string_view, std::optional<long long>> cases[] = {
        {"9000", 9000},
        {"+9000", 9000},
        {"-1", -1},
        {"70000", 70000},
        {"007", 7},
        {"", std::nullopt},
        {"abc", std::nullopt},
        {"12a", std::nullopt},
        {"9 000", std::nullopt},
        {"+-5", std::nullopt},
        {"+", std::nullopt},
        {"9.0", std::nullopt},
        {"99999999999999999999", std::numeric_limits<long long>::max()},
        {"-99999999999999999999", std::numeric_limits<long long>::min()},
        {"99999999999999999999x", std::nullopt},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(parse_decimal_integer(text), expected) << text;
}

}  // namespace
}  // namespace talvori
