// The window's download of elements on a thread of its own: its outcome handed over once, and a
// download under way stopped at once when the fetch goes. ThreadSanitizer runs these.
#include "elements_fetch.hpp"

#include <gtest/gtest.h>

#include <future>

#include "elements_test_data.hpp"
#include "scripted_http_server.hpp"
#include "temp_dir.hpp"

namespace talvori {
namespace {

using namespace std::chrono_literals;

// The fetch tests share this fixture: a temporary cache for NORAD ID 28057 and an instant one day
// after its epoch.
class ElementsFetchTest : public ::testing::Test {
  protected:
    // A fixed URL with no placeholder, so no ID is substituted here.
    std::string url_of(const test::ScriptedHttpServer& server) const {
        return "http://127.0.0.1:" + std::to_string(server.port()) + "/gp.php";
    }
    test::TempDir dir;
    ElementsPlace place{.tle_option = {},
                        .tle_path = {},
                        .cache = dir.path() / ELEMENTS_CACHE_FILE,
                        .norad_id = 28057};
    RxTime now = test::EPOCH_28057 + 24h;
};

TEST_F(ElementsFetchTest, TheOutcomeIsHandedOverOnceFromItsThread) {
    test::ScriptedHttpServer server([](const test::SeenRequest&) {
        return test::Reply{.status = 200, .body = test::OMM_28057};
    });
    // The callback fulfils a promise, so the test waits for the outcome without polling; a second
    // call would make set_value throw.
    std::promise<ElementsDownload> outcome;
    const auto caller = std::this_thread::get_id();
    // Written on the fetch's thread and read only after the block closes and the fetch is gone.
    std::thread::id ran_on;
    {
        ElementsFetch fetch(url_of(server), place, {.connect = 5s, .total = 5s}, now,
                            [&](ElementsDownload got) {
                                ran_on = std::this_thread::get_id();
                                outcome.set_value(std::move(got));
                            });
        auto got = outcome.get_future();
        ASSERT_EQ(got.wait_for(10s), std::future_status::ready);
        const ElementsDownload download = got.get();
        ASSERT_TRUE(download.saved.has_value()) << download.error;
        EXPECT_EQ(download.saved->elements.catalog_number, 28057u);
    }
    // The callback ran on a thread other than the caller's.
    EXPECT_NE(ran_on, caller);
    EXPECT_TRUE(std::filesystem::exists(place.cache));
}

TEST_F(ElementsFetchTest, ADownloadUnderWayIsStoppedWhenTheFetchGoes) {
    // The server takes the request and never replies, so only the stop can end this download.
    test::ScriptedHttpServer server(
        [](const test::SeenRequest&) { return test::Reply{.status = 200, .hang = true}; });
    std::string error;
    const auto before = std::chrono::steady_clock::now();
    {
        // The long timeouts mean only the fetch's destruction can end the download within the 10 s
        // checked below.
        ElementsFetch fetch(url_of(server), place, {.connect = 60s, .total = 600s}, now,
                            [&](ElementsDownload got) { error = got.error; });
        // Waits until the request has reached the server before the fetch is destroyed.
        ASSERT_TRUE(server.wait_for_requests(1));
    }
    EXPECT_LT(std::chrono::steady_clock::now() - before, 10s);
    // Even when stopped, the callback is called, with the URL followed by ": stopped".
    EXPECT_EQ(error, url_of(server) + ": stopped");
    // A stopped download writes no cache.
    EXPECT_FALSE(std::filesystem::exists(place.cache));
}

}  // namespace
}  // namespace talvori
