// The gateway-check command and the substitute gateway, each run as the
// separate program it is.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "gateway/anthropic_client.h"
#include "support/loopback_http_server.h"

extern char** environ;

namespace vibeloom {
namespace {

using namespace std::chrono_literals;
using test_support::LoopbackHttpServer;
using test_support::ScriptedReply;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

// Starts with letters so that the first six digits can be put in upper case for the wrong-case
// test.
const std::string kToken = "fedcba9876543210fedcba9876543210fedcba9876543210fedcba9876543210";

// The current environment with some variables replaced.
std::vector<std::string> environmentWith(const std::vector<std::string>& overrides) {
    std::vector<std::string> result = overrides;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        const std::string name = text.substr(0, text.find('='));
        bool replaced = false;
        // Including the equals sign compares whole names: an override of HOME does not drop a
        // variable whose name merely begins with HOME. Skipping the inherited entry avoids handing
        // the child two values for one name.
        for (const auto& o : overrides) replaced |= o.starts_with(name + "=");
        if (!replaced)
            result.push_back(text);
    }
    return result;
}

// The pointers refer into the given strings, which must outlive the result and stay unchanged. The
// closing null is how posix_spawnp finds the end of the list.
std::vector<char*> cStrings(std::vector<std::string>& strings) {
    std::vector<char*> out;
    for (auto& s : strings) out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

// A child process, killed and reaped when it goes out of scope.
class Child {
  public:
    Child(std::vector<std::string> argv, std::vector<std::string> environment,
          const std::filesystem::path& stdoutFile, const std::filesystem::path& stderrFile) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Output goes to files rather than pipes, so the child cannot block on a full pipe while
        // the parent waits. Truncating removes the output of an earlier run.
        posix_spawn_file_actions_addopen(&actions, 1, stdoutFile.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, 2, stderrFile.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const auto args = cStrings(argv);
        const auto env = cStrings(environment);
        // Searches PATH, so plain "python3" works. Errors come back as the return value, and pid_
        // is then unspecified, hence the reset below.
        const int rc = posix_spawnp(&pid_, args[0], &actions, nullptr, args.data(), env.data());
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0)
            pid_ = -1;
    }
    ~Child() {
        // The check matters because kill with -1 would signal every process the user may signal.
        // Waiting afterwards keeps the child from remaining as a zombie.
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            wait();
        }
    }
    // A copy would signal and reap the same process a second time.
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    bool started() const { return pid_ > 0; }
    // The exit status, or -1 when it did not exit normally.
    int wait() {
        int status = 0;
        if (pid_ <= 0 || ::waitpid(pid_, &status, 0) != pid_)
            return -1;
        // Once reaped, the number may be given to another process. Clearing it makes a second
        // wait() return -1 and leaves the destructor nothing to do.
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

  private:
    pid_t pid_ = -1;
};

// A file that does not exist reads as empty, which start() relies on while it polls for output.
std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class ToolTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp replaces the X's in place, so this has to be a writable array.
        char pattern[] = "/tmp/vibeloom-gateway-tools-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    void writeSettings(const std::string& text) {
        std::filesystem::create_directories(folder / "config" / "vibeloom");
        // The temporary stream is closed at the end of this statement, so the text is on file
        // before a child is started.
        std::ofstream(folder / "config" / "vibeloom" / "vibeloom.conf") << text;
    }

    // Both variables point into the temporary folder, so the programs do not pick up the settings
    // of whoever runs the tests.
    std::vector<std::string> environment() const {
        return environmentWith(
            {"XDG_CONFIG_HOME=" + (folder / "config").string(), "HOME=" + folder.string()});
    }

    struct Run {
        int exitCode;
        std::string out, err;
    };
    Run runCli(const std::vector<std::string>& args) {
        // Must be set, because building a string from a null pointer is undefined;
        // GatewayCheckCommand skips its tests otherwise.
        const char* cli = std::getenv("VIBELOOM_CLI");
        std::vector<std::string> argv = {cli};
        argv.insert(argv.end(), args.begin(), args.end());
        Child child(argv, environment(), folder / "out", folder / "err");
        if (!child.started())
            return {-1, "", "could not start " + argv[0]};
        // The output files are complete only once the child has exited, so waiting comes before
        // reading.
        const int code = child.wait();
        return {code, readFile(folder / "out"), readFile(folder / "err")};
    }

    std::filesystem::path folder;
};

