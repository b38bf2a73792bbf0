/*
 * Drives a real window through language changes and sidebar navigation, and checks every visible
 * text against the catalogue. Each test opens a window through the fixture on a settings file in a
 * temporary directory. It then acts on widgets found by object name and compares captions, the
 * saved file and the toolkit's own translations. CATALOGUE_WIDGETS pairs object names with
 * catalogue keys, so expect_window_in can check those widgets in one loop. The title, the packet
 * counter, the nav buttons and the log header are composed texts, so they are checked separately.
 */
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

#include "catalogue.hpp"
#include "settings_golden.hpp"
#include "sidebar.hpp"
#include "window_fixture.hpp"

namespace talvori {
namespace {

// Widgets captioned straight from the catalogue, and their keys.
constexpr std::pair<const char*, const char*> CATALOGUE_WIDGETS[] = {
    {"btn_quick_connect", "connect"},
    {"status_badge", "status_disconnected"},
    {"btn_reset_all", "clear"},
    {"btn_save_log", "logs_save_btn"},
    {"btn_copy_log", "logs_copy_btn"},
    {"btn_clear_log", "logs_clear_btn"},
    {"auto_save_switch", "logs_autosave"},
    {"lbl_inject_desc", "inject_desc"},
    {"chk_propagate", "inject_propagate"},
    {"btn_decode", "inject_decode_btn"},
    {"btn_load_kss", "inject_load_btn"},
    {"btn_qn5rva", "inject_qn5rva_btn"},
    {"btn_load_test", "inject_test_btn"},
    {"btn_clear_inject", "inject_clear_btn"},
    {"lbl_inject_res_header", "inject_result_header"},
    {"lbl_set_lang_card", "settings_lang_card"},
    {"lbl_set_lang_sub", "settings_lang_label"},
    {"lbl_set_net_card", "settings_net_card"},
    {"lbl_set_net_desc", "settings_net_desc"},
    {"lbl_set_host", "settings_host_lbl"},
    {"lbl_set_port", "settings_port_lbl"},
    {"lbl_set_rec_card", "settings_reconnect_card"},
    {"auto_reconnect_switch", "settings_reconnect_switch"},
    {"lbl_set_log_card", "settings_log_card"},
    {"btn_browse_log", "settings_browse_btn"},
    {"btn_save_settings", "settings_save_btn"},
};

// Adds the checks shared by the language tests; every lookup goes through window, so open_window
// must have run first.
class WindowLanguage : public WindowTest {
  protected:
    // Nav buttons are named by prefixing the page key, e.g. page key tab_settings gives
    // btn_nav_tab_settings; caption undoes the && escaping so an ampersand in a label compares as
    // one character.
    QString nav_caption(const NavItem& item) const {
        return caption(find<QPushButton>(("btn_nav_" + std::string(item.page_key)).c_str()));
    }

