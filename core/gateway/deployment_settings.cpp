/*
 * Finds the settings file, reads it and turns its INI text into a value that is then kept for the
 * life of the process. Control runs from the cached accessor through the path lookup and the
 * loader to the parser, which does no file access and can be used on text alone. A read failure
 * travels as text beside empty values.
 */
#include "gateway/deployment_settings.h"

#include "files/regular_file.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

namespace vibeloom::inline gateway {
namespace {

std::string_view trimmed(std::string_view s) {
    constexpr std::string_view kBlank = " \t\r\n\f\v";
    const auto first = s.find_first_not_of(kBlank);
    if (first == std::string_view::npos)
        return {};
    const auto last = s.find_last_not_of(kBlank);
    return s.substr(first, last - first + 1);
}

std::filesystem::path homeDirectory() {
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    // getpwuid is not thread-safe; the _r form with our own buffer is.
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when the system states no limit, hence the fallback size.
    std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    // A user without an entry still yields 0, with found left null, so both are tested. pw_dir
    // points into buffer, and the returned path copies it before buffer dies.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_dir) {
        return found->pw_dir;
    }
    return {};
}

}  // namespace

DeploymentSettings parseDeploymentSettings(std::string_view iniText) {
    // A UTF-8 byte order mark would otherwise stick to the first line and hide a section header
    // there.
    if (iniText.starts_with("\xEF\xBB\xBF"))
        iniText.remove_prefix(3);

    DeploymentSettings settings;
    std::string_view section;
    while (!iniText.empty()) {
        const auto newline = iniText.find('\n');
        const std::string_view line = trimmed(iniText.substr(0, newline));
        iniText.remove_prefix(newline == std::string_view::npos ? iniText.size() : newline + 1);

        if (line.empty() || line.front() == ';' || line.front() == '#')
            continue;
        if (line.front() == '[') {
            // A header without its closing bracket clears the section, so the keys below it are
            // ignored rather than credited to the previous section.
            section = line.back() == ']' ? trimmed(line.substr(1, line.size() - 2)) : "";
            continue;
        }
        // Only the first equals sign splits the line: "token = a=b" gives the value "a=b".
        const auto equals = line.find('=');
        if (equals == std::string_view::npos)
            continue;
        const std::string_view key = trimmed(line.substr(0, equals));
        std::string_view value = trimmed(line.substr(equals + 1));
        // The length test stops a lone quote from serving as both ends. Blanks inside the quotes
        // survive, as trimming came first.
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
            value = value.substr(1, value.size() - 2);
        }

        if (section == "gateway" && key == "endpoint") {
            settings.gateway.endpoint = value;
        } else if (section == "gateway" && key == "token") {
            settings.gateway.token = value;
        } else if (section == "brand" && key == "webAddress") {
            settings.brandWebAddress = value;
        }
    }
    return settings;
}

constexpr std::size_t kMaxSettingsBytes = 1024 * 1024;

std::filesystem::path deploymentSettingsPath() {
    // The XDG base directory rules say a relative XDG_CONFIG_HOME is invalid.
    std::filesystem::path base;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg && xdg[0] == '/') {
        base = xdg;
    } else {
        base = homeDirectory() / ".config";
    }
    return base / "vibeloom" / "vibeloom.conf";
}

DeploymentSettings loadDeploymentSettings(const std::filesystem::path& file) {
    std::string text;
    std::string problem;
    std::error_code ec;
    // No file means no settings; anything else at the path must be a readable
    // regular file (a FIFO would hang the first language-model request).
    if (std::filesystem::symlink_status(file, ec).type() != std::filesystem::file_type::not_found) {
        try {
            text = files::readRegularFile(file, "settings file", kMaxSettingsBytes);
        } catch (const files::UnreadableFile& error) {
            problem = error.what();
        }
    }
    DeploymentSettings settings = parseDeploymentSettings(text);
    settings.source = file;
    settings.readProblem = std::move(problem);
    return settings;
}

const DeploymentSettings& deploymentSettings() {
    static const DeploymentSettings settings = loadDeploymentSettings(deploymentSettingsPath());
    return settings;
}

}  // namespace vibeloom::inline gateway
