/*
 * Drives AnthropicClient::sendMessage over real HTTP against a loopback server that plays scripted
 * replies. A test queues a reply, sends, and then compares the returned text, the exception, or
 * the requests and connections the server recorded. Failures come in kinds that are kept apart:
 * APIError for a bad status, shape or endpoint and for a reply that is not HTTP, GatewayJsonError
 * for a 200 body that does not parse, GatewayTransportError when no complete answer arrives, and
 * std::invalid_argument for unusable arguments. The fixture builds a new server for each test, so
 * its queue and counts start empty.
 */
#include "gateway/anthropic_client.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "support/loopback_http_server.h"
#include "support/repeated_text.h"

namespace vibeloom {
namespace {

using namespace std::chrono_literals;
using test_support::LoopbackHttpServer;
using test_support::ScriptedReply;
using json = nlohmann::json;
using ::testing::HasSubstr;
using ::testing::Not;

// 64 characters: the same 16 hex digits four times over. Tests below cut slices from it to look
// for partial leaks.
const std::string kToken = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

// dump() escapes quotes and control characters but throws on invalid UTF-8, so text must be valid.
// Bodies with bad bytes are written out by hand instead.
std::string answerWithText(const std::string& text) {
    return json{{"id", "msg_1"},
                {"type", "message"},
                {"role", "assistant"},
                {"content", json::array({{{"type", "text"}, {"text", text}}})},
                {"stop_reason", "end_turn"},
                {"usage", {{"input_tokens", 10}, {"output_tokens", 5}}}}
        .dump();
}

using testing::repeat;

class AnthropicClientTest : public ::testing::Test {
  protected:
    GatewaySettings settings() const { return {server.url(), kToken}; }

    // Fixes the model, the token limit and the endpoint name, so that a test states only what it
    // varies. The 10 s default bounds a test whose answer does not come.
    std::string send(std::string_view prompt = "Describe them.",
                     AnthropicClient::Timeout timeout = 10s) {
        return AnthropicClient::sendMessage(settings(), prompt, "claude-haiku-4-5-20251001", 220,
                                            "personality", timeout);
    }

    // The APIError text of one request answered by reply; fails the test when
    // the request ends any other way.
    std::string apiErrorFor(ScriptedReply reply) {
        server.enqueue(std::move(reply));
        // APIError is caught first because the std::exception handler would take it as well.
        // Failures are recorded with ADD_FAILURE, since FAIL() returns without a value and cannot
        // stand in a function that returns a string.
        try {
            send();
        } catch (const AnthropicClient::APIError& e) {
            return e.message();
        } catch (const std::exception& e) {
            ADD_FAILURE() << "expected APIError, got: " << e.what();
            return {};
        }
        ADD_FAILURE() << "expected APIError, got an answer";
        return {};
    }

    LoopbackHttpServer server;
};

// --- The request ------------------------------------------------------------

TEST_F(AnthropicClientTest, SendsOnePostWithTheFourHeadersInOrder) {
    server.enqueue(ScriptedReply::json(answerWithText("ok")));
    AnthropicClient::sendMessage(settings(), "hi", "claude-sonnet-4-6", 9000, "life-analysis",
                                 300s);

    const auto requests = server.requests();
    // Must stop the test on failure, as requests[0] is read next.
    ASSERT_EQ(requests.size(), 1u);
    const auto& request = requests[0];
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.target, "/messages");

    const std::vector<std::pair<std::string, std::string>> expected = {
        {"X-App-Token", kToken},
        {"X-Endpoint", "life-analysis"},
        {"anthropic-version", "2023-06-01"},
        {"Content-Type", "application/json"},
    };
    // Collects the expected headers in the order they arrived and passes over those an HTTP
    // library adds, such as Host. Comparing the two lists then checks the values, the order and
    // that none is sent twice.
    std::vector<std::pair<std::string, std::string>> ours;
    for (const auto& header : request.headers) {
        for (const auto& wanted : expected) {
            if (header.first == wanted.first)
                ours.push_back(header);
        }
    }
    EXPECT_EQ(ours, expected);
    EXPECT_FALSE(request.header("Cookie"));
    EXPECT_FALSE(request.header("Authorization"));
    // Some HTTP libraries add Expect: 100-continue to a post and then wait for the server's
    // go-ahead.
    EXPECT_FALSE(request.header("Expect"));

