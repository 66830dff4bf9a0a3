// Prints the chat.db the user chose in the app, read through the app's own
// preferences code, so scripts never parse the settings file themselves (a
// path with a comma, quote or semicolon is stored quoted). Prints nothing when
// none was chosen. The path ends with a NUL byte so that any character in it
// survives the shell.
#include <QCoreApplication>
#include <cstdio>

#include "platform/preferences.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const vibeloom::app::Preferences preferences(vibeloom::app::Preferences::defaultFileName());
    const QByteArray path = preferences.messagesDatabasePath().toLocal8Bit();
    if (path.isEmpty())
        return 0;
    std::fwrite(path.constData(), 1, static_cast<size_t>(path.size()), stdout);
    std::fputc('\0', stdout);
    return 0;
}
