#pragma once
// The program's command line: the Messages database to open, given as
// "--messages-db PATH" or as the single argument (as the desktop entry passes
// a chosen chat.db), and --help / --version.
#include <QString>
#include <QStringList>
#include <optional>

namespace vibeloom::app {

struct AppOptions {
    QString messagesDatabase;  // empty when no database was named
};

struct ParsedAppOptions {
    std::optional<AppOptions> options;  // absent on a usage error
    QString error;
};

// Accepts one database, named by "--messages-db PATH", "--messages-db=PATH"
// or a lone PATH (a file:// URL too), and nothing else. `arguments` starts
// with the program name, as QCoreApplication::arguments() gives it (Qt's own
// options already removed).
ParsedAppOptions parseAppOptions(const QStringList& arguments);

// The text to print for --help / -h or --version anywhere in the raw command
// line, checked before the toolkit starts so that it needs no display.
std::optional<QString> informationRequested(int argc, const char* const* argv);

QString appUsage();

}  // namespace vibeloom::app
