#pragma once
// Where the language-model requests go, as the screens describe it, and what
// is missing when they cannot go anywhere. Never includes the token.
#include <QString>
#include <optional>

#include "gateway/deployment_settings.h"

namespace vibeloom::app {

// Why no request can be sent with these settings, naming the settings file
// and the keys to set; nothing when they are usable.
std::optional<QString> gatewaySetupProblem(const DeploymentSettings& settings);

// The host of the endpoint, or empty when it has none.
QString gatewayHost(const GatewaySettings& settings);

}  // namespace vibeloom::app
