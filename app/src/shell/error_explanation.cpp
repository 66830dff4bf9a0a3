/*
 * Turns a raw error text into a sentence for the user by searching it for known fragments, from
 * the top of a fixed table down. A match gives the sentence with the raw text as detail; otherwise
 * the raw text is all there is.
 */
#include "shell/error_explanation.h"

#include <array>
#include <utility>

namespace vibeloom::app {
namespace {

// The cause as the library or tool words it, and what it means here. The
// first match wins, so the more specific causes come first.
const std::array<std::pair<const char*, const char*>, 7> kExplanations{{
    {"database disk image is malformed",
     "The Messages database is damaged, so it can’t be read. Copy it from the Mac again, or "
     "choose another chat.db or an iPhone backup."},
    {"file is not a database",
     "This file isn’t a Messages database that can be read. Choose the chat.db itself, or an "
     "iPhone backup."},
    {"database is locked",
     "The Messages database is busy: another program is changing it. Try again in a moment."},
    {"unable to open database file",
     "The Messages database can’t be opened: it was moved, deleted or may not be read. Choose it "
     "again, or another one."},
    {"xdg-email",
     "No e-mail program on this computer could take the pages. Save them instead and attach them "
     "by hand."},
    {"no method available",
     "No program on this computer is set up to open folders. Install a file manager, or use "
     "Copy File Paths."},
    {"disk I/O error",
     "The Messages database couldn’t be read from the disk. Check that its drive is still "
     "there, then try again."},
}};

}  // namespace

ExplainedError explainError(const QString& raw) {
    // The causes are compared as Latin-1 and must stay plain ASCII, while the sentences hold curly
    // apostrophes and are decoded as UTF-8.
    for (const auto& [cause, sentence] : kExplanations) {
        // The cause may stand anywhere and in any case: "Error: Database is locked" gives the
        // sentence about a busy database.
        if (raw.contains(QLatin1String(cause), Qt::CaseInsensitive))
            return {QString::fromUtf8(sentence), raw};
    }
    return {raw, QString()};
}

}  // namespace vibeloom::app
