#include "gateway/deployment_settings.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "gateway/anthropic_client.h"
#include "support/loopback_http_server.h"

namespace vibeloom {
namespace {

using namespace std::chrono_literals;
using ::testing::HasSubstr;
using ::testing::Not;

const std::string kToken = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

// --- The INI file ---------------------------------------------------------------

TEST(DeploymentSettingsParse, ReadsTheThreeSettings) {
    struct Case {
        const char* name;
        std::string text;
        std::string endpoint, token, webAddress;
    };
    const std::vector<Case> cases = {
        {"plain",
         "[gateway]\nendpoint = https://gw.example.com/messages\ntoken = " + kToken +
             "\n[brand]\nwebAddress = vibeloom.example\n",
         "https://gw.example.com/messages", kToken, "vibeloom.example"},
        {"BOM, CRLF, comments, blank lines and padding",
         "\xEF\xBB\xBF; deployment\r\n\r\n  [gateway]  \r\n# the gateway\r\n"
         "  endpoint\t=\thttps://gw.example.com/messages  \r\n[brand]\r\nwebAddress=a.example\r\n",
         "https://gw.example.com/messages", "", "a.example"},
        {"quoted values keep inner spaces", "[brand]\nwebAddress = \" spaced.example \"\n", "", "",
         " spaced.example "},
        {"keys only count in their own section",
         "token = " + kToken +
             "\n[brand]\nendpoint = https://x/messages\n[gateway]\nwebAddress = w\n",
         "", "", ""},
        {"names are case-sensitive",
         "[Gateway]\nendpoint = https://x/messages\n[gateway]\nToken = t\n", "", "", ""},
        {"a later duplicate wins", "[gateway]\nendpoint = first\nendpoint = second\n", "second", "",
         ""},
        {"'=' inside a value", "[gateway]\nendpoint = https://x/messages?a=b\n",
         "https://x/messages?a=b", "", ""},
        {"malformed lines are skipped",
         "[gateway\nendpoint = lost\n[gateway]\njust words\n=novalue\nendpoint = kept\n", "kept",
         "", ""},
        {"no final line break", "[gateway]\ntoken = abc", "", "abc", ""},
        {"empty", "", "", "", ""},
    };
    for (const auto& c : cases) {
        const DeploymentSettings settings = parseDeploymentSettings(c.text);
        EXPECT_EQ(settings.gateway.endpoint, c.endpoint) << c.name;
        EXPECT_EQ(settings.gateway.token, c.token) << c.name;
        EXPECT_EQ(settings.brandWebAddress, c.webAddress) << c.name;
    }
}

class ScratchFolder : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/vibeloom-settings-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    std::filesystem::path folder;
};

TEST_F(ScratchFolder, LoadingAMissingOrUnreadableFileGivesEmptySettings) {
    ASSERT_EQ(::mkfifo((folder / "fifo.conf").c_str(), 0600), 0);
    const struct {
        std::filesystem::path path;
        const char* problem;  // empty: a missing file is simply no settings
    } cases[] = {
        {folder / "absent.conf", ""},
        {folder, " is a folder, not a settings file"},
        {folder / "fifo.conf", " is not a regular file, so not a settings file"},
    };
    for (const auto& c : cases) {
        const DeploymentSettings settings = loadDeploymentSettings(c.path);
        EXPECT_EQ(settings.gateway.endpoint, "");
        EXPECT_EQ(settings.gateway.token, "");
        EXPECT_EQ(settings.source, c.path);
        EXPECT_EQ(settings.readProblem, *c.problem ? c.path.string() + c.problem : "");
    }
}

TEST_F(ScratchFolder, LoadingReadsTheFile) {
    const auto path = folder / "vibeloom.conf";
    std::ofstream(path) << "[gateway]\nendpoint = http://127.0.0.1:9/messages\n";
    EXPECT_EQ(loadDeploymentSettings(path).gateway.endpoint, "http://127.0.0.1:9/messages");
}

// Sets or clears an environment variable for one test and restores it.
class EnvironmentOverride {
  public:
    EnvironmentOverride(const char* name, std::optional<std::string> value) : name_(name) {
        if (const char* old = std::getenv(name))
            old_ = old;
        if (value) {
            ::setenv(name, value->c_str(), 1);
        } else {
            ::unsetenv(name);
        }
    }
    ~EnvironmentOverride() {
        if (old_) {
            ::setenv(name_, old_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }

  private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(DeploymentSettingsPath, FollowsTheXdgRules) {
    const EnvironmentOverride home("HOME", "/home/someone");
    struct Case {
        std::optional<std::string> xdgConfigHome;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"/custom/config", "/custom/config/vibeloom/vibeloom.conf"},
        {std::nullopt, "/home/someone/.config/vibeloom/vibeloom.conf"},
        {"", "/home/someone/.config/vibeloom/vibeloom.conf"},
        // A relative XDG_CONFIG_HOME is invalid and ignored.
        {"relative/config", "/home/someone/.config/vibeloom/vibeloom.conf"},
    };
    for (const auto& c : cases) {
        const EnvironmentOverride xdg("XDG_CONFIG_HOME", c.xdgConfigHome);
        EXPECT_EQ(deploymentSettingsPath(), c.expected) << c.xdgConfigHome.value_or("(unset)");
    }
}

// --- Endpoint and token rules ---------------------------------------------------

TEST(GatewayConfiguration, AcceptsHttpsAndLoopbackHttpOnlyAtMessages) {
    struct Case {
        std::string endpoint;
        bool accepted;
    };
    const std::vector<Case> cases = {
        {"https://gateway.example.com/messages", true},
        {"https://gateway.example.com:8443/messages", true},
        {"HTTPS://Gateway.Example.com/messages", true},
        {"https://203.0.113.5/messages", true},
        {"http://127.0.0.1:8787/messages", true},
        {"http://127.9.8.7/messages", true},
        {"http://localhost:8787/messages", true},
        {"http://LOCALHOST/messages", true},
        {"http://[::1]:8787/messages", true},
        {"http://gateway.example.com/messages", false},
        {"http://10.0.0.1/messages", false},
        {"http://[::2]/messages", false},
        {"http://127.0.0.1.nip.io/messages", false},
        {"http://localhost.example.com/messages", false},
        {"ftp://gateway.example.com/messages", false},
        {"wss://gateway.example.com/messages", false},
        {"https://gateway.example.com/v1/messages", false},
        {"https://gateway.example.com/messages/", false},
        {"https://gateway.example.com/Messages", false},
        {"https://gateway.example.com/", false},
        {"https://gateway.example.com", false},
        {"https://gateway.example.com/messages?key=1", false},
        {"https://gateway.example.com/messages#top", false},
        {"https://user:secret@gateway.example.com/messages", false},
        {"https://user@gateway.example.com/messages", false},
        {"gateway.example.com/messages", false},
        {"/messages", false},
        {"https:///messages", false},
        {"https://gate way.example.com/messages", false},
        {"", false},
    };
    for (const auto& c : cases) {
        const auto problem =
            AnthropicClient::configurationProblem(GatewaySettings{c.endpoint, kToken});
        EXPECT_EQ(!problem.has_value(), c.accepted)
            << c.endpoint << ": " << problem.value_or("accepted");
    }
}

TEST(GatewayConfiguration, TokenMustBe64LowercaseHexCharacters) {
    const std::string endpoint = "https://gateway.example.com/messages";
    struct Case {
        std::string token;
        bool accepted;
    };
    const std::vector<Case> cases = {
        {kToken, true},
        {std::string(64, 'f'), true},
        {"0123456789ABCDEF0123456789abcdef0123456789abcdef0123456789abcdef", false},
        {kToken.substr(1), false},
        {kToken + "0", false},
        {kToken.substr(1) + "g", false},
        {kToken.substr(1) + "\n", false},
        {" " + kToken.substr(1), false},
        {"", false},
    };
    for (const auto& c : cases) {
        const auto problem =
            AnthropicClient::configurationProblem(GatewaySettings{endpoint, c.token});
        EXPECT_EQ(!problem.has_value(), c.accepted) << "[" << c.token << "]";
        if (problem && !c.token.empty()) {
            EXPECT_THAT(*problem, Not(HasSubstr(c.token.substr(0, 20))));
        }
    }
}

TEST(GatewayConfiguration, UnusableSettingsFailAtRequestTimeWithAClearApiError) {
    test_support::LoopbackHttpServer server;
    struct Case {
        GatewaySettings settings;
        std::string expectedStart;
    };
    const std::string badToken = "ABCDEF" + kToken.substr(6);
    const std::vector<Case> cases = {
        {{"", kToken}, "The model gateway is not configured"},
        {{"not a url", kToken},
         "The model gateway endpoint in the gateway settings is not an absolute URL"},
        {{"http://gateway.example.com/messages", kToken},
         "The model gateway endpoint in the gateway settings must use https"},
        {{server.url("/v1/messages"), kToken},
         "The model gateway endpoint in the gateway settings must have the path /messages"},
        {{server.url(), ""}, "The model gateway app token is not configured"},
        {{server.url(), badToken},
         "The model gateway app token in the gateway settings is not valid"},
    };
    for (const auto& c : cases) {
        try {
            AnthropicClient::sendMessage(c.settings, "hi", "m", 1, "personality", 5s);
            ADD_FAILURE() << "accepted " << c.settings.endpoint;
        } catch (const AnthropicClient::APIError& e) {
            EXPECT_THAT(e.message(), ::testing::StartsWith(c.expectedStart));
            EXPECT_THAT(e.message(), Not(HasSubstr(badToken)));
        }
    }
    EXPECT_EQ(server.connectionCount(), 0);
}

TEST(GatewayConfiguration, AnAcceptedHttpsEndpointIsReallyUsedOverTls) {
    // The loopback server speaks plain HTTP, so a TLS client must fail its
    // handshake there rather than fall back to http.
    test_support::LoopbackHttpServer server;
    const GatewaySettings settings{
        "https://127.0.0.1:" + std::to_string(server.port()) + "/messages", kToken};
    try {
        AnthropicClient::sendMessage(settings, "hi", "m", 1, "personality", 5s);
        FAIL() << "expected a TLS failure";
    } catch (const GatewayTransportError& e) {
        EXPECT_EQ(e.reason(), GatewayTransportError::Reason::secureConnectionFailed) << e.what();
    }
    EXPECT_TRUE(server.requests().empty());
}

}  // namespace
}  // namespace vibeloom