    const json body = json::parse(request.body);
    // Key order does not matter to this comparison, but an extra or missing field makes it fail.
    EXPECT_EQ(body, (json{{"model", "claude-sonnet-4-6"},
                          {"max_tokens", 9000},
                          {"messages", json::array({{{"role", "user"}, {"content", "hi"}}})}}));
    // 9000 and 9000.0 compare equal as json values, so the integer type needs a check of its own.
    EXPECT_TRUE(body["max_tokens"].is_number_integer());
}

TEST_F(AnthropicClientTest, PromptTravelsAsOnePlainJsonString) {
    // The explicit length 30 carries the control character prompt past its inner NUL. It takes in
    // the literal's closing NUL too, as 29 characters are written out.
    const std::vector<std::string> prompts = {
        "first line\nsecond line\r\nthird\tcolumn",
        "she said \"no\" \\ then 'yes' / maybe",
        "Ünïcödé, 日本語, emoji 👨‍👩‍👧‍👦 and 🇫🇷, e\u0301",
        std::string("control \x01\x1f and a NUL \0 inside", 30),
        "",
        // A life-analysis prompt runs to tens of kilobytes.
        repeat("A sample message with \"quotes\" and a line break\n", 2000),
    };
    for (const auto& prompt : prompts) {
        server.enqueue(ScriptedReply::json(answerWithText("ok")));
        send(prompt);
        // The loop sends one request per prompt, so the last one recorded belongs to this prompt.
        const auto request = server.requests().back();
        SCOPED_TRACE(prompt.substr(0, 40));

        EXPECT_EQ(request.body.find('\n'), std::string::npos) << "line breaks must be escaped";
        const json body = json::parse(request.body);
        ASSERT_TRUE(body.is_object());
        EXPECT_EQ(body.size(), 3u);
        ASSERT_TRUE(body["messages"].is_array());
        ASSERT_EQ(body["messages"].size(), 1u);
        const json& message = body["messages"][0];
        EXPECT_EQ(message.size(), 2u);
        EXPECT_EQ(message["role"], "user");
        ASSERT_TRUE(message["content"].is_string());
        // Compared byte for byte after decoding, so even composing the e and U+0301 into one code
        // point would fail.
        EXPECT_EQ(message["content"].get<std::string>(), prompt);
    }
}

TEST_F(AnthropicClientTest, InvalidUtf8InPromptIsSentAsReplacementCharacter) {
    server.enqueue(ScriptedReply::json(answerWithText("ok")));
    send("bad \xff byte");
    const json body = json::parse(server.requests().back().body);
    // 0xff cannot occur in UTF-8. One U+FFFD, the bytes EF BF BD, takes its place and the text
    // around it stays.
    EXPECT_EQ(body["messages"][0]["content"], "bad \xEF\xBF\xBD byte");
}

// --- Answers ----------------------------------------------------------------

TEST_F(AnthropicClientTest, ReturnsTheFirstBlockTextTrimmed) {
    struct Case {
        std::string body;
        std::string expected;
    };
    // Trimming touches only the ends: the line break inside the second answer stays. The last case
    // nests 40 arrays and is read, while the next test has the same shape with 100 and is refused,
    // so the nesting limit lies between the two.
    const std::vector<Case> cases = {
        {answerWithText("  Warm and quick.  \n"), "Warm and quick."},
        {answerWithText("\n\t Two lines\ninside \r\n"), "Two lines\ninside"},
        // No-break space, line separator and ideographic space are white space too.
        {answerWithText("\u00A0\u2028Spaced\u3000"), "Spaced"},
        // Later blocks, the stop reason and usage are ignored; a cut-short
        // answer is returned as it is.
        {R"({"content":[{"type":"text","text":"first"},{"type":"text","text":"second"}],
             "stop_reason":"max_tokens","usage":{"output_tokens":220}})",
         "first"},
        {R"({"content":[{"text":""}]})", ""},
        // Nesting a real answer never reaches is still read.
        {R"({"content":[{"text":"nested"}],"meta":)" + repeat("[", 40) + repeat("]", 40) + "}",
         "nested"},
    };
    for (const auto& c : cases) {
        server.enqueue(ScriptedReply::json(c.body));
        EXPECT_EQ(send(), c.expected) << c.body;
    }
}

