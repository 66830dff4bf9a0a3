/*
 * Holds the command line's help as constant tables and renders them in two forms. usageText and
 * commandUsageText lay them out as plain text through wrapped and appendTerms, while manualPage
 * writes man(7) markup through roff and appendRoffTerms. The tables also steer the program: main
 * looks commands up with findCommand and reads the flag texts of a command's options to learn
 * which ones take a value.
 */
#include "cli/help/cli_help.h"

#include <algorithm>
#include <array>
#include <vector>

namespace vibeloom::cli::help {
namespace {

constexpr std::string_view kProgram = "vibeloom-cli";

constexpr std::string_view kDescription =
    "Reads a Messages history (the SQLite file chat.db, copied from a Mac, or a local iPhone "
    "backup, encrypted or not) strictly read-only and prints its group chats, a chat's statistics "
    "and personality profiles, a life analysis "
    "of the whole history, or writes a chat's story pack. Chat id -1 is the built-in demo "
    "chat, which needs no database.";

// Order matters: commandUsageText shows only the first three entries, so an option that names an
// input belongs ahead of --help and --version, and adding one means raising the count there.
constexpr std::array kGlobalOptions{
    OptionHelp{"--db PATH", "The Messages database to read. Default: ~/Library/Messages/chat.db."},
    OptionHelp{"--backup DIR",
               "Read the Messages database of the iPhone backup in DIR (as idevicebackup2, Finder "
               "or iTunes wrote it), or of the one backup inside DIR; not with --db. The password "
               "of an encrypted backup is read from standard input (one line), or asked for "
               "without echo on a terminal. Names come from the backup's address book unless "
               "--contacts is given. Nothing is decrypted to disk."},
    OptionHelp{"--contacts FILE",
               "Names for phone numbers and e-mail addresses: a vCard file (.vcf), an "
               "AddressBook-v22.abcddb file, or a copied macOS AddressBook folder. Without it, "
               "people are shown by their handles (or by the names of the backup's address "
               "book). At most 5000000 contacts are kept; a note on standard error says how "
               "many more were left out."},
    OptionHelp{"-h, --help", "Show this help and exit; after a command, that command's help."},
    OptionHelp{"--version", "Show the version and exit."},
};

// The flag texts are parsed as well as printed. main splits a command's flag at its first space:
// "--search TEXT" marks --search as taking the next argument, while "--json" has no space and
// takes none. A flag written like "-h, --help" would therefore not work in a command's table.
constexpr std::array kChatsOptions{
    OptionHelp{"--all", "Two-person chats too, not only group chats."},
    OptionHelp{"--search TEXT",
               "Only chats whose title or identifier contains TEXT, ignoring case."},
    OptionHelp{"--json", "Print JSON instead of a table."},
};

// kStatsOptions and kStoryPackOptions copy these entries by index, so this array must be defined
// before them and keep its order. kYearOptions words the same two flags for itself.
constexpr std::array kPeriodOptions{
    OptionHelp{"--year YYYY",
               "Count only messages and reactions dated in that calendar year, in "
               "the local time zone. Not for the demo chat, whose numbers are fixed."},
    OptionHelp{"--last-12-months",
               "Count only messages and reactions of the last 12 months. Not "
               "for the demo chat."},
};

constexpr std::array kStatsOptions{
    kPeriodOptions[0],
    kPeriodOptions[1],
    OptionHelp{"--json", "Print JSON instead of a report."},
};

constexpr std::array kYearOptions{
    OptionHelp{"--year YYYY", "The calendar year YYYY in the local time zone."},
    OptionHelp{"--last-12-months", "The last 12 months."},
    OptionHelp{"--json", "Print JSON instead of a report."},
    OptionHelp{"--out DIR",
               "Write the \"Your Year\" story pages into DIR instead: seven 1080 x 1920 PNG "
               "files, named and written as storypack's (\"Your Year-2024-01-Cover.png\"...), "
               "progress on standard error, then the paths on standard output. Not with --json."},
};

constexpr std::array kProfilesOptions{
    OptionHelp{"--json", "Print JSON."},
    OptionHelp{"--prompt-only",
               "Print the prompt each profile would send to the language model, "
               "exactly, and send nothing."},
};

constexpr std::array kLifeAnalysisOptions{
    OptionHelp{"--json", "Print JSON."},
    OptionHelp{"--prompt-only", "Print the prompt that would be sent, exactly, and send nothing."},
};

constexpr std::array kStoryPackOptions{
    OptionHelp{"--out DIR", "The folder to write into (required)."},
    kPeriodOptions[0],
    kPeriodOptions[1],
};

// Every entry needs a runner of the same name in main's map, or the command is reported as
// unknown. The order here is the order in the usage text and the manual page, and a size set above
// the number of entries would add a blank command. The options are spans over the arrays above,
// which live as long as the program; gateway-check has an empty one and so gets no options
// section.
constexpr std::array<CommandHelp, 8> kCommands{{
    {"chats", "[--all] [--search TEXT] [--json]",
     "List the group chats, as the chat list shows them.",
     "Prints each chat's id, message count, participant count and title: the 200 chats with the "
     "most messages, equal counts ordered by title, then only those with more than two "
     "participants.",
     kChatsOptions},
    {"stats", "CHAT_ID [--year YYYY | --last-12-months] [--json]",
     "Print a chat's totals, message share, reaction rankings and verdicts.",
     "The verdicts are adjusted for each member's message volume. With a period, the JSON "
     "gains a \"period\" object.",
     kStatsOptions},
    {"activity", "CHAT_ID [--year YYYY | --last-12-months] [--json]",
     "Print when a chat lives: months, weekdays and hours, streaks, replies and emoji.",
     "Counts the chat's messages per month and per weekday and local hour, the days in a row "
     "with messages, the busiest day, who starts conversations (after 6 hours of quiet), each "
     "member's median time to answer someone else (within 12 hours), and the ten emoji used "
     "most. Times are local (TZ). With a period, the JSON gains a \"period\" object.",
     kStatsOptions},
    {"year", "[--year YYYY | --last-12-months] [--json | --out DIR]",
     "Print your year in messages over every chat.",
     "Counts every chat, groups and one-to-one, for a calendar year, the last 12 months or "
     "(without a period) all time, in local time (TZ). Tapbacks count apart from messages. "
     "People are the other members of one-to-one chats, one per contact name, both directions "
     "counted; group chats count in the totals and the group chats only. An answer comes within "
     "12 hours of the other side's message. "
     "The JSON is one object: \"period\" ({\"kind\", \"label\", \"from\", \"to\"}, only with a "
     "period); \"peopleFromGroupChats\" (false); \"totals\" {\"messagesSent\", "
     "\"messagesReceived\", \"tapbacksGiven\", \"tapbacksReceived\", \"peopleWrittenWith\", "
     "\"groupChatsActive\", \"activeDays\", \"longestStreakDays\"}; \"months\" [{\"month\" "
     "(YYYY-MM), \"sent\", \"received\"}], every month of the period; \"sentHeatmap\", 7 "
     "weekdays from Monday of 24 local hours of messages sent; \"busiestDay\" ({\"date\", "
     "\"messages\"} or null; the earliest on ties); \"nightShare\" (the share of messages sent "
     "from 00:00 to 05:00, 0 to 1, or null); \"people\" [{\"name\", \"sent\", \"received\", "
     "\"medianTheirReplySeconds\", \"medianYourReplySeconds\"}], at most 10, most messages "
     "first, medians null without answers; \"groupChats\" [{\"chatId\", \"title\", "
     "\"messages\", \"sent\", \"yourShare\"}], at most 5; \"emoji\" [{\"emoji\", \"count\"}], "
     "your 10 most used; \"firstContacts\" [{\"name\", \"date\"}], the people you first wrote "
     "to in the period, earliest first.",
     kYearOptions},
    {"profiles", "CHAT_ID [--json] [--prompt-only]", "Print the members' personality profiles.",
     "Traits are computed locally; each descriptor is written by the language-model gateway "
     "named in the settings file, from a redacted sample of that member's messages.",
     kProfilesOptions},
    {"life-analysis", "[--json] [--prompt-only]", "Print a life analysis of the whole history.",
     "Selected, redacted messages from the whole history are sent to the language-model "
     "gateway named in the settings file.",
     kLifeAnalysisOptions},
    {"storypack", "CHAT_ID --out DIR [--year YYYY | --last-12-months]",
     "Write a chat's eight story pages as PNG files.",
     "Writes the eight 1080 x 1920 pages into DIR, creating it and missing parents with mode "
     "0700 and replacing pages of the same names. Progress goes to standard error, then the "
     "eight paths to standard output. Needs no display. With a period, the cover names it and "
     "the file names end in -YYYY or -last-12-months. A very long chat title is cut in the file "
     "names, so that each fits the file system's 255 bytes.",
     kStoryPackOptions},
    {"gateway-check",
     "",
     "Send one short request to the language-model gateway.",
     "Prints the gateway's answer; shows whether the settings file is complete and the gateway "
     "answers.",
     {}},
}};

constexpr std::array kExitStatus{
    OptionHelp{"0", "Success."},
    OptionHelp{"1", "Failure; the reason follows \"Error: \" on standard error."},
    OptionHelp{"2", "Wrong usage; the usage follows on standard error."},
};

// Built on each call because the lexicon's path differs between callers: usageText passes on what
// it was given, the manual page a configured location. The last entry only views the caller's
// text, so the array must not outlive lexiconFile; both callers use it up within one call.
std::array<OptionHelp, 3> files(std::string_view lexiconFile) {
    return {
        OptionHelp{
            "~/.config/vibeloom/vibeloom.conf",
            "Settings of the language-model gateway ($XDG_CONFIG_HOME/vibeloom/vibeloom.conf "
            "when XDG_CONFIG_HOME is set). An INI file: endpoint and token under [gateway], "
            "webAddress under [brand]. The token is never printed."},
        OptionHelp{"~/Library/Messages/chat.db", "The Messages database read without --db."},
        OptionHelp{lexiconFile, "The sentiment lexicon that personality profiles need."},
    };
}

// The column where option texts start, counted from 0: two spaces of margin, up to 20 characters
// of term and at least two spaces of gap.
constexpr size_t kTermColumn = 24;

// Words joined with single spaces, broken before `width` columns; the first
// line continues a line already `column` wide.
std::string wrapped(std::string_view text, size_t indent, size_t column = 0, size_t width = 79) {
    std::string out;
    const std::string margin(indent, ' ');
    // With column above 0 the caller has already written the start of the line, so it gets no
    // margin; with 0 the first word opens a fresh line and does get one.
    bool lineStarted = column > 0;
    while (!text.empty()) {
        const size_t space = text.find(' ');
        const std::string_view word = text.substr(0, space);
        text = space == std::string_view::npos ? std::string_view() : text.substr(space + 1);
        // The 1 is the space before the word. At column 70 an 8-letter word ends at 79 and stays,
        // while a 9-letter word would reach 80 and moves to the next line. A word wider than a
        // whole line is not split; it starts a line and runs over.
        if (lineStarted && column + 1 + word.size() > width) {
            out += '\n';
            lineStarted = false;
        }
        if (!lineStarted) {
            out += margin;
            column = indent;
            lineStarted = true;
        } else if (column > indent || !out.empty()) {
            // Skipped for the first word after a padded term, where column equals indent and out
            // is still empty: the padding already is the gap.
            out += ' ';
            ++column;
        }
        out += word;
        column += word.size();
    }
    // Empty text still yields a newline, so a line the caller has begun is ended.
    return out + '\n';
}

// "  term    text", the text in one column; a long term gets a line of its own.
void appendTerms(std::string& out, std::span<const OptionHelp> terms) {
    for (const auto& term : terms) {
        std::string line = "  " + std::string(term.flag);
        // The 2 keeps the gap. "--last-12-months" makes a line of 18, 20 with the gap, and fits;
        // "~/.config/vibeloom/vibeloom.conf" makes 34 and stands alone, with its text below.
        if (line.size() + 2 > kTermColumn) {
            out += line + '\n';
            out += wrapped(term.text, kTermColumn);
        } else {
            line.resize(kTermColumn, ' ');
            out += line;
            out += wrapped(term.text, kTermColumn, kTermColumn);
        }
    }
}

std::string synopsisOf(const CommandHelp& command) {
    std::string line = std::string(kProgram) + " [--db PATH | --backup DIR] [--contacts FILE] ";
    line += command.name;
    if (!command.arguments.empty()) {
        line += ' ';
        line += command.arguments;
    }
    return line;
}

// man(7) escapes: a backslash, a leading dot or quote, and hyphens in options.
std::string roff(std::string_view text) {
    std::string out;
    for (char c : text) {
        // Each input character is handled once, so the added backslashes are not escaped again:
        // "--json" becomes "\-\-json".
        if (c == '\\')
            out += "\\e";
        else if (c == '-')
            out += "\\-";
        else
            out += c;
    }
    // Looking at the first character is enough only while the texts contain no line breaks; a dot
    // after a newline would still be taken as a request. The \& prints nothing and just keeps the
    // dot or quote from being first.
    if (!out.empty() && (out[0] == '.' || out[0] == '\''))
        out.insert(0, "\\&");
    return out;
}

// The order of the three lines is fixed: .TP makes the next line the tag and what follows it the
// indented text.
void appendRoffTerms(std::string& out, std::span<const OptionHelp> terms) {
    for (const auto& term : terms) {
        out += ".TP\n.B " + roff(term.flag) + "\n" + roff(term.text) + "\n";
    }
}

}  // namespace

std::span<const CommandHelp> commands() {
    return kCommands;
}

// Matches the full name, case included, and returns null when there is none. The pointer leads
// into the constant table, so it stays valid and must not be freed.
const CommandHelp* findCommand(std::string_view name) {
    const auto found = std::find_if(kCommands.begin(), kCommands.end(),
                                    [&](const CommandHelp& c) { return c.name == name; });
    return found == kCommands.end() ? nullptr : &*found;
}

std::string version() {
    return VIBELOOM_VERSION;
}

// Gives each command's name, arguments and summary only; details and options are left to
// commandUsageText, as the closing line tells the user. The seven spaces align the second and
// third forms with the first, past "Usage: ".
std::string usageText(std::string_view lexiconFile) {
    std::string out = "Usage: " + std::string(kProgram) +
                      " [--db PATH | --backup DIR] [--contacts FILE] COMMAND [ARGS]\n"
                      "       " +
                      std::string(kProgram) +
                      " COMMAND --help\n"
                      "       " +
                      std::string(kProgram) + " --help | --version\n\n";
    out += wrapped(kDescription, 0);
    out += "\nCommands:\n";
    for (const auto& command : kCommands) {
        out += "  " + std::string(command.name);
        if (!command.arguments.empty())
            out += " " + std::string(command.arguments);
        out += '\n';
        out += wrapped(command.summary, 6);
    }
    out += "\nOptions:\n";
    appendTerms(out, kGlobalOptions);
    out += "\nExit status:\n";
    appendTerms(out, kExitStatus);
    out += "\nFiles:\n";
    appendTerms(out, files(lexiconFile));
    out += "\nRun \"" + std::string(kProgram) + " COMMAND --help\" for a command's options.\n";
    return out;
}

std::string commandUsageText(const CommandHelp& command) {
    std::string out = "Usage: " + synopsisOf(command) + "\n\n";
    out += wrapped(command.summary, 0);
    if (!command.details.empty())
        out += "\n" + wrapped(command.details, 0);
    if (!command.options.empty()) {
        out += "\nOptions:\n";
        appendTerms(out, command.options);
    }
    out += "\nGlobal options:\n";
    // These three are --db, --backup and --contacts. main reads them only ahead of the command's
    // name, which is also where synopsisOf puts them.
    appendTerms(out, std::span(kGlobalOptions).first(3));
    return out;
}

// Unlike usageText, this includes each command's details and options in full. Line breaks carry
// meaning in man markup, since a line starting with a dot is a request, so each request is given a
// line of its own and the table texts pass through roff first.
std::string manualPage() {
    std::string out = ".TH VIBELOOM\\-CLI 1 \"\" \"vibeloom " + version() +
                      "\" \"User Commands\"\n"
                      ".SH NAME\nvibeloom\\-cli \\- group\\-chat statistics, profiles and story "
                      "packs from a Messages history\n"
                      ".SH SYNOPSIS\n";
    for (const auto& command : kCommands) {
        out += ".B " + roff(kProgram) + "\n" +
               roff("[--db PATH | --backup DIR] [--contacts FILE] ") + "\\fB" + roff(command.name) +
               "\\fR";
        if (!command.arguments.empty())
            out += " " + roff(command.arguments);
        // man fills consecutive lines into one paragraph; without .br the synopses of all commands
        // would run together.
        out += "\n.br\n";
    }
    out += ".B vibeloom\\-cli\n" + roff("--help | --version") + "\n";
    out += ".SH DESCRIPTION\n" + roff(kDescription) + "\n";
    out += ".SH COMMANDS\n";
    for (const auto& command : kCommands) {
        out += ".SS " + roff(command.name) + "\n" + roff(command.summary) + "\n";
        if (!command.details.empty())
            out += ".PP\n" + roff(command.details) + "\n";
        appendRoffTerms(out, command.options);
    }
    out += ".SH OPTIONS\n";
    appendRoffTerms(out, kGlobalOptions);
    out += ".SH EXIT STATUS\n";
    appendRoffTerms(out, kExitStatus);
    out += ".SH FILES\n";
    // The page is written at build time, before an installed program can look for its lexicon, so
    // the configured location is named instead.
    appendRoffTerms(out, files(VIBELOOM_LEXICON_LOCATION));
    out += ".SH SEE ALSO\n.BR vibeloom (1)\n";
    return out;
}

}  // namespace vibeloom::cli::help
