// The desktop's programs on Linux: xdg-utils, which hands over to the
// desktop's own file manager and mail program.
#include <QStandardPaths>

#include "platform/desktop_launch.h"

namespace vibeloom::app {

DesktopCommand showFolderCommand(const QString& folder) {
    return {QStringLiteral("xdg-open"), {folder}};
}

DesktopCommand emailWithAttachmentsCommand(const QStringList& files) {
    QStringList arguments;
    for (const QString& file : files) arguments << QStringLiteral("--attach") << file;
    return {QStringLiteral("xdg-email"), arguments};
}

bool canStartEmailWithAttachments() {
    return !QStandardPaths::findExecutable(QStringLiteral("xdg-email")).isEmpty();
}

}  // namespace vibeloom::app