TEST_F(AnthropicClientTest, WrongShapeIsUnexpectedApiResponseFormat) {
    // These bodies are well-formed JSON, so it is the shape or the depth that is refused, not the
    // syntax. 8 << 20 is 8 MiB, which makes the last body 16 MiB. It still gets the shape error,
    // where the 17 MiB answer further down is refused for its size, so a lower size limit would
    // change the error here.
    const std::vector<std::string> bodies = {
        "[]",
        "42",
        R"("a string")",
        "null",
        "{}",
        R"({"content":"hello"})",
        R"({"content":{"text":"hello"}})",
        R"({"content":[]})",
        R"({"content":null})",
        // The first block has no text even though a later one does.
        R"({"content":[{"type":"tool_use"},{"type":"text","text":"later"}]})",
        R"({"content":[{"text":5}]})",
        R"({"content":[{"text":null}]})",
        // Every element must be an object, not only the first.
        R"({"content":[{"text":"ok"},"stray"]})",
        R"({"content":[null]})",
        R"({"Content":[{"text":"case matters"}]})",
        // Deep nesting must neither crash nor pass, nor be built before it is refused.
        std::string(100000, '[') + std::string(100000, ']'),
        R"({"content":[{"text":"ok"}],"meta":)" + repeat("[", 100) + repeat("]", 100) + "}",
        std::string(8 << 20, '[') + std::string(8 << 20, ']'),
    };
    for (const auto& body : bodies) {
        // The failure text shows 60 characters, as a whole body can run to megabytes.
        EXPECT_EQ(apiErrorFor(ScriptedReply::json(body)), "Unexpected API response format")
            << body.substr(0, 60);
    }
}

TEST_F(AnthropicClientTest, BodyThatIsNotJsonGivesTheParserErrorNotApiError) {
    // The last body would parse but for the raw 0xff inside its string. Invalid UTF-8 is thus an
    // error in an answer, while in a prompt it is replaced and in a proxy error it empties the
    // quoted body.
    const std::vector<std::string> bodies = {
        "",
        "<html><body>Bad gateway</body></html>",
        R"({"content":[{"text":"cut off)",
        R"({"content":[{"text":"ok"}]} trailing)",
        "{\"content\":[{\"text\":\"bad \xff byte\"}]}",
    };
    for (const auto& body : bodies) {
        server.enqueue(ScriptedReply::json(body));
        try {
            send();
            // Only records the failure, so the remaining bodies are still tried.
            ADD_FAILURE() << "accepted: " << body;
        } catch (const GatewayJsonError& e) {
            EXPECT_THAT(e.what(), HasSubstr("not valid JSON")) << body;
        } catch (const std::exception& e) {
            ADD_FAILURE() << "expected GatewayJsonError for " << body << ", got: " << e.what();
        }
    }
}

// --- Status other than 200 ----------------------------------------------------

TEST_F(AnthropicClientTest, AnyStatusBut200IsAProxyError) {
    struct Case {
        int status;
        std::string body;
        std::string expected;
    };
    // The status alone decides: the 201 body would be a good answer under 200, yet it is quoted,
    // not read. In the last case ED A0 80 would decode to U+D800, a surrogate, which UTF-8 does
    // not allow.
    const std::vector<Case> cases = {
        {201, answerWithText("created is not ok"),
         "Proxy error 201: " + answerWithText("created is not ok")},
        {204, "", "Proxy error 204: "},
        {404, "", "Proxy error 404: "},
        {401, R"({"error":"bad token"})", R"(Proxy error 401: {"error":"bad token"})"},
        {429, "slow down", "Proxy error 429: slow down"},
        {502, "upstream \xF0\x9F\x94\xA5 down", "Proxy error 502: upstream \xF0\x9F\x94\xA5 down"},
        // Not valid UTF-8: the body counts as empty.
        {500, "broken \xff\xfe body", "Proxy error 500: "},
        {500, "\xED\xA0\x80 encoded surrogate", "Proxy error 500: "},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(apiErrorFor(ScriptedReply::withStatus(c.status, c.body)), c.expected);
    }
}

