#pragma once
// The deployment settings: values the maker supplies per installation rather
// than compiles in. They live in an INI file in the user's XDG config folder:
//
//   [gateway]
//   endpoint = https://gateway.example.com/messages
//   token = <64 lowercase hexadecimal characters>
//   [brand]
//   webAddress = example.com
//
// Reading never fails: a missing or unreadable file, or a missing key, leaves
// the value empty, and the feature that needs it reports the gap when used.
#include <filesystem>
#include <string>
#include <string_view>

namespace vibeloom::inline gateway {

struct GatewaySettings {
    std::string endpoint;  // absolute URL of the gateway's "/messages" route
    std::string token;     // secret: never log, print or put into an error text
};

struct DeploymentSettings {
    GatewaySettings gateway;
    std::string brandWebAddress;
    std::filesystem::path source;  // the file read; empty when parsed from text
    std::string readProblem;       // why an existing file could not be read (a folder, a FIFO…)
};

// Parses the INI text. Sections and keys are case-sensitive; values are
// trimmed and may be wrapped in double quotes; lines starting with ';' or '#'
// are comments; unknown sections, keys and malformed lines are ignored; a later
// duplicate key wins.
DeploymentSettings parseDeploymentSettings(std::string_view iniText);

// $XDG_CONFIG_HOME/vibeloom/vibeloom.conf when XDG_CONFIG_HOME is an absolute
// path, otherwise ~/.config/vibeloom/vibeloom.conf.
std::filesystem::path deploymentSettingsPath();

// Reads and parses file; a file that cannot be read gives empty values.
DeploymentSettings loadDeploymentSettings(const std::filesystem::path& file);

// The settings from deploymentSettingsPath(), read once on first use (from any
// thread) and unchanged for the rest of the process.
const DeploymentSettings& deploymentSettings();

}  // namespace vibeloom::inline gateway
