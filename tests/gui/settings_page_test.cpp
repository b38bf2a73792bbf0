/*
 * Tests the settings page of the window: entries filled from the config file, the save button
 * writing trimmed entry values back while keeping keys the page does not own in place, connection
 * settings read live from unsaved entries, a failed save that only prints a line, and a log-file
 * browse that saves at once. Each test starts from a config holding a password and a nested theme,
 * so every save can be checked for keeping them. Dialogs are scripted: boxes and file requests are
 * recorded, and browse answers come from a queued list of paths.
 */
#include "settings_page.hpp"

#include <QLineEdit>
#include <QPushButton>
#include <optional>
#include <string>

#include "window_fixture.hpp"

namespace talvori {
namespace {

class SettingsPageTest : public WindowTest {
  protected:
    void SetUp() override {
        WindowTest::SetUp();
        // The password and the theme are keys the page never edits; expect_kept_keys checks after
        // each save that both survive, written back in the same form.
        write_config(R"({"agwpe_password": "s3cret", "theme": {"accent": "blue"}})");
        open_window();
        host = find<QLineEdit>("entry_host");
        port = find<QLineEdit>("entry_port");
        path = find<QLineEdit>("entry_log_file");
    }

    // The two keys the page never touches are still in the file, in their places.
    void expect_kept_keys() const {
        const QByteArray text = saved_text();
        // Host opens the saved object and theme closes it, so the page's own keys and the kept
        // password sit between them; the password line ends in a comma, so it is never the last
        // member.
        EXPECT_TRUE(text.startsWith("{\n  \"host\": ")) << text.toStdString();
        EXPECT_TRUE(text.contains("\n  \"agwpe_password\": \"s3cret\",\n")) << text.toStdString();
        EXPECT_TRUE(text.endsWith("\n  \"theme\": {\n    \"accent\": \"blue\"\n  }\n}"))
            << text.toStdString();
    }

    // The automatic log file of settings without one.
    static QString default_log_path() { return qs(config_text(Settings{}.log_file_path)); }