TEST_F(AnthropicClientTest, ProxyErrorKeepsTheFirst200UserPerceivedCharacters) {
    // Seven code points that count as one character: four people of 4 bytes and three joiners of 3
    // bytes, 25 bytes in all.
    const std::string family = "\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466";
    // Two regional indicators make one flag. A cut by code points would keep 100 flags where 200
    // are expected.
    const std::string flag = "\U0001F1EB\U0001F1F7";
    const std::string thumbsUpDark = "\U0001F44D\U0001F3FF";
    struct Case {
        const char* name;
        std::string body;
        std::string kept;
    };
    // The kept texts also stay below the cap of 2048 bytes that a later test checks. The longest
    // is 200 Hangul syllables of 9 bytes, 1800 in all.
    const std::vector<Case> cases = {
        {"ascii", std::string(1000, 'x'), std::string(200, 'x')},
        {"ZWJ family as the 200th character", std::string(199, 'a') + family + "bbb",
         std::string(199, 'a') + family},
        {"ZWJ family as the 201st character", std::string(200, 'a') + family,
         std::string(200, 'a')},
        {"flags straddling the cut", repeat(flag, 500), repeat(flag, 200)},
        {"skin tone modifiers", repeat(thumbsUpDark, 300), repeat(thumbsUpDark, 200)},
        {"combining accents", repeat("e\u0301", 300), repeat("e\u0301", 200)},
        {"CR LF is one character", std::string(199, 'a') + "\r\nzzz",
         std::string(199, 'a') + "\r\n"},
        {"Hangul syllables from jamo", repeat("\u1100\u1161\u11A8", 250),
         repeat("\u1100\u1161\u11A8", 200)},
        {"exactly 200", std::string(200, 'q'), std::string(200, 'q')},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(apiErrorFor(ScriptedReply::withStatus(500, c.body)), "Proxy error 500: " + c.kept)
            << c.name;
    }
}

TEST_F(AnthropicClientTest, ARedirectIsNotFollowed) {
    LoopbackHttpServer elsewhere;
    // A client that followed Location would come back with this answer, and apiErrorFor would
    // report it as a failure.
    elsewhere.enqueue(ScriptedReply::json(answerWithText("should not be asked")));
    for (int status : {301, 302, 307, 308}) {
        ScriptedReply redirect = ScriptedReply::withStatus(status, "moved");
        redirect.headers.emplace_back("Location", elsewhere.url());
        EXPECT_EQ(apiErrorFor(redirect), "Proxy error " + std::to_string(status) + ": moved");
    }
    EXPECT_TRUE(elsewhere.requests().empty());
}

// --- No answer ----------------------------------------------------------------

TEST_F(AnthropicClientTest, AReplyThatIsNotHttpIsNoHttpResponse) {
    // Two of these begin like HTTP, but one has no status code and the other has four digits. A
    // status code is exactly three digits, so they count as no HTTP response either.
    const std::vector<std::string> replies = {
        "SSH-2.0-OpenSSH_9.2\r\nnot http at all\r\n",
        "HTTP/1.1 OK\r\n\r\n",
        "HTTP/1.1 2000 Too Many Digits\r\nContent-Length: 0\r\n\r\n",
        std::string("\0\x01\x02binary", 9),
    };
    for (const auto& reply : replies) {
        EXPECT_EQ(apiErrorFor(ScriptedReply::raw(reply)), "No HTTP response") << reply;
    }
}

TEST_F(AnthropicClientTest, RefusedConnectionIsATransportError) {
    // Nothing listens on this port, so the connection is refused at once and the 5 s timeout plays
    // no part.
    const std::uint16_t port = test_support::unusedLoopbackPort();
    const GatewaySettings closed{"http://127.0.0.1:" + std::to_string(port) + "/messages", kToken};
    try {
        AnthropicClient::sendMessage(closed, "hi", "m", 1, "personality", 5s);
        FAIL() << "expected a transport error";
    } catch (const GatewayTransportError& e) {
        EXPECT_EQ(e.reason(), GatewayTransportError::Reason::cannotConnect);
        EXPECT_THAT(e.what(), HasSubstr("127.0.0.1:" + std::to_string(port)));
    }
}

