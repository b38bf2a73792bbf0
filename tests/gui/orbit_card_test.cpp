// The orbit card's elements: text pasted into its box and elements downloaded from tle_url (a
// scripted HTTP server on loopback) become the cache, or leave it as it was with a line that says
// why; a download runs off the window thread and ends at once when the card goes.
#include "orbit_card.hpp"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>
#include <cctype>
#include <fstream>
#include <sstream>

#include "poll_until.hpp"
#include "scripted_dialogs.hpp"
#include "scripted_http_server.hpp"
#include "temp_dir.hpp"

namespace talvori {
namespace {

using namespace std::chrono_literals;

// Catalogue number 28057 of Vallado's verification set, epoch 2006-06-26 18:52:04.08 UTC.
const std::string ELEMENTS =
    "1 28057U 03049A   06177.78615833  .00000060  00000-0  35940-4 0  1836\n"
    "2 28057  98.4283 247.6961 0000884  88.1964 271.9322 14.35478080140550\n";
const QString IN_USE = "✅ In use: the elements of 28057, epoch 2006-06-26T18:52:04.079Z, from ";

// The elements as another object's, both checksums made again.
std::string other_object() {
    std::string text = ELEMENTS;
    for (const std::size_t line : {std::size_t{0}, std::size_t{70}}) {
        text.replace(line + 2, 5, "28058");
        int sum = 0;
        for (std::size_t i = line; i < line + 68; ++i)
            sum += std::isdigit(static_cast<unsigned char>(text[i])) ? text[i] - '0'
                                                                     : (text[i] == '-' ? 1 : 0);
        text[line + 68] = static_cast<char>('0' + sum % 10);
    }
    return text;
}

class OrbitCardTest : public ::testing::Test {
  protected:
    void SetUp() override {
        settings.norad_id = 28057LL;
        settings.tle_path = std::string("/somewhere/elements.tle");
        make_card();
    }
    void make_card() {
        card.reset();
        card = std::make_unique<OrbitCard>(
            language, settings, dialogs, [this] { ++changes; }, layout, &parent, dir.path());
        card->relabel();
    }
    std::string cache_text() const {
        std::ostringstream text;
        text << std::ifstream(dir.path() / ELEMENTS_CACHE_FILE).rdbuf();
        return text.str();
    }
    QString status() const { return card->lbl_elements_status->text(); }
    // The server's address, and tle_url at it.
    std::string serve_from(const test::ScriptedHttpServer& server) {
        const std::string base = "http://127.0.0.1:" + std::to_string(server.port());
        settings.tle_url = base + "/gp.php?CATNR={norad_id}";
        return base;
    }
    void wait_updated() const {
        ASSERT_TRUE(test::poll_until(
            [&] {
                QApplication::processEvents();
                return !card->updating();
            },
            10s));
    }