    // Every text of the window is the catalogue's text in lang; the sidebar is expanded.
    void expect_window_in(std::string_view lang) const {
        // The title and the counter are checked outside the table because the counter is composed:
        // a fresh window has received nothing, so it reads the packets text followed by 0.
        EXPECT_EQ(window->windowTitle(), qs(t(lang, "app_title")));
        EXPECT_EQ(shown_text("pkt_counter_lbl"), qs(t(lang, "packets")) + "0");
        // The streamed name tags a failing comparison with the widget's object name, so one wrong
        // caption among the table's entries can be found.
        for (const auto& [name, key] : CATALOGUE_WIDGETS)
            EXPECT_EQ(shown_text(name), qs(t(lang, key))) << name;
        // Expanded, each nav caption is two spaces, the icon, two spaces and the translated label;
        // collapsed, it is the icon alone, as the collapsed-sidebar test checks.
        for (const NavItem& item : Sidebar::_nav_items)
            EXPECT_EQ(nav_caption(item), "  " + qs(item.icon) + "  " + qs(t(lang, item.label_key)));
        // Expected to be the same literal whatever lang is, so it takes no catalogue key.
        EXPECT_EQ(find<QLabel>("lbl_sidebar_ver")->text(), "by QN5RVA");
        // Only the start of the log header is compared: a rule of 70 equals signs, the title line,
        // then the session label and a space; what follows that space is not checked.
        const QString header = find<QPlainTextEdit>("log_text")->toPlainText();
        EXPECT_TRUE(header.startsWith(QString(70, '=') + "\n" + qs(t(lang, "log_header_title")) +
                                      "\n" + qs(t(lang, "log_header_session")) + " "))
            << header.toStdString();
    }
};

// Each case writes its own config and calls open_window, which replaces the previous window, so no
// state carries from one case to the next.
TEST_F(WindowLanguage, StartsInTheSavedLanguage) {
    struct Case {
        const char* config;
        std::string_view texts_in;
        const char* menu;
    };
    const Case cases[] = {
        {"{}", "en", "English"},
        {R"({"language": "pt"})", "pt", "Português"},
        // A hand-edited code has no table of its own: English texts, the Portuguese choice.
        {R"({"language": "fr"})", "en", "Português"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.config);
        write_config(c.config);
        open_window();
        expect_window_in(c.texts_in);
        EXPECT_EQ(find<QComboBox>("opt_language")->currentText(), c.menu);
        // Whatever the language, a new window starts on the dashboard page.
        EXPECT_EQ(find<QStackedWidget>("content_area")->currentWidget()->objectName(),
                  "tab_dashboard");
    }
}

// Edits on the settings page, made without pressing save, must reach the file when the language
// changes. Keys the page does not show (password, theme) must come through from the loaded file.
TEST_F(WindowLanguage, MenuChoiceRelabelsEverythingAndSavesWhatThePageShows) {
    write_config(R"({"agwpe_password": "s3cret", "theme": "dark"})");
    open_window();
    find<QLineEdit>("entry_host")->setText("10.1.2.3");
    find<QLineEdit>("entry_port")->setText("9001");
    // One click each flips the two switches; the expected file below shows both as false.
    find<QAbstractButton>("auto_reconnect_switch")->click();
    find<QAbstractButton>("auto_save_switch")->click();
    find<QLineEdit>("entry_log_file")->setText("/tmp/pass.log");

    // The keyboard's way through the menu, as a person would choose.
    QTest::keyClick(find<QComboBox>("opt_language"), Qt::Key_Down);

    // Down from English selects Portuguese, the order the menu texts in the previous test show.
    EXPECT_EQ(window->language().current_lang, "pt");
    expect_window_in("pt");
    // The expected text fixes key order, indentation and the absence of a trailing newline
    // exactly. The archive-and-forward lines come from the golden header, so they are not restated
    // here.
    EXPECT_EQ(saved_text().toStdString(), R"({
  "host": "10.1.2.3",
  "port": 9001,
  "language": "pt",
  "auto_reconnect": false,
  "auto_save": false,
  "log_file_path": "/tmp/pass.log",
  "agwpe_password": "s3cret",
)" + test::DEFAULT_ARCHIVE_AND_FORWARD_LINES +
                                              R"(,
  "theme": "dark"
})");

    // Choosing the language in force does nothing, not even a save.
    QFile::remove(config_path());
    // Down from the last entry leaves the selection where it is. The combo then reports no change,
    // so nothing is written, which the file removed just above makes visible.
    QTest::keyClick(find<QComboBox>("opt_language"), Qt::Key_Down);
    EXPECT_FALSE(QFile::exists(config_path()));

    // Up returns to English; saved_settings reads the file the way the window loads it, so this
    // checks the round trip rather than the text.
    QTest::keyClick(find<QComboBox>("opt_language"), Qt::Key_Up);
    expect_window_in("en");
    EXPECT_EQ(saved_settings().language, Setting<std::string>("en"));
}

// Qt's standard dialogs look their texts up through QCoreApplication::translate, so these four
// lookups show which translations the process has installed at each step.
TEST_F(WindowLanguage, ToolkitTextsOfQuestionsAndFileDialogsFollowTheLanguage) {
    // A question's buttons and a file dialog's labels, as the toolkit looks them up.
    const auto toolkit_texts = [] {
        return QStringList{QCoreApplication::translate("QPlatformTheme", "&Yes"),
                           QCoreApplication::translate("QPlatformTheme", "Cancel"),
                           QCoreApplication::translate("QFileDialog", "Look in:"),
                           QCoreApplication::translate("QFileDialog", "File &name:")};
    };
    // Read before any window exists, so these are the toolkit's untranslated texts.
    const QStringList english = toolkit_texts();
    const QStringList portuguese{"&Sim", "Cancelar", "Procurar em:", "&Nome do arquivo:"};

    write_config(R"({"language": "pt"})");
    open_window();
    EXPECT_EQ(toolkit_texts(), portuguese);
    QTest::keyClick(find<QComboBox>("opt_language"), Qt::Key_Up);
    EXPECT_EQ(toolkit_texts(), english);
    QTest::keyClick(find<QComboBox>("opt_language"), Qt::Key_Down);
    EXPECT_EQ(toolkit_texts(), portuguese);
    // Destroying the window must take its translations out again, leaving English for whatever
    // runs next in the process.
    window.reset();
    EXPECT_EQ(toolkit_texts(), english);
}

