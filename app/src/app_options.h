#pragma once
// The program's one command-line flag.
#include <QString>
#include <QStringList>
#include <optional>

namespace vibeloom::app {

struct AppOptions {
    QString messagesDatabase;  // empty when --messages-db was not given
};

struct ParsedAppOptions {
    std::optional<AppOptions> options;  // absent on a usage error
    QString error;
};

// Accepts "--messages-db PATH" or "--messages-db=PATH" at most once and
// nothing else. `arguments` starts with the program name, as
// QCoreApplication::arguments() gives it (Qt's own options already removed).
ParsedAppOptions parseAppOptions(const QStringList& arguments);

QString appUsage();

}  // namespace vibeloom::app
