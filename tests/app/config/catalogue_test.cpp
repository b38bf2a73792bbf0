/*
 * Checks the translation catalogue: exactly two language tables, "en" and "pt", holding the same
 * keys, and t() falling back from an unknown or empty language to English and from an unknown key
 * to the key itself. The counter text must end exactly where the caller appends the number.
 */
#include "catalogue.hpp"

#include <gtest/gtest.h>

#include <string>

namespace talvori {
namespace {

TEST(Catalogue, BothTablesHoldTheSameKeys) {
    const TextTable& en = TRANSLATIONS.at("en");
    const TextTable& pt = TRANSLATIONS.at("pt");
    ASSERT_EQ(TRANSLATIONS.size(), 2u);
    // Equal sizes plus every English key being found in the Portuguese table means the two key
    // sets are identical, with no extra key on either side.
    ASSERT_EQ(pt.size(), en.size());
    for (const auto& [key, text] : en) EXPECT_TRUE(pt.contains(key)) << key;
}

TEST(Catalogue, LookupFallsBackToEnglishThenToTheKey) {
    struct Case {
        std::string_view lang, key, expected;
    };
    const Case cases[] = {
        {"pt", "connect", "Conectar AGWPE"},
        {"en", "connect", "Connect AGWPE"},
        {"fr", "connect", "Connect AGWPE"},  // a hand-edited language code
        {"", "nav_logs", "Logs"},
        {"en", "no_such_key", "no_such_key"},
        {"pt", "no_such_key", "no_such_key"},
        {"pt", "app_title", "🛰️ Talvori-1 Decoder V1.0 by QN5RVA"},
    };
    for (const auto& c : cases) EXPECT_EQ(t(c.lang, c.key), c.expected) << c.lang << "/" << c.key;
}

TEST(Catalogue, PacketCounterTextIsFollowedDirectlyByTheCount) {
    EXPECT_EQ(std::string(t("en", "packets")) + "12", "Packets: 12");
    EXPECT_EQ(std::string(t("pt", "packets")) + "12", "Pacotes: 12");
}

}  // namespace
}  // namespace talvori
