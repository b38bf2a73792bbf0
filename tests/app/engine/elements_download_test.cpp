// --update-tle's download through a real HTTP server on loopback: the reply checked before it
// replaces the cache, and every failure leaving the cache as it was.
#include "elements_download.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "elements_test_data.hpp"
#include "scripted_http_server.hpp"
#include "temp_dir.hpp"

namespace talvori {
namespace {

using namespace std::chrono_literals;
using test::Reply;
using test::ScriptedHttpServer;

// Each {norad_id} in the template is replaced with the ID. An ID of 0 counts as none, so a
// template that needs one gives no URL, while a template without the placeholder comes back
// unchanged.
TEST(ElementsUrl, TheNoradIdTakesItsPlaceOrTheUrlIsRefusedWithoutOne) {
    EXPECT_EQ(elements_url(DEFAULT_TLE_URL, 28057),
              "https://celestrak.org/NORAD/elements/gp.php?CATNR=28057&FORMAT=JSON");
    EXPECT_EQ(elements_url("https://db.satnogs.org/api/tle/?norad_cat_id={norad_id}", 123456789),
              "https://db.satnogs.org/api/tle/?norad_cat_id=123456789");
    // Every placeholder is replaced, not only the first: with 7, two placeholders give two 7s.
    EXPECT_EQ(elements_url("http://x/{norad_id}/{norad_id}", 7), "http://x/7/7");
    EXPECT_FALSE(elements_url(DEFAULT_TLE_URL, 0).has_value());
    EXPECT_EQ(elements_url("http://x/elements.txt", 0), "http://x/elements.txt");
}

// The download tests share this fixture: a temporary directory holding the cache, and a place for
// NORAD ID 28057 with no option or setting.
class ElementsDownloadTest : public ::testing::Test {
  protected:
    std::string cache_text() {
        std::ostringstream text;
        text << std::ifstream(place.cache).rdbuf();
        return text.str();
    }
    // Builds a loopback URL on the scripted server's port through elements_url itself, so the
    // request target also checks the substitution: with 28057 it is /gp.php?CATNR=28057.
    std::string url_of(const ScriptedHttpServer& server) {
        return *elements_url(
            "http://127.0.0.1:" + std::to_string(server.port()) + "/gp.php?CATNR={norad_id}",
            place.norad_id);
    }
    test::TempDir dir;
    ElementsPlace place{.tle_option = {},
                        .tle_path = {},
                        .cache = dir.path() / ELEMENTS_CACHE_FILE,
                        .norad_id = 28057};
    // Short timeouts keep a test from waiting long on a server that never answers.
    HttpTimeouts timeouts{.connect = 5s, .total = 5s};
    // Two days after the element epoch, so a saved set's age comes out near 2.0 days.
    RxTime now = test::EPOCH_28057 + 24h * 2;
};

TEST_F(ElementsDownloadTest, AGoodReplyBecomesTheCacheWithItsEpochAndAge) {
    ScriptedHttpServer server(
        [](const test::SeenRequest&) { return Reply{.status = 200, .body = test::OMM_28057}; });
    const ElementsDownload got = download_elements(url_of(server), place, timeouts, now);
    ASSERT_TRUE(got.saved.has_value()) << got.error;
    EXPECT_EQ(got.saved->elements.name, "CBERS 2");
    EXPECT_NEAR(got.saved->age_days, 2.0, 0.01);
    // The cache holds the reply body exactly as served.
    EXPECT_EQ(cache_text(), test::OMM_28057);
    const auto seen = server.requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "GET");
    // The path and query reach the server with the ID already substituted.
    EXPECT_EQ(seen[0].target, "/gp.php?CATNR=28057");
    // SatNOGS DB's form (the TLE in tle0..tle2) is read as well.
    ScriptedHttpServer satnogs([](const test::SeenRequest&) {
        return Reply{.status = 200,
                     .body = R"([{"tle0":"0 CBERS 2","tle1":")" + test::TLE_28057.substr(0, 69) +
                             R"(","tle2":")" + test::TLE_28057.substr(70, 69) + R"("}])"};
    });
    // The tle0..tle2 form must give the same catalogue number as the OMM reply.
    const ElementsDownload tle = download_elements(url_of(satnogs), place, timeouts, now);
    ASSERT_TRUE(tle.saved.has_value()) << tle.error;
    EXPECT_EQ(tle.saved->elements.catalog_number, 28057u);
}

TEST_F(ElementsDownloadTest, AFailureIsOneLineAndLeavesTheCacheAsItWas) {
    // Seeds the cache so each failing case can show it was left as it was.
    std::ofstream(place.cache) << "the elements of yesterday";
    std::string other_object = test::OMM_28057;
    // Only the first "28057" becomes "28058": well-formed elements of another object, which must
    // be refused.
    other_object.replace(other_object.find("28057"), 5, "28058");
    struct Case {
        Reply reply;
        std::string says;
    };
    // Each case pairs a reply with a fragment its error must contain. The 404 body's newline must
    // come out as a space, and the last body is 10 bytes over HTTP_BODY_LIMIT.
    const Case cases[] = {
        {{.status = 404, .body = "Not found\nat all"}, "HTTP 404: Not found at all"},
        {{.status = 500}, "HTTP 500"},
        {{.status = 200, .body = "No GP data found"}, "the reply holds no elements"},
        {{.status = 200, .body = "[]"}, "no element set in the text"},
        {{.status = 200, .body = other_object}, "no element set of NORAD ID 28057"},
        {{.status = 200, .body = std::string(HTTP_BODY_LIMIT + 10, ' ')}, "longer than 64 KiB"},
    };
    for (const Case& c : cases) {
        // A fresh server for each case; the lambda captures c by reference, which holds because
        // the server lives only within this iteration.
        ScriptedHttpServer server([&](const test::SeenRequest&) { return c.reply; });
        const ElementsDownload got = download_elements(url_of(server), place, timeouts, now);
        EXPECT_FALSE(got.saved.has_value()) << c.says;
        EXPECT_NE(got.error.find(c.says), std::string::npos) << got.error;
        // However the reply is shaped, the error stays on one line.
        EXPECT_EQ(got.error.find('\n'), std::string::npos) << got.error;
        EXPECT_EQ(cache_text(), "the elements of yesterday");
    }
    // A port that refuses connections.
    ScriptedHttpServer closed([](const test::SeenRequest&) { return Reply{}; }, false);
    const ElementsDownload refused = download_elements(url_of(closed), place, timeouts, now);
    EXPECT_FALSE(refused.saved.has_value());
    // A connection failure's error must name the host it tried.
    EXPECT_NE(refused.error.find("127.0.0.1"), std::string::npos) << refused.error;
    EXPECT_EQ(cache_text(), "the elements of yesterday");
}

}  // namespace
}  // namespace talvori
