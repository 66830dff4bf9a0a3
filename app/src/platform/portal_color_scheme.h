#pragma once
// The freedesktop settings portal's colour-scheme value (Linux).
#include "platform/color_scheme.h"

namespace vibeloom::app {

// 1 prefers dark, 2 light, 0 (no preference) keeps `fallback`.
ColorScheme colorSchemeFromPortalValue(unsigned value, ColorScheme fallback);

}  // namespace vibeloom::app