    // Found once in SetUp; tests that open the window again look their entries up anew instead of
    // using these.
    QLineEdit *host = nullptr, *port = nullptr, *path = nullptr;
};

TEST_F(SettingsPageTest, EntriesShowTheSettingsAsText) {
    struct Case {
        const char* config;
        const char *host, *port;
        bool reconnect;
    };
    const Case cases[] = {
        {"{}", "127.0.0.1", "8100", true},
        {R"({"host": "sm.local", "port": "9000", "auto_reconnect": "false"})", "sm.local", "9000",
         true},
        {R"({"port": 9000, "auto_reconnect": 0})", "127.0.0.1", "9000", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.config);
        write_config(c.config);
        open_window();
        EXPECT_EQ(find<QLineEdit>("entry_host")->text(), c.host);
        EXPECT_EQ(find<QLineEdit>("entry_port")->text(), c.port);
        EXPECT_EQ(find<QAbstractButton>("auto_reconnect_switch")->isChecked(), c.reconnect);
        // None of the configs sets a log path, so every case shows the automatic one.
        EXPECT_EQ(find<QLineEdit>("entry_log_file")->text(), default_log_path());
    }
}

TEST_F(SettingsPageTest, SaveButtonStoresWhatTheEntriesHoldAndConfirms) {
    struct Case {
        const char *host, *port, *path;
        const char* saved_host;
        long long saved_port;
        QString saved_path;  // empty: the fallback path of settings without one
    };
    const Case cases[] = {
        {" 10.0.0.5 ", " 9000 ", " /tmp/a.log ", "10.0.0.5", 9000, "/tmp/a.log"},
        {"", "abc", "", "127.0.0.1", 8100, ""},
        {"host", "70000", "/tmp/b.log", "host", 70000, "/tmp/b.log"},
        {"host", "", "   ", "host", 8100, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.port);
        // Cleared on each pass so the check below counts only this click's box.
        dialogs->messages.clear();
        host->setText(c.host);
        port->setText(c.port);
        path->setText(c.path);
        find<QPushButton>("btn_save_settings")->click();

        const Settings saved = saved_settings();
        EXPECT_EQ(saved.host, Setting<std::string>(c.saved_host));
        EXPECT_EQ(saved.port, Setting<long long>(c.saved_port));
        EXPECT_EQ(qs(config_text(saved.log_file_path)),
                  c.saved_path.isEmpty() ? default_log_path() : c.saved_path);
        expect_kept_keys();
        // The entries keep what the operator typed.
        EXPECT_EQ(host->text(), c.host);
        EXPECT_EQ(port->text(), c.port);
        // Exactly one confirmation box per click.
        ASSERT_EQ(dialogs->messages.size(), 1u);
        EXPECT_EQ(dialogs->messages[0].title, "Talvori-1");
        EXPECT_EQ(dialogs->messages[0].text, "Settings saved successfully!");
    }
}

// What a connection takes: the entries as they stand, unsaved, and the password of the file, whose
// value of another type the page's saves keep as it is.
TEST_F(SettingsPageTest, ConnectionSettingsAreTheEntriesAndTheStoredPassword) {
    write_config(R"({"agwpe_password": 1234})");
    open_window();
    auto* page = find<SettingsPage>("tab_settings");
    struct Case {
        const char *host, *port;
        std::string expected_host;
        std::optional<long long> expected_port;
    };
    // Unlike a save, which falls back to 8100, a port that does not read as a number gives the
    // connection no port at all.
    const Case cases[] = {
        {" sm.local ", " 9000 ", "sm.local", 9000},
        {"", "abc", "127.0.0.1", std::nullopt},
        {"host", "70000", "host", 70000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.port);
        find<QLineEdit>("entry_host")->setText(c.host);
        find<QLineEdit>("entry_port")->setText(c.port);
        const ConnectionSettings link = page->connection_settings();
        EXPECT_EQ(link.host, c.expected_host);
        EXPECT_EQ(link.port, c.expected_port);
        EXPECT_TRUE(link.auto_reconnect);
        EXPECT_EQ(link.agwpe_password, "1234");
    }
    find<QAbstractButton>("auto_reconnect_switch")->click();
    EXPECT_FALSE(page->connection_settings().auto_reconnect);
    // Reading the connection settings and flipping the switch write nothing; the file keeps its
    // exact text until the save below.
    EXPECT_EQ(saved_text(), R"({"agwpe_password": 1234})") << "nothing saved";

    find<QPushButton>("btn_save_settings")->click();
    EXPECT_EQ(saved_settings().agwpe_password, Setting<std::string>(JsonText("1234")));
}

TEST_F(SettingsPageTest, FailedSaveShowsNoBox) {
    // The parent directory does not exist, so the save cannot be written.
    open_window(dir.filePath("missing/config.json"));
    ::testing::internal::CaptureStdout();
    find<QPushButton>("btn_save_settings")->click();
    // The failure appears only on stdout, with this prefix.
    EXPECT_TRUE(
        ::testing::internal::GetCapturedStdout().starts_with("[-] Erro ao salvar config.json: "));
    EXPECT_TRUE(dialogs->messages.empty());
}

TEST_F(SettingsPageTest, BrowseReplacesThePathAndSavesAtOnce) {
    const QString chosen = dir.filePath("pass.log");
    // Queued answer for the next file dialog.
    dialogs->paths.push_back(chosen);
    find<QPushButton>("btn_browse_log")->click();

    EXPECT_EQ(path->text(), chosen);
    // Stored without pressing save and with no confirmation box.
    EXPECT_EQ(saved_settings().log_file_path, Setting<std::string>(chosen.toStdString()));
    expect_kept_keys();
    EXPECT_TRUE(dialogs->messages.empty());
    // The fallback for a blank entry stays the path of the start.
    path->clear();
    EXPECT_EQ(find<SettingsPage>("tab_settings")->auto_log_path(), default_log_path());

    const FileDialogRequest& request = dialogs->file_requests.back();
    EXPECT_EQ(request.title, "Choose where to save automatic log");
    EXPECT_EQ(request.filters, QStringList({"Log Files (*.log)", "Text Files (*.txt)"}));
    EXPECT_EQ(request.default_suffix, "log");
    // The dialog proposes this file name and the .log suffix.
    EXPECT_EQ(request.initial_name, "talvori1_telemetry.log");
}

TEST_F(SettingsPageTest, CancelledBrowseChangesNothing) {
    path->setText("/tmp/typed.log");
    // With the file gone, its absence afterwards shows that no save was made.
    QFile::remove(config_path());
    // Switched to Portuguese first, so the check below also covers the translated dialog title.
    window->_apply_language("pt");
    // No path is queued, so the browse ends with nothing chosen.
    find<QPushButton>("btn_browse_log")->click();
    EXPECT_EQ(dialogs->file_requests.back().title, "Escolha onde salvar o log automático");
    EXPECT_EQ(path->text(), "/tmp/typed.log");
    EXPECT_FALSE(QFile::exists(config_path()));
}

TEST_F(SettingsPageTest, HandEditedLanguageSwitchesToEitherChoice) {
    for (const auto& [choice, lang] : {std::pair{"Português", "pt"}, std::pair{"English", "en"}}) {
        // Rewritten on every pass so each choice starts from a language that is neither option.
        write_config(R"({"language": "fr"})");
        open_window();
        find<SettingsPage>("tab_settings")->_on_language_change(QString::fromUtf8(choice));
        EXPECT_EQ(window->language().current_lang, lang);
        EXPECT_EQ(saved_settings().language, Setting<std::string>(lang));
    }
}

}  // namespace
}  // namespace talvori
