#pragma once
// message.message_summary_info as macOS 13 and iOS 16 and later write it for
// an edited or unsent message: a binary property list whose "otr" lists the
// body's parts (location "lo", length "le" by part index), "ec" the edit
// history of each edited part (each entry's date "d" and attributedBody
// "t", oldest first, the last one current) and "rp" the unsent parts.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace vibeloom::history {

// An unsent one-part message: its part retracted, no edits.
std::string unsentSummaryInfo(size_t textLength);

// A one-part message edited: versions are (Apple-epoch date, attributedBody)
// from the original to the current text.
std::string editedSummaryInfo(const std::vector<std::pair<int64_t, std::string>>& versions,
                              size_t textLength);

}  // namespace vibeloom::history