TEST_F(AnthropicClientTest, HangingUpWithoutAnAnswerIsATransportErrorAndNotRetried) {
    server.enqueue(ScriptedReply::hangUp());
    // Bait for a retry: a second attempt would find this answer and return normally, and it would
    // raise the connection count to 2.
    server.enqueue(ScriptedReply::json(answerWithText("a retry would get this")));
    try {
        send();
        FAIL() << "expected a transport error";
    } catch (const GatewayTransportError& e) {
        EXPECT_EQ(e.reason(), GatewayTransportError::Reason::connectionLost);
    }
    EXPECT_EQ(server.connectionCount(), 1);
}

TEST_F(AnthropicClientTest, AnAnswerThatStallsMidBodyTimesOut) {
    const std::string body = answerWithText(std::string(4000, 'z'));
    // Half of the body arrives and then nothing, so the timeout has to hold while the answer is
    // being read, not just until it starts.
    server.enqueue(ScriptedReply::stalledAfter(body, body.size() / 2));
    const auto start = std::chrono::steady_clock::now();
    try {
        send("hi", 1s);
        FAIL() << "expected a timeout";
    } catch (const GatewayTransportError& e) {
        EXPECT_EQ(e.reason(), GatewayTransportError::Reason::timedOut);
        EXPECT_THAT(e.what(), HasSubstr("did not answer within 1 s"));
    }
    const auto elapsed = std::chrono::steady_clock::now() - start;
    // The lower bound rules out a failure that came before the timeout, with 100 ms of slack for
    // differing clocks. The upper bound lies below the 10 s default of send(), so it also shows
    // that the 1 s was used.
    EXPECT_GE(elapsed, 900ms);
    EXPECT_LT(elapsed, 5s);
    EXPECT_EQ(server.connectionCount(), 1);
}

TEST_F(AnthropicClientTest, TheTimeoutIsForSilenceNotForTheWholeAnswer) {
    // 2.4 s in all, but never more than 0.4 s without a byte.
    const std::string text(600, 'k');
    // The whole answer takes longer than the 1.5 s allowed below, so a timeout counted from the
    // start of the request would fail here.
    server.enqueue(ScriptedReply::trickled(answerWithText(text), 7, 400ms));
    EXPECT_EQ(send("hi", 1.5s), text);
}

TEST_F(AnthropicClientTest, AnOversizedAnswerIsCutOffNotBuffered) {
    // The reply is well-formed and has the right shape, which leaves its size as the one reason to
    // refuse it.
    server.enqueue(ScriptedReply::json(answerWithText(std::string(17 * 1024 * 1024, 'x'))));
    try {
        send();
        FAIL() << "accepted a 17 MiB answer";
    } catch (const GatewayTransportError& e) {
        EXPECT_EQ(e.reason(), GatewayTransportError::Reason::answerTooLarge);
    }
}

TEST_F(AnthropicClientTest, AServerThatDripsBytesIsCutOffAtTheTotalDeadline) {
    // The three values fit twice the timeout plus the smaller of the timeout and 30 s: 120 + 30,
    // 600 + 30 and 0.8 + 0.4. By that measure the trickled answer above has 4.5 s, well over the
    // 2.4 s it takes.
    EXPECT_EQ(AnthropicClient::totalDeadline(60s), 150s);
    EXPECT_EQ(AnthropicClient::totalDeadline(300s), 630s);
    // 0.4 has no exact binary form, so the result is compared with a small tolerance.
    EXPECT_DOUBLE_EQ(AnthropicClient::totalDeadline(0.4s).count(), 1.2);
    // One byte every 50 ms never trips the 0.4 s idle limit; the whole
    // answer would take about 12 s.
    const std::string body = answerWithText(std::string(100, 'd'));
    // As many parts as bytes. At 50 ms apiece about 24 of them have arrived when the 1.2 s are
    // over.
    server.enqueue(ScriptedReply::trickled(body, body.size(), 50ms));
    try {
        send("hi", 0.4s);
        FAIL() << "a dripping server kept the request alive";
    } catch (const GatewayTransportError& e) {
        // The reason is the same as for a silent server. Only the text differs: it says the answer
        // was not finished, and it names the total deadline instead of the timeout passed in.
        EXPECT_EQ(e.reason(), GatewayTransportError::Reason::timedOut);
        EXPECT_EQ(std::string(e.what()),
                  "The model gateway at 127.0.0.1:" + std::to_string(server.port()) +
                      " did not finish its answer within 1.2 s");
    }
    EXPECT_EQ(server.connectionCount(), 1);
}

