/*
 * Tests the settings file from both sides: loading lays the object found in config.json over the
 * defaults, and any failure to read it prints one message and falls back to the defaults. Saving
 * writes indented JSON with owner-only permissions and leaves no temporary file beside it. The
 * SettingsFile fixture gives each test its own temporary directory and captures stdout around each
 * load, so both the result and the printed message can be checked. The helpers config_truth,
 * config_text and parse_decimal_integer are checked on their own with tables of values.
 */
#include "app/settings.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <sstream>
#include <string>

namespace talvori {
namespace {
namespace fs = std::filesystem;
using nlohmann::ordered_json;

// The tests check only these prefixes, never the system's reason text that follows them.
constexpr std::string_view LOAD_ERROR = "[-] Erro ao carregar config.json: ";
constexpr std::string_view SAVE_ERROR = "[-] Erro ao salvar config.json: ";

class SettingsFile : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp rewrites the trailing XXXXXX in place, so after the call the pattern string
        // names the created directory; a null return means nothing was created and the test stops.
        std::string pattern = (fs::temp_directory_path() / "talvori-settings-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        // Nothing is created at path here; each test decides whether a file, a directory or
        // nothing stands there.
        path = dir / "config.json";
    }
    // remove_all also clears directories a test created at or under path.
    void TearDown() override { fs::remove_all(dir); }

    // Binary mode writes the bytes untouched, so the byte-order mark and invalid UTF-8 cases reach
    // the loader as given; an existing file is truncated first.
    void write(std::string_view bytes) const { std::ofstream(path, std::ios::binary) << bytes; }
    std::string read() const {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Loads path and returns what was printed meanwhile.
    std::string load(AppConfig& into) const {
        ::testing::internal::CaptureStdout();
        // Capture starts before the load and is read right after it, so the returned text is only
        // what the loader printed.
        into = load_app_config(path);
        return ::testing::internal::GetCapturedStdout();
    }
    std::size_t files_in_dir() const {
        // Counts every entry in the directory, which is how the tests prove no temporary file was
        // left beside config.json.
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir), {}));
    }

    fs::path dir, path;
};

// The defaults with members laid over them, exactly as the loader lays a file's object.
AppConfig defaults_with(const ordered_json& over) {
    // ordered_json keeps insertion order, so keys already in the defaults are overwritten in their
    // place and new keys are appended in the order of over.
    AppConfig c = default_app_config();
    // Example: over {"theme": "dark", "port": 9000} gives the seven defaults with port now 9000,
    // then theme at the end.
    for (const auto& [k, v] : over.items()) c[k] = v;
    return c;
}

TEST_F(SettingsFile, DefaultsInTableOrderWithLogFileBesideTheExecutable) {
    const AppConfig c = default_app_config();
    std::vector<std::string> keys;
    for (const auto& [k, v] : c.items()) keys.push_back(k);
    // The key order must match exactly, because saving writes members in this order.
    EXPECT_EQ(keys, (std::vector<std::string>{"host", "port", "language", "auto_reconnect",
                                              "auto_save", "log_file_path", "agwpe_password"}));
    EXPECT_EQ(c["log_file_path"], (get_app_dir() / "talvori1_telemetry.log").string());
    EXPECT_EQ(get_config_path(), get_app_dir() / "config.json");
    // This checks that get_app_dir resolves to a directory holding an entry named app_tests.
    EXPECT_TRUE(fs::exists(get_app_dir() / "app_tests"));
}

