/*
 * Runs SidsClient and HttpConnection against a ScriptedHttpServer on loopback. It checks the exact
 * form of a post, and how each status maps to accepted, refused or temporary with its reason and
 * Retry-After. It also covers the cap on a kept body, refused connections and time-outs as
 * temporary, one kept-alive connection for many sends, and stop() ending a request in flight.
 */
#include "sids_client.hpp"

#include <gtest/gtest.h>

#include <future>

#include "scripted_http_server.hpp"

namespace talvori {
namespace {

using test::created;
using test::Reply;
using test::ScriptedHttpServer;
using Kind = SidsOutcome::Kind;

// Negative coordinates, so the expected form shows 23.50000S and 46.25000W; the space in the
// callsign comes back decoded.
const SidsStation STATION{
    .norad_id = 99123, .callsign = "PY2 XYZ", .latitude = -23.5, .longitude = -46.25};
// Goes out as upper-case hex, 82A0544C312E30, as it is, having no KISS envelope.
const Bytes FRAME{0x82, 0xA0, 0x54, 0x4C, 0x31, 0x2E, 0x30};

TEST(SidsClient, PostsTheFormToTheTelemetryEndpoint) {
    ScriptedHttpServer server([](const auto&) { return created(); });
    SidsClient client(server.url(), STATION);
    EXPECT_EQ(client.send(1788703403560, FRAME).kind, Kind::accepted);
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    const test::SeenRequest& r = requests[0];
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.target, "/api/telemetry/");
    EXPECT_EQ(r.headers.at("content-type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(r.headers.count("authorization"), 0u);
    const FormFields expected{
        {"noradID", "99123"},
        {"source", "PY2 XYZ"},
        {"timestamp", "2026-09-06T14:03:23.560Z"},
        {"frame", "82A0544C312E30"},
        {"locator", "longLat"},
        {"longitude", "46.25000W"},
        {"latitude", "23.50000S"},
        {"version", "1.0"},
    };
    EXPECT_EQ(r.form(), expected);
}

TEST(SidsClient, AnswersAreAcceptedRefusedOrTemporary) {
    struct Case {
        Reply reply;
        Kind kind;
        std::string reason;
        std::optional<std::chrono::seconds> retry_after;
    };
    // 404 is refused like 400, while 408, 429 and 5xx are temporary. A reason is "HTTP <status>"
    // plus ": " and the body when there is one. The 400 body's newline comes back as a space, and
    // the 4 MiB body is cut to 200 characters and "...".
    const Case cases[] = {
        {{.status = 201}, Kind::accepted, "", {}},
        {{.status = 400, .body = "{\"frame\":[\"invalid\"]}\n"},
         Kind::refused,
         "HTTP 400: {\"frame\":[\"invalid\"]} ",
         {}},
        {{.status = 404}, Kind::refused, "HTTP 404", {}},
        {{.status = 408}, Kind::temporary, "HTTP 408", {}},
        {{.status = 429, .headers = {{"Retry-After", "120"}}},
         Kind::temporary,
         "HTTP 429",
         std::chrono::seconds(120)},
        {{.status = 500, .body = "oops"}, Kind::temporary, "HTTP 500: oops", {}},
        {{.status = 503}, Kind::temporary, "HTTP 503", {}},
        {{.status = 400, .body = std::string(4 << 20, 'x')},
         Kind::refused,
         "HTTP 400: " + std::string(200, 'x') + "...",
         {}},
    };
    for (const Case& c : cases) {
        // A fresh server for each case, answering every request with that case's reply.
        ScriptedHttpServer server([&](const auto&) { return c.reply; });
        const SidsOutcome got = SidsClient(server.url(), STATION).send(0, FRAME);
        EXPECT_EQ(got.kind, c.kind) << c.reply.status;
        EXPECT_EQ(got.reason, c.reason) << c.reply.status;
        EXPECT_EQ(got.retry_after, c.retry_after) << c.reply.status;
    }
}

// A large body is read to its end, but only its first 64 KiB are kept.
TEST(HttpConnection, KeepsAtMostTheBodyLimit) {
    ScriptedHttpServer server(
        [](const auto&) { return Reply{.status = 400, .body = std::string(4 << 20, 'x')}; });
    HttpConnection http({}, "test");
    const HttpResponse r = http.post_form(server.url(), "a=1");
    EXPECT_EQ(r.status, 400);
    EXPECT_EQ(r.body, std::string(HTTP_BODY_LIMIT, 'x'));
}

TEST(SidsClient, ARefusedConnectionIsTemporary) {
    // Never opened, so connecting to its bound port is refused.
    ScriptedHttpServer closed([](const auto&) { return created(); }, false);
    const SidsOutcome got = SidsClient(closed.url(), STATION).send(0, FRAME);
    EXPECT_EQ(got.kind, Kind::temporary);
    EXPECT_NE(got.reason, "");
}

TEST(SidsClient, AServerThatNeverAnswersTimesOutAsTemporary) {
    ScriptedHttpServer server([](const auto&) { return Reply{.hang = true}; });
    // The 300 ms total ends the wait well before the connect limit matters; "imeout" matches
    // either capitalisation.
    SidsClient client(
        server.url(), STATION,
        {.connect = std::chrono::milliseconds(1000), .total = std::chrono::milliseconds(300)});
    const SidsOutcome got = client.send(0, FRAME);
    EXPECT_EQ(got.kind, Kind::temporary);
    EXPECT_NE(got.reason.find("imeout"), std::string::npos) << got.reason;
    // Proves the client also closed the held connection once it gave up.
    EXPECT_TRUE(server.wait_for_hang_closed());
}

TEST(SidsClient, RequestsShareOneKeptAliveConnection) {
    ScriptedHttpServer server([](const auto&) { return created(); });
    SidsClient client(server.url(), STATION);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(client.send(i, FRAME).kind, Kind::accepted);
    // All five sends went over the first accepted connection.
    EXPECT_EQ(server.connections(), 1);
}

TEST(SidsClient, StopEndsARequestThatHangs) {
    ScriptedHttpServer server([](const auto&) { return Reply{.hang = true}; });
    SidsClient client(server.url(), STATION);  // the full 30 s time-out
    auto sent = std::async(std::launch::async, [&] { return client.send(0, FRAME); });
    // Waits until the request has reached the server, so stop() meets a request in flight rather
    // than one not yet sent.
    ASSERT_TRUE(server.wait_for_requests(1));
    client.stop();
    // Far below the time-out: the stop ended it, not the clock.
    ASSERT_EQ(sent.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_EQ(sent.get().kind, Kind::stopped);
    EXPECT_EQ(client.send(0, FRAME).kind, Kind::stopped);  // and every later one
}

}  // namespace
}  // namespace talvori
