/*
 * Stores a new scheme before emitting schemeChanged, and stays silent when the scheme equals the
 * current one.
 */
#include "platform/color_scheme_watcher.h"

namespace vibeloom::app {

ColorSchemeWatcher::ColorSchemeWatcher(ColorScheme initial, QObject* parent)
    : QObject(parent), scheme_(initial) {}

void ColorSchemeWatcher::setScheme(ColorScheme scheme) {
    if (scheme == scheme_)
        return;
    scheme_ = scheme;
    emit schemeChanged(scheme_);
}

}  // namespace vibeloom::app