class GatewayCheckCommand : public ToolTest {
  protected:
    void SetUp() override {
        // Skipping returns before the base SetUp, so no temporary folder is created.
        if (!std::getenv("VIBELOOM_CLI"))
            GTEST_SKIP() << "VIBELOOM_CLI is not set (run via ctest)";
        ToolTest::SetUp();
    }
};

TEST_F(GatewayCheckCommand, SendsTheDescriptorProfileAndPrintsTheAnswer) {
    LoopbackHttpServer server;
    server.enqueue(
        ScriptedReply::json(R"({"content":[{"type":"text","text":"\n I can read it. \n"}]})"));
    writeSettings("[gateway]\nendpoint = " + server.url() + "\ntoken = " + kToken + "\n");

    const Run run = runCli({"gateway-check"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // The white space around the answer is gone and the command adds one line break of its own.
    EXPECT_EQ(run.out, "I can read it.\n");

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].header("X-Endpoint"), "personality");
    const auto body = nlohmann::json::parse(requests[0].body);
    EXPECT_EQ(body["model"], "claude-haiku-4-5-20251001");
    EXPECT_EQ(body["max_tokens"], 220);
    const std::string prompt = body["messages"][0]["content"];
    EXPECT_FALSE(prompt.empty());
    EXPECT_EQ(prompt.find('\n'), std::string::npos);
}

TEST_F(GatewayCheckCommand, ReportsFailuresAsErrorsWithoutTheToken) {
    LoopbackHttpServer server;
    // One reply is enough: the first case has no settings and the third is refused for its token,
    // so only the second reaches the server.
    server.enqueue(ScriptedReply::withStatus(503, "gateway down, you sent " + kToken));
    struct Case {
        const char* name;
        std::string settings;
        std::string errorStart;
    };
    // The order matters. An empty text writes no file, and since files stay in the folder from one
    // case to the next, the case without settings has to come first.
    const std::vector<Case> cases = {
        {"no settings file", "", "Error: The model gateway is not configured"},
        {"gateway refuses", "[gateway]\nendpoint = " + server.url() + "\ntoken = " + kToken + "\n",
         "Error: Proxy error 503: gateway down, you sent "},
        {"token in the wrong case",
         "[gateway]\nendpoint = " + server.url() + "\ntoken = FEDCBA" + kToken.substr(6) + "\n",
         "Error: The model gateway app token in "},
    };
    for (const auto& c : cases) {
        if (!c.settings.empty())
            writeSettings(c.settings);
        const Run run = runCli({"gateway-check"});
        EXPECT_EQ(run.exitCode, 1) << c.name;
        EXPECT_EQ(run.out, "") << c.name;
        EXPECT_THAT(run.err, StartsWith(c.errorStart)) << c.name;
        // Leaves out the first six digits, the only ones the wrong-case token changes, so one
        // check covers both spellings.
        EXPECT_THAT(run.err, Not(HasSubstr(kToken.substr(6)))) << c.name;
    }
}

TEST_F(GatewayCheckCommand, TakesNoArguments) {
    // Status 2 marks wrong usage, as distinct from 1 for a check that ran and failed.
    EXPECT_EQ(runCli({"gateway-check", "extra"}).exitCode, 2);
}

class SubstituteGateway : public ToolTest {
  protected:
    void SetUp() override {
        const char* source = std::getenv("VIBELOOM_SOURCE_DIR");
        if (!source)
            GTEST_SKIP() << "VIBELOOM_SOURCE_DIR is not set (run via ctest)";
        ToolTest::SetUp();
        script = std::filesystem::path(source) / "tools" / "substitute_gateway.py";
    }

