#include "shell/app_engine.h"

#include <QQmlEngine>

#include "shell/icon_image_provider.h"

namespace vibeloom::app {

void configureEngine(QQmlEngine& engine) {
    engine.addImportPath(QStringLiteral("qrc:/"));
    // The engine takes ownership of the provider.
    engine.addImageProvider(QStringLiteral("icons"), new IconImageProvider);
}

}  // namespace vibeloom::app