// --- Safety -------------------------------------------------------------------

TEST_F(AnthropicClientTest, CookiesFromTheGatewayAreNotSentBack) {
    ScriptedReply withCookie = ScriptedReply::json(answerWithText("one"));
    // Path=/ covers /messages, so a client that kept cookies between calls would send this one
    // back with the second request.
    withCookie.headers.emplace_back("Set-Cookie", "session=abc; Path=/");
    server.enqueue(withCookie);
    server.enqueue(ScriptedReply::json(answerWithText("two")));
    send();
    send();
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_FALSE(requests[1].header("Cookie"));
}

TEST_F(AnthropicClientTest, TheTokenAppearsInNoErrorText) {
    // Some of these echo the token back, as a careless gateway might.
    std::vector<ScriptedReply> replies = {
        ScriptedReply::withStatus(500, "token was " + kToken),
        ScriptedReply::withStatus(403, std::string(190, '.') + kToken),
        ScriptedReply::json("not json " + kToken),
        ScriptedReply::json(kToken),
        ScriptedReply::json(R"({"content":[]})"),
        ScriptedReply::raw(kToken + "\r\n"),
        ScriptedReply::hangUp(),
    };
    for (auto& reply : replies) {
        server.enqueue(std::move(reply));
        try {
            send("hi", 5s);
            ADD_FAILURE() << "expected a failure";
        } catch (const std::exception& e) {
            // what() is checked, not message(), because these replies lead to different exception
            // types.
            EXPECT_THAT(e.what(), Not(HasSubstr(kToken)));
            // Looks for a shortened token too. As the token repeats after 16 characters, a piece
            // of 31 or more contains these 16 wherever it was cut.
            EXPECT_THAT(e.what(), Not(HasSubstr(kToken.substr(0, 16))));
        }
    }
}