    // Starts the script on a free port and returns its endpoint, or "".
    std::string start(std::vector<std::string> extraArgs = {}) {
        // Port 0 lets the system choose a free port, so the real address has to be read from the
        // script's output.
        std::vector<std::string> argv = {"python3", script.string(), "--port", "0"};
        argv.insert(argv.end(), extraArgs.begin(), extraArgs.end());
        // Held in a member so that the script keeps running after start() returns.
        gateway = std::make_unique<Child>(argv, environment(), folder / "gateway.out",
                                          folder / "gateway.err");
        if (!gateway->started())
            return "";
        // Waits up to 300 × 50 ms = 15 s for the script to come up.
        for (int i = 0; i < 300; ++i) {
            const std::string out = readFile(folder / "gateway.out");
            // The line break after the address must be there too; otherwise a half-written line
            // could yield a shortened port number.
            if (const auto at = out.find("http://");
                at != std::string::npos && out.find('\n', at) != std::string::npos) {
                return out.substr(at, out.find('\n', at) - at);
            }
            std::this_thread::sleep_for(50ms);
        }
        return "";
    }

    std::filesystem::path script;
    std::unique_ptr<Child> gateway;
};

TEST_F(SubstituteGateway, AnswersTheClientInTheMessagesFormat) {
    const std::string endpoint = start({"--token", kToken});
    ASSERT_THAT(endpoint, StartsWith("http://127.0.0.1:"));
    const GatewaySettings settings{endpoint, kToken};

    const std::string descriptor = AnthropicClient::sendMessage(
        settings, "Line one\nand \"two\" ü", "claude-haiku-4-5-20251001", 220, "personality", 10s);
    EXPECT_FALSE(descriptor.empty());
    // A different prompt and model on the same route must give the same text, so tests can depend
    // on the substitute's answers.
    EXPECT_EQ(descriptor,
              AnthropicClient::sendMessage(settings, "again", "m", 1, "personality", 10s));

    const std::string analysis = AnthropicClient::sendMessage(
        settings, "everything", "claude-sonnet-4-6", 9000, "life-analysis", 10s);
    for (const char* header :
         {"[ARCHETYPE]", "[PERSONALITY]", "[TIMELINE]", "[FORESIGHT]", "[PATTERNS]"}) {
        EXPECT_THAT(analysis, HasSubstr(header));
    }

    EXPECT_THROW(AnthropicClient::sendMessage(settings, "hi", "m", 1, "no-such-route", 10s),
                 AnthropicClient::APIError);
    // The requests above carried the token, and the script must not have written it to its error
    // output.
    EXPECT_THAT(readFile(folder / "gateway.err"), Not(HasSubstr(kToken)));
}

TEST_F(SubstituteGateway, RejectsAWrongTokenLikeTheRealGateway) {
    const std::string endpoint = start({"--token", kToken});
    ASSERT_THAT(endpoint, StartsWith("http://127.0.0.1:"));
    // Has the length and alphabet of a real token and differs only in value, so the refusal has to
    // come from the gateway's comparison.
    const GatewaySettings wrong{endpoint, std::string(64, 'a')};
    try {
        AnthropicClient::sendMessage(wrong, "hi", "m", 1, "personality", 10s);
        FAIL() << "accepted a wrong token";
    } catch (const AnthropicClient::APIError& e) {
        EXPECT_THAT(e.message(), StartsWith("Proxy error 401: "));
    }
}

TEST_F(SubstituteGateway, TakesTheTokenFromTheSettingsFile) {
    // Written before start() so that the script finds it when it launches. It has no endpoint,
    // since the address is known only once the script is running.
    writeSettings("[gateway]\ntoken = " + kToken + "\n");
    const std::string endpoint = start();
    ASSERT_THAT(endpoint, StartsWith("http://127.0.0.1:"));
    EXPECT_FALSE(AnthropicClient::sendMessage(GatewaySettings{endpoint, kToken}, "hi", "m", 1,
                                              "personality", 10s)
                     .empty());
}

}  // namespace
}  // namespace vibeloom
