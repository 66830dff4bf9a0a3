/*
 * Formats messages as labelled transcript lines with shortened, redacted text. The form taking a
 * whole message picks the label and passes it to the form taking a label; SenderLabels remembers
 * names across the lines of a chat.
 */
#include "life_analysis/transcript_line.h"

#include "life_analysis/redaction.h"
#include "text/grapheme_prefix.h"

namespace vibeloom::inline life_analysis {
namespace {

constexpr size_t kLineCharacters = 120;
constexpr std::string_view kUserLabel = "You";

std::string otherSenderLabel(const DisplayNames& names, const std::string& sender) {
    // A display name equal to the handle means no contact was found, so the raw handle is not
    // quoted.
    std::string name = names.displayName(sender);
    return name.empty() || name == sender ? std::string("Friend") : name;
}

}  // namespace

// The reference points into a vector: a later call with a new sender may reallocate it, so use or
// copy the label first.
const std::string& SenderLabels::of(const std::string& sender) {
    for (const auto& [handle, label] : labels_) {
        if (handle == sender)
            return label;
    }
    return labels_.emplace_back(sender, otherSenderLabel(names_, sender)).second;
}

std::string transcriptLine(std::string_view label, std::string_view text) {
    // Cut before redaction, so the limit counts characters of the original text.
    const std::string_view body = text::graphemePrefix(text, kLineCharacters);
    std::string line;
    line.reserve(label.size() + 2 + body.size());
    line += label;
    line += ": ";
    appendRedacted(line, body);
    return line;
}

}  // namespace vibeloom::inline life_analysis

namespace vibeloom::inline life_analysis {

std::string transcriptLine(const Collapsed& line, const DisplayNames& names) {
    if (line.isFromMe)
        return life_analysis::transcriptLine(life_analysis::kUserLabel, line.text);
    life_analysis::SenderLabels labels(names);
    return life_analysis::transcriptLine(labels.of(line.sender), line.text);
}

}  // namespace vibeloom::inline life_analysis