// Collapsing and then changing language must not bring the labels back: the language change
// relabels the sidebar in the form it currently has.
TEST_F(WindowLanguage, CollapsedSidebarKeepsIconsOnlyThroughALanguageChange) {
    open_window();
    find<QPushButton>("btn_nav_tab_settings")->click();
    find<QPushButton>("btn_collapse")->click();
    // Called directly instead of through the menu, so only the relabelling is exercised.
    window->_apply_language("pt");

    // Collapsed: narrow width, the collapse button shows only its arrow, the nav buttons show only
    // icons and the version label is empty.
    EXPECT_EQ(find<QWidget>("sidebar")->width(), Sidebar::_sidebar_width_col);
    EXPECT_EQ(caption(find<QPushButton>("btn_collapse")), "▶");
    for (const NavItem& item : Sidebar::_nav_items) EXPECT_EQ(nav_caption(item), qs(item.icon));
    EXPECT_EQ(find<QLabel>("lbl_sidebar_ver")->text(), "");

    // Expanding again must show the Portuguese texts applied while collapsed, so the full window
    // check applies.
    find<QPushButton>("btn_collapse")->click();
    expect_window_in("pt");
    EXPECT_EQ(find<QWidget>("sidebar")->width(), Sidebar::_sidebar_width_exp);
    EXPECT_EQ(caption(find<QPushButton>("btn_collapse")), "◀  Menu");
    // The page shown and its highlighted button survive both presses.
    EXPECT_EQ(find<QStackedWidget>("content_area")->currentWidget()->objectName(), "tab_settings");
    // The highlight is detected by its colour string in the button's stylesheet, the same check
    // the navigation test uses.
    EXPECT_TRUE(find<QPushButton>("btn_nav_tab_settings")->styleSheet().contains("#0F3460"));
    EXPECT_FALSE(find<QPushButton>("btn_nav_tab_dashboard")->styleSheet().contains("#0F3460"));
}

// While connected, the button text follows the new language and reads as disconnect, and the
// counter is rebuilt from the current count of 12. The badge keeps the text set by hand.
TEST_F(WindowLanguage, WhileTheFeedIsOnTheButtonOffersDisconnectAndTheBadgeIsLeftAlone) {
    open_window();
    // State is set on the window's members directly; no socket is opened.
    window->is_connected = true;
    find<QLabel>("status_badge")->setText("● CONNECTED [AGWPE 127.0.0.1:8100]");
    window->received_frames_count = 12;
    window->_apply_language("pt");
    EXPECT_EQ(caption(find<QPushButton>("btn_quick_connect")), "Desconectar");
    EXPECT_EQ(find<QLabel>("status_badge")->text(), "● CONNECTED [AGWPE 127.0.0.1:8100]");
    EXPECT_EQ(find<QLabel>("pkt_counter_lbl")->text(), "Pacotes: 12");
}

// For each nav button, a click must show the page whose object name equals the button's page key.
// Only that button may carry the highlight colour and a bold font.
TEST_F(WindowLanguage, NavigationShowsOnePageAndHighlightsItsButton) {
    open_window();
    for (const NavItem& item : Sidebar::_nav_items) {
        find<QPushButton>(("btn_nav_" + std::string(item.page_key)).c_str())->click();
        EXPECT_EQ(find<QStackedWidget>("content_area")->currentWidget()->objectName(),
                  item.page_key);
        for (const NavItem& other : Sidebar::_nav_items) {
            const auto* button =
                find<QPushButton>(("btn_nav_" + std::string(other.page_key)).c_str());
            // Comparing addresses in the shared table makes exactly one entry expected true per
            // click.
            EXPECT_EQ(button->styleSheet().contains("#0F3460"), &other == &item) << other.page_key;
            EXPECT_EQ(button->font().bold(), &other == &item) << other.page_key;
        }
    }
}

}  // namespace
}  // namespace talvori
