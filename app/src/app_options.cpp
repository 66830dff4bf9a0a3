/*
 * Turns the argument list into either a set of options or one error text, stopping at the first
 * mistake.
 */
#include "app_options.h"

namespace vibeloom::app {
namespace {

const QString kFlag = QStringLiteral("--messages-db");

ParsedAppOptions failure(const QString& error) { return {std::nullopt, error}; }

}  // namespace

ParsedAppOptions parseAppOptions(const QStringList& arguments) {
    AppOptions options;
    bool seen = false;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        QString value;
        if (argument == kFlag) {
            if (i + 1 >= arguments.size()) return failure(kFlag + QStringLiteral(" needs a path"));
            // Steps over the path so the loop does not read it as an argument of its own; even
            // text starting with dashes is taken as the path.
            value = arguments.at(++i);
        } else if (argument.startsWith(kFlag + QLatin1Char('='))) {
            // For "--messages-db=/a" the flag is 13 characters long, so the value starts at index
            // 14: "/a".
            value = argument.mid(kFlag.size() + 1);
        } else {
            return failure(QStringLiteral("Unknown argument: ") + argument);
        }
        if (seen) return failure(kFlag + QStringLiteral(" given more than once"));
        // Catches "--messages-db=" and an empty argument after the flag.
        if (value.isEmpty()) return failure(kFlag + QStringLiteral(" needs a path"));
        seen = true;
        options.messagesDatabase = value;
    }
    return {options, {}};
}

QString appUsage() { return QStringLiteral("Usage: vibeloom [--messages-db PATH]"); }

}  // namespace vibeloom::app
