/*
 * Reads the command line in two independent passes. informationRequested() scans the raw argv for
 * a request for help or the version and needs no application object; parseAppOptions() takes the
 * arguments Qt has left and yields either options or an error. Both step over the word after the
 * database flag, so they agree that it is a path even when it looks like an option.
 */
#include "shell/app_options.h"

#include <QUrl>
#include <cstring>

namespace vibeloom::app {
namespace {

const QString kFlag = QStringLiteral("--messages-db");

ParsedAppOptions failure(const QString& error) {
    return {std::nullopt, error};
}

QString pathOfLoneArgument(const QString& argument) {
    const QUrl url(argument);
    return url.isLocalFile() ? url.toLocalFile() : argument;
}

QString appHelp() {
    return appUsage() +
           QStringLiteral(
               "\n"
               "       vibeloom --help | --version\n"
               "\n"
               "Shows group-chat statistics, personality profiles, a life analysis and story\n"
               "packs from a Messages history (chat.db, copied from a Mac), read strictly\n"
               "read-only.\n"
               "\n"
               "Options:\n"
               "  --messages-db PATH\n"
               "      Open this Messages database instead of the one chosen last (or\n"
               "      ~/Library/Messages/chat.db when none was chosen).\n"
               "  PATH\n"
               "      The same as --messages-db PATH.\n"
               "  -h, --help\n"
               "      Show this help and exit.\n"
               "  --version\n"
               "      Show the version and exit.\n"
               "\n"
               "The toolkit's own options (for example -platform offscreen) are accepted too.\n"
               "vibeloom-cli(1) offers the same statistics without a window.\n");
}

}  // namespace

ParsedAppOptions parseAppOptions(const QStringList& arguments) {
    AppOptions options;
    bool seen = false;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        QString value;
        if (argument == kFlag) {
            if (i + 1 >= arguments.size())
                return failure(kFlag + QStringLiteral(" needs a path"));
            // Taken as it stands, even with a leading dash, and the increment keeps the loop from
            // reading it a second time.
            value = arguments.at(++i);
        } else if (argument.startsWith(kFlag + QLatin1Char('='))) {
            // The extra 1 skips the equals sign: "--messages-db=a=b" gives "a=b", and nothing
            // after the sign gives an empty value, refused below.
            value = argument.mid(kFlag.size() + 1);
        } else if (argument.startsWith(QLatin1Char('-'))) {
            // A file whose name starts with a dash ends up here unless it is named through the
            // flag.
            return failure(QStringLiteral("Unknown argument: ") + argument);
        } else {
            value = pathOfLoneArgument(argument);
        }
        if (seen)
            return failure(QStringLiteral("Only one Messages database can be opened"));
        // An empty path must not get through, because in the result it would mean that no database
        // was named.
        if (value.isEmpty())
            return failure(kFlag + QStringLiteral(" needs a path"));
        seen = true;
        options.messagesDatabase = value;
    }
    return {options, {}};
}

std::optional<QString> informationRequested(int argc, const char* const* argv) {
    for (int i = 1; i < argc; ++i) {
        // A path named after the flag is never an option.
        if (std::strcmp(argv[i], "--messages-db") == 0) {
            // When the flag is the last word this moves past argc and ends the loop; the missing
            // path is left for parseAppOptions() to report.
            ++i;
        } else if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            // The first request wins: "--version --help" prints the version.
            return appHelp();
        } else if (std::strcmp(argv[i], "--version") == 0) {
            return QStringLiteral("vibeloom " VIBELOOM_VERSION "\n");
        }
    }
    return std::nullopt;
}

QString appUsage() {
    return QStringLiteral("Usage: vibeloom [--messages-db PATH | PATH]");
}

}  // namespace vibeloom::app