TEST_F(SettingsFile, LoadTable) {
    struct Case {
        const char* name;
        std::optional<std::string> file;  // nullopt: no file at all
        ordered_json expected_over;       // what the result holds over the defaults
        bool message;                     // the load message is printed
    };
    // Non-object top levels (an array, a string) give the defaults silently, while parse failures
    // (syntax, empty file, byte-order mark, invalid UTF-8) print one line; stored values keep
    // their JSON type, so "9000" stays text.
    const Case cases[] = {
        {"missing file", std::nullopt, ordered_json::object(), false},
        {"port only", R"({"port": 9000})", {{"port", 9000}}, false},
        {"port as text", R"({"port": "9000"})", {{"port", "9000"}}, false},
        {"truth value as text",
         R"({"auto_reconnect": "false"})",
         {{"auto_reconnect", "false"}},
         false},
        {"top level array", R"([{"port": 9000}])", ordered_json::object(), false},
        {"top level text", R"("port")", ordered_json::object(), false},
        {"syntax error", R"({"port": 9000,)", ordered_json::object(), true},
        {"empty file", "", ordered_json::object(), true},
        {"byte-order mark", "\xEF\xBB\xBF{\"port\": 9000}", ordered_json::object(), true},
        {"not UTF-8", "{\"host\": \"\xC3\x28\"}", ordered_json::object(), true},
        {"duplicate key, later wins",
         R"({"port": 1, "host": "a", "port": 2})",
         {{"port", 2}, {"host", "a"}},
         false},
        {"unknown keys kept after the seven in file order",
         R"({"theme": "dark", "port": 9000, "zoom": [1, {}]})",
         {{"theme", "dark"},
          {"port", 9000},
          {"zoom", ordered_json::array({1, ordered_json::object()})}},
         false},
        {"password kept", R"({"agwpe_password": "s3cret"})", {{"agwpe_password", "s3cret"}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Removing first keeps an earlier case's file from leaking into a case that expects no
        // file.
        fs::remove(path);
        if (c.file) write(*c.file);
        AppConfig got;
        const std::string printed = load(got);
        // Comparing dump() text also compares key order, since ordered_json dumps in insertion
        // order.
        EXPECT_EQ(got.dump(), defaults_with(c.expected_over).dump());
        if (c.message) {
            EXPECT_TRUE(printed.starts_with(LOAD_ERROR)) << printed;
            // Exactly one newline means the message is a single line.
            EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1) << printed;
        } else {
            EXPECT_EQ(printed, "");
        }
        EXPECT_EQ(fs::exists(path), c.file.has_value()) << "the loader never creates the file";
    }
}

TEST_F(SettingsFile, DirectoryAtTheSettingsPathGivesTheMessageAndDefaults) {
    // A directory where the file should be cannot be read as a file, so the load must report it
    // and return the defaults.
    fs::create_directory(path);
    AppConfig got;
    EXPECT_TRUE(load(got).starts_with(LOAD_ERROR));
    EXPECT_EQ(got.dump(), default_app_config().dump());
}

TEST_F(SettingsFile, SaveWritesOneMemberPerLineInRecordOrder) {
    AppConfig c = default_app_config();
    // The non-ASCII letter must come out unescaped, while the quotes here and the backslashes
    // below are escaped.
    c["host"] = "São Paulo \"ground\"";
    c["log_file_path"] = R"(C:\logs\talvori1.log)";
    c["theme"] = {{"colours", ordered_json::array({1, 2})},
                  {"empty", ordered_json::array()},
                  {"none", ordered_json::object()}};
    ASSERT_TRUE(save_app_config(c, path));
    // Two-space indent and one member per line; empty containers stay on one line as [] and {},
    // and the added theme comes after the seven defaults.
    EXPECT_EQ(read(), R"({
  "host": "São Paulo \"ground\"",
  "port": 8100,
  "language": "en",
  "auto_reconnect": true,
  "auto_save": true,
  "log_file_path": "C:\\logs\\talvori1.log",
  "agwpe_password": "WQX",
  "theme": {
    "colours": [
      1,
      2
    ],
    "empty": [],
    "none": {}
  }
})");
    AppConfig back;
    // Reading the saved file back prints nothing and gives the same object, so a save followed by
    // a load loses nothing.
    EXPECT_EQ(load(back), "");
    EXPECT_EQ(back.dump(), c.dump());
}

TEST_F(SettingsFile, SaveIsOwnerOnlyAndReplacesTheFileWithoutLeftovers) {
    write("{}");
    // Starting from 0644 shows that the save sets the 0600 mode itself rather than keeping the old
    // file's mode.
    ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
    ASSERT_TRUE(save_app_config(default_app_config(), path));
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // Masking with 0777 keeps only the permission bits and drops the file type bits.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // A single entry means no temporary file was left behind after the replace.
    EXPECT_EQ(files_in_dir(), 1u);
    EXPECT_TRUE(read().starts_with("{\n  \"host\""));
}

TEST_F(SettingsFile, FailedSaveReportsAndLeavesNothingBehind) {
    // A non-empty directory at the path: the final rename fails after the data was written.
    fs::create_directories(path / "keep");
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(save_app_config(default_app_config(), path));
    const std::string printed = ::testing::internal::GetCapturedStdout();
    EXPECT_TRUE(printed.starts_with(SAVE_ERROR)) << printed;
    // Only the directory at path remains: the data written before the failed rename must not stay
    // behind.
    EXPECT_EQ(files_in_dir(), 1u);

    ::testing::internal::CaptureStdout();
    // A missing parent directory makes the save fail and report as well.
    EXPECT_FALSE(save_app_config(default_app_config(), dir / "missing" / "config.json"));
    EXPECT_TRUE(::testing::internal::GetCapturedStdout().starts_with(SAVE_ERROR));
}

TEST(SettingsValues, TruthValue) {
    // False only for false, null, numeric zero and empty text, array or object; the text "false",
    // "0" and containers holding a falsy element are all true.
    const std::pair<ordered_json, bool> cases[] = {
        {false, false},
        {nullptr, false},
        {0, false},
        {0.0, false},
        {"", false},
        {ordered_json::array(), false},
        {ordered_json::object(), false},
        {true, true},
        {1, true},
        {-1, true},
        {0.5, true},
        {"false", true},
        {"0", true},
        {ordered_json::array({0}), true},
        {{{"a", 0}}, true},
    };
    // Streaming the json value prints it in the failure message, naming the case that failed.
    for (const auto& [value, expected] : cases) EXPECT_EQ(config_truth(value), expected) << value;
}

TEST(SettingsValues, TextForm) {
    EXPECT_EQ(config_text("127.0.0.1"), "127.0.0.1");
    EXPECT_EQ(config_text("9000"), "9000");
    // Numbers come back as decimal text, while strings come back unchanged, without quotes or
    // escaping.
    EXPECT_EQ(config_text(9000), "9000");
    EXPECT_EQ(config_text(-3), "-3");
    EXPECT_EQ(config_text(R"(C:\logs)"), R"(C:\logs)");
}

TEST(SettingsValues, DecimalInteger) {
    // One optional sign followed by digits only, leading zeros allowed; spaces, fractions, a
    // double sign or trailing text give nullopt, and an all-digit overflow clamps to the long long
    // limits rather than failing.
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
    // The `<< text` names the failing input when a case fails.
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(parse_decimal_integer(text), expected) << text;
}

}  // namespace
}  // namespace talvori
