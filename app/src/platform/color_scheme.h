#pragma once

namespace vibeloom::app {

// The desktop's light or dark preference, and the palette chosen from it.
enum class ColorScheme { Light, Dark };

}  // namespace vibeloom::app