// Upper case, one group per (JSON-escaped) line, dashes: forms a proxy might
// echo the token in, also when the echo straddles the 200-character cut.
TEST_F(AnthropicClientTest, AnEchoedTokenIsHiddenInAnyCaseAndGrouping) {
    std::string upper = kToken;
    // toupper is undefined for negative values other than EOF, hence the cast to unsigned char
    // first.
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    std::string byEscapedLines, byDashes;
    // Makes 16 groups of four. The line form gets a backslash, r, backslash, n after each group,
    // as a JSON string would spell a line break, while dashes stand only between groups.
    for (std::size_t i = 0; i < kToken.size(); i += 4) {
        byEscapedLines += kToken.substr(i, 4) + "\\r\\n";
        byDashes += (i ? "-" : "") + upper.substr(i, 4);
    }
    struct Case {
        std::string body;
        std::string expected;
    };
    // The mask replaces the run from the first group to the last with its separators, so the
    // escaped break after the last group remains. In the dashed case the token takes 79 characters
    // after 180 dots. A cut at 200 made first would leave only 20 of them to recognise, while
    // masking first gives 180 + 11 = 191 characters, which fit.
    const std::vector<Case> cases = {
        {"bad token " + upper, "Proxy error 401: bad token [app token]"},
        {"{\"token\":\"" + byEscapedLines + "\"}",
         "Proxy error 401: {\"token\":\"[app token]\\r\\n\"}"},
        {std::string(180, '.') + byDashes,
         "Proxy error 401: " + std::string(180, '.') + "[app token]"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(apiErrorFor(ScriptedReply::withStatus(401, c.body)), c.expected);
    }
}

TEST_F(AnthropicClientTest, ATokenInTheEndpointIsRefusedBeforeAnythingIsSent) {
    std::string upper = kToken;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const std::string port = std::to_string(server.port());
    // Whole, in upper case with a dash in the middle, and as a slice of 24 characters. A host name
    // goes out with the DNS lookup, ahead of any connection, so a token inside it would leave the
    // machine even if the request then failed.
    const std::vector<std::string> endpoints = {
        "https://" + kToken + ".gateway.example/messages",
        "https://" + upper.substr(0, 32) + "-" + upper.substr(32) + ".example/messages",
        // Only part of it.
        "https://t" + kToken.substr(8, 24) + ".example:" + port + "/messages",
    };
    for (const auto& endpoint : endpoints) {
        try {
            AnthropicClient::sendMessage(GatewaySettings{endpoint, kToken}, "hi", "m", 1,
                                         "personality", 5s);
            ADD_FAILURE() << "sent to " << endpoint;
        } catch (const AnthropicClient::APIError& e) {
            EXPECT_THAT(e.message(), HasSubstr("must not contain the app token"));
            // The third endpoint holds only 24 token characters, starting at index 8, so the slice
            // looked for is taken from that stretch.
            EXPECT_THAT(e.message(), Not(HasSubstr(kToken.substr(8, 12))));
        }
        // The same problem can be asked for by itself, without a prompt or a model.
        EXPECT_EQ(AnthropicClient::configurationProblem({endpoint, kToken}),
                  "The model gateway endpoint in vibeloom.conf must not contain the app token");
    }
    EXPECT_EQ(server.connectionCount(), 0);
}

TEST_F(AnthropicClientTest, AProxyErrorIsCappedInBytesAtACharacterBoundary) {
    // 200 characters, but each an a under 60 combining marks: 24 KB.
    std::string heavy;
    // An a is 1 byte and 60 marks of 2 bytes are 120, so a character takes 121 bytes and the body
    // 24200. The limit of 200 characters alone would cut nothing.
    for (int i = 0; i < 200; ++i) heavy += "a" + repeat("\u0301", 60);
    const std::string message = apiErrorFor(ScriptedReply::withStatus(500, heavy));
    const std::string prefix = "Proxy error 500: ";
    // The prefix has to be there before its length is cut off, or the sizes below would measure
    // something else.
    ASSERT_TRUE(message.starts_with(prefix)) << message.substr(0, 40);
    const std::string kept = message.substr(prefix.size());
    EXPECT_LE(kept.size(), 2048u);
    // 2048 / 121 gives 16 whole characters, 1936 bytes. The 17th would end at byte 2057, so it is
    // dropped whole, not split among its marks.
    EXPECT_EQ(kept, heavy.substr(0, (2048 / 121) * 121));
}

TEST_F(AnthropicClientTest, CallerArgumentsThatCannotBeSentAreRejectedBeforeSending) {
    // The endpoint name travels in the X-Endpoint header, where a CR LF would end the line and let
    // the rest pass as a header of its own.
    EXPECT_THROW(
        AnthropicClient::sendMessage(settings(), "hi", "m", 1, "personality\r\nX-Evil: 1", 10s),
        std::invalid_argument);
    // NaN compares false with everything, so a test for seconds <= 0 alone would let it through,
    // as it would infinity.
    for (double seconds : {0.0, -1.0, std::numeric_limits<double>::infinity(),
                           std::numeric_limits<double>::quiet_NaN()}) {
        EXPECT_THROW(AnthropicClient::sendMessage(settings(), "hi", "m", 1, "personality",
                                                  AnthropicClient::Timeout(seconds)),
                     std::invalid_argument)
            << seconds;
    }
    EXPECT_EQ(server.connectionCount(), 0);
}

TEST_F(AnthropicClientTest, ConcurrentCallsAreIndependent) {
    constexpr int kCalls = 4;
    // The replies are all alike because it is not settled which thread's request the server takes
    // first.
    for (int i = 0; i < kCalls; ++i) server.enqueue(ScriptedReply::json(answerWithText("same")));
    // Sized before the threads start. Each thread writes only its own element and nothing resizes
    // the vector meanwhile, so no lock is needed.
    std::vector<std::string> answers(kCalls);
    std::vector<std::thread> threads;
    for (int i = 0; i < kCalls; ++i) {
        // i is captured by value, since the loop changes it while earlier threads may still be
        // running.
        threads.emplace_back([&, i] {
            try {
                answers[i] = send("prompt " + std::to_string(i));
            } catch (const std::exception& e) {
                // An exception that left the thread function would end the whole program through
                // std::terminate. Kept as text, it shows up in the comparison below.
                answers[i] = e.what();
            }
        });
    }
    // The threads hold references to answers and to the fixture, so they must finish before the
    // results are read and before the test returns.
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(answers, std::vector<std::string>(kCalls, "same"));
    EXPECT_EQ(server.requests().size(), static_cast<size_t>(kCalls));
}

}  // namespace
}  // namespace vibeloom
