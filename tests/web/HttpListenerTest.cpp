/*
 * Tests HttpAddress and HttpListener. HttpAddress parses and prints IPv4 and bracketed IPv6
 * "host:port" text and detects loopback addresses. The listener routes by method, by exact path
 * and by longest prefix, and hands the query, cookies, headers, body and peer address to the
 * handler. It adds default headers and answers with fixed codes for unknown paths, wrong methods
 * and oversized bodies. It also keeps serving after a handler throws and gives a clear error for a
 * port in use. The fixture binds to loopback port 0, and Url reads back the port actually bound.
 */
#include <gtest/gtest.h>

#include "base/EventLog.h"
#include "tests/support/common/CaptureLink.h"
#include "tests/support/common/ExpectError.h"
#include "tests/support/net/HttpClient.h"
#include "web/HttpListener.h"

namespace zz::test {
namespace {

TEST(HttpAddressTest, ParsesNumericHostsAndTellsLoopback) {
    struct Case {
        const char* text;
        const char* host;
        uint16_t port;
        bool loopback;
    };
    for (const Case& c :
         {Case{"127.0.0.1:9468", "127.0.0.1", 9468, true},
          Case{"127.4.5.6:80", "127.4.5.6", 80, true}, Case{"0.0.0.0:8080", "0.0.0.0", 8080, false},
          Case{"192.168.1.5:1", "192.168.1.5", 1, false}, Case{"[::1]:9468", "::1", 9468, true},
          Case{"[::]:0", "::", 0, false}}) {
        const HttpAddress address = HttpAddress::Parse(c.text);
        EXPECT_EQ(address.host, c.host) << c.text;
        EXPECT_EQ(address.port, c.port) << c.text;
        EXPECT_EQ(address.IsLoopback(), c.loopback) << c.text;
        EXPECT_EQ(address.ToString(), c.text);
    }
    // The rejected forms are: a host name, a missing or empty port, a port above 65535, trailing
    // text, unbracketed IPv6, no colon after the bracket, and a negative port. All give one
    // message that quotes the input.
    for (const char* bad : {"", "localhost:80", "127.0.0.1", "127.0.0.1:", "127.0.0.1:65536",
                            "127.0.0.1:80x", "::1:80", "[::1]80", "1.2.3.4:-1"}) {
        EXPECT_ZZ_ERROR(HttpAddress::Parse(bad),
                        std::string("Niepoprawny adres nasłuchu HTTP (httpaddr): \"") + bad +
                            "\"; oczekiwano adresu IP i portu, np. 127.0.0.1:9468");
    }
}

class HttpListenerTest : public ::testing::Test {
protected:
    HttpListenerOptions Options() {
        HttpListenerOptions options;
        // Port 0 lets the system choose a free port, which listener.Port() reports.
        options.address = HttpAddress::Parse("127.0.0.1:0");
        // 1024 is the limit that the 1025-byte body below exceeds by one byte.
        options.maxBody = 1024;
        return options;
    }
    std::string Url(const HttpListener& listener, const std::string& path) {
        return "http://127.0.0.1:" + std::to_string(listener.Port()) + path;
    }
};

TEST_F(HttpListenerTest, RoutesByMethodAndLongestPathAndHandsOverTheRequest) {
    HttpRoutes routes;
    routes.Add("GET", "/exact", [](const HttpRequest& r) {
        return HttpResponse::Text(200, "exact " + r.Query("a") + " " + r.Cookie("s") + " " +
                                           r.Header("x-test") + " " + r.peer);
    });
    routes.AddPrefix("GET", "/jobs/",
                     [](const HttpRequest& r) { return HttpResponse::Text(200, "job " + r.path); });
    // Registered after the shorter "/jobs/" prefix, so /jobs/sent/7 reaching this handler shows
    // that the longest prefix wins.
    routes.AddPrefix("GET", "/jobs/sent/", [](const HttpRequest& r) {
        return HttpResponse::Text(200, "sent " + r.path);
    });
    routes.Add("POST", "/echo", [](const HttpRequest& r) {
        return HttpResponse::Json(201, "{\"body\":\"" + r.body + "\"}");
    });
    // routes is captured by reference and is declared first, so it outlives the listener.
    HttpListener listener(Options(), [&](const HttpRequest& r) { return routes.Dispatch(r); });

    // The percent-encoded UTF-8 query must arrive decoded. "X-Test" is read back as "x-test", and
    // peer is the client's IP address.
    HttpReply exact = Fetch({"GET",
                             Url(listener, "/exact?a=%C5%BC%C3%B3%C5%82w"),
                             "",
                             {{"Cookie", "s=abc"}, {"X-Test", "t"}}});
    EXPECT_EQ(exact.status, 200);
    EXPECT_EQ(exact.body, "exact żółw abc t 127.0.0.1");
    // These headers come from the listener, since the handler only set a text body.
    EXPECT_EQ(exact.headers["cache-control"], "no-store");
    EXPECT_EQ(exact.headers["x-content-type-options"], "nosniff");
    EXPECT_EQ(Get(Url(listener, "/jobs/12")).body, "job /jobs/12");
    EXPECT_EQ(Get(Url(listener, "/jobs/sent/7")).body, "sent /jobs/sent/7");

    HttpReply echo = Fetch({"POST", Url(listener, "/echo"), "x=1&y=2", {}});
    EXPECT_EQ(echo.status, 201);
    EXPECT_EQ(echo.headers["content-type"], "application/json");
    EXPECT_EQ(echo.body, "{\"body\":\"x=1&y=2\"}");

    EXPECT_EQ(Get(Url(listener, "/nowhere")).status, 404);
    // A known path with the wrong method gives 405, not 404.
    EXPECT_EQ(Get(Url(listener, "/echo")).status, 405);
    EXPECT_EQ(Fetch({"POST", Url(listener, "/echo"), std::string(1025, 'x'), {}}).status, 413);
}

TEST_F(HttpListenerTest, AFailingHandlerIsAnErrorRowAndA500AndTheListenerGoesOn) {
    CaptureLink link;
    EventLog::Instance().Attach(&link);
    int calls = 0;
    HttpListener listener(Options(), [&](const HttpRequest&) -> HttpResponse {
        // Only the first call throws, so the next request shows whether the listener kept serving.
        if (++calls == 1) {
            throw Error("Brak połączenia z bazą danych");
        }
        return HttpResponse::Text(200, "ok");
    });
    const HttpReply failed = Get(Url(listener, "/metrics"));
    EXPECT_EQ(failed.status, 500);
    EXPECT_EQ(failed.body, "Błąd wewnętrzny serwera\n");
    EXPECT_EQ(Get(Url(listener, "/metrics")).body, "ok");
    EventLog::Instance().Detach();
    bool logged = false;
    for (const auto& row : EventLog::Instance().Rows()) {
        // Only the end of the row text is checked, so whatever comes before the method and path is
        // not tested.
        logged = logged || row.text.ends_with("HTTP GET /metrics: Brak połączenia z bazą danych");
    }
    EXPECT_TRUE(logged);
}

TEST_F(HttpListenerTest, APortTakenByAnotherListenerIsAClearError) {
    HttpListener first(Options(), [](const HttpRequest&) { return HttpResponse::Text(200, ""); });
    HttpListenerOptions options = Options();
    // Reusing the port the first listener holds must fail in the constructor, with the system's
    // error text appended.
    options.address.port = first.Port();
    EXPECT_ZZ_ERROR(HttpListener(options, [](const HttpRequest&) { return HttpResponse{}; }),
                    "Nie można uruchomić nasłuchu HTTP na 127.0.0.1:" +
                        std::to_string(first.Port()) + ": Address already in use");
}

}  // namespace
}  // namespace zz::test