    test::TempDir dir;
    Language language;
    Settings settings;
    ScriptedDialogs dialogs;
    QWidget parent;
    QVBoxLayout* layout = new QVBoxLayout(&parent);
    int changes = 0;
    std::unique_ptr<OrbitCard> card;
};

TEST_F(OrbitCardTest, PastedElementsBecomeTheCacheOrTheLineNamesTheField) {
    struct Case {
        const char* name;
        std::string text;
        QString line;  // its beginning
    };
    std::string broken = ELEMENTS;
    broken[68] = '7';  // line 1's checksum
    const Case refused[] = {
        {"nothing", "  \n", "❌ Nothing to use: paste a TLE or an OMM into the box first."},
        {"a bad checksum", broken,
         "❌ These elements are not used, the ones in use stay: line 1 checksum: "},
        {"another object", other_object(),
         "❌ These elements are not used, the ones in use stay: no element set of NORAD ID 28057"},
    };
    for (const Case& c : refused) {
        card->text_elements->setPlainText(QString::fromStdString(c.text));
        card->btn_use_elements->click();
        EXPECT_TRUE(status().startsWith(c.line)) << c.name << ": " << status().toStdString();
        EXPECT_FALSE(std::filesystem::exists(dir.path() / ELEMENTS_CACHE_FILE)) << c.name;
        EXPECT_EQ(card->entry_tle_path->text(), "/somewhere/elements.tle") << c.name;
    }
    EXPECT_EQ(changes, 0);

    card->text_elements->setPlainText(QString::fromStdString("\n" + ELEMENTS + "\n"));
    card->btn_use_elements->click();
    EXPECT_TRUE(status().startsWith(IN_USE + "the pasted text  •  ⚠️ stale, "))
        << status().toStdString();
    EXPECT_EQ(cache_text(), ELEMENTS.substr(0, ELEMENTS.size() - 1));  // as pasted, trimmed
    // The cache is in force only without an elements file: the entry is emptied and saved.
    EXPECT_EQ(card->entry_tle_path->text(), "");
    EXPECT_EQ(changes, 1);

    language.current_lang = "pt";
    card->relabel();  // the line too
    EXPECT_TRUE(
        status().startsWith("✅ Em uso: os elementos de 28057, época "
                            "2006-06-26T18:52:04.079Z, origem: o texto colado  •  ⚠️ "
                            "desatualizados, "))
        << status().toStdString();
    EXPECT_EQ(card->btn_update_elements->text(), "Atualizar elementos");
}

TEST_F(OrbitCardTest, UpdateDownloadsOffTheWindowThreadAndTellsTheOutcome) {
    int status_code = 200;
    test::ScriptedHttpServer server([&](const test::SeenRequest&) {
        return test::Reply{.status = status_code, .body = ELEMENTS};
    });
    const QString base = QString::fromStdString(serve_from(server));
    card->btn_update_elements->click();
    EXPECT_TRUE(card->updating());
    EXPECT_FALSE(card->btn_update_elements->isEnabled());
    EXPECT_EQ(card->btn_update_elements->text(), "Downloading…");
    wait_updated();
    EXPECT_TRUE(card->btn_update_elements->isEnabled());
    EXPECT_EQ(card->btn_update_elements->text(), "Update elements");
    EXPECT_TRUE(status().startsWith(IN_USE + base + "/gp.php?CATNR=28057  •  ⚠️ stale"))
        << status().toStdString();
    EXPECT_EQ(cache_text(), ELEMENTS);
    EXPECT_EQ(card->entry_tle_path->text(), "");
    EXPECT_EQ(changes, 1);

    // A failing server leaves the cache as it was.
    status_code = 503;
    card->btn_update_elements->click();
    wait_updated();
    EXPECT_TRUE(
        status().startsWith(QStringLiteral("❌ The download failed, the elements in use stay: ") +
                            base + "/gp.php?CATNR=28057: HTTP 503"))
        << status().toStdString();
    EXPECT_EQ(cache_text(), ELEMENTS);
    EXPECT_EQ(changes, 1);

    // Without a NORAD ID the URL cannot be made: nothing is asked.
    settings.norad_id = 0LL;
    card->btn_update_elements->click();
    EXPECT_FALSE(card->updating());
    EXPECT_TRUE(status().startsWith("❌ The download needs the satellite's NORAD ID"));
    EXPECT_EQ(server.request_count(), 2u);
}

TEST_F(OrbitCardTest, ADownloadUnderWayEndsAtOnceWhenTheCardGoes) {
    test::ScriptedHttpServer server(
        [](const test::SeenRequest&) { return test::Reply{.status = 200, .hang = true}; });
    serve_from(server);
    settings.tle_timeout = 600.0;
    card->btn_update_elements->click();
    ASSERT_TRUE(server.wait_for_requests(1));
    const auto before = std::chrono::steady_clock::now();
    card.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - before, 5s);
    QApplication::processEvents();  // what the stopped download handed over finds no card
    EXPECT_FALSE(std::filesystem::exists(dir.path() / ELEMENTS_CACHE_FILE));
}

}  // namespace
}  // namespace talvori
