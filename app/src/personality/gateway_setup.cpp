/*
 * Turns the gateway settings into text for the screens. gatewaySetupProblem() returns the first
 * problem it meets: a settings file that could not be read, then both keys missing, then whatever
 * AnthropicClient still objects to.
 */
#include "personality/gateway_setup.h"

#include <QUrl>

#include "gateway/anthropic_client.h"

namespace vibeloom::app {
namespace {

// An empty source falls back to the default path, so the message still names a file to edit.
QString settingsFileName(const DeploymentSettings& settings) {
    const std::filesystem::path& file =
        settings.source.empty() ? deploymentSettingsPath() : settings.source;
    return QString::fromStdString(file.string());
}

}  // namespace

std::optional<QString> gatewaySetupProblem(const DeploymentSettings& settings) {
    if (!settings.readProblem.empty())
        return QString::fromStdString(settings.readProblem);
    const GatewaySettings& gateway = settings.gateway;
    // The core names only the first missing key; a first-time user needs both.
    if (gateway.endpoint.empty() && gateway.token.empty()) {
        return QStringLiteral(
                   "The model gateway is not configured: set endpoint and token under "
                   "[gateway] in %1")
            .arg(settingsFileName(settings));
    }
    const std::optional<std::string> problem =
        AnthropicClient::configurationProblem(gateway, settingsFileName(settings).toStdString());
    if (!problem)
        return std::nullopt;
    return QString::fromStdString(*problem);
}

QString gatewayHost(const GatewaySettings& settings) {
    // StrictMode makes a malformed endpoint invalid instead of letting QUrl repair it, so the
    // screen gets an empty host and not a guessed one.
    const QUrl url(QString::fromStdString(settings.endpoint), QUrl::StrictMode);
    return url.isValid() ? url.host() : QString();
}

}  // namespace vibeloom::app
