#pragma once
// Prepares a QML engine for the app's module: import path and icon provider.
class QQmlEngine;

namespace vibeloom::app {

void configureEngine(QQmlEngine& engine);

}  // namespace vibeloom::app
