#pragma once
// The history's conversation snippets as the gathering keeps them: each
// transcript line once, and every snippet a view of the consecutive lines it
// shows. Overlapping snippets (a line of the user's has up to four
// neighbours, each possibly the centre of a snippet too) share their lines.
// Move-only: the views point into the blocks, which moving keeps in place.
#include <cstdint>
#include <deque>
#include <string_view>

#include "life_analysis/life_analysis_types.h"
#include "life_analysis/snippet_text_blocks.h"

namespace vibeloom::inline life_analysis {

// A snippet's text as a pointer and a 32-bit size, so that a snippet takes 32
// bytes: there are hundreds of thousands of them.
struct StoredSnippet {
    const char* text = nullptr;
    uint32_t textSize = 0;
    bool isDM = false;
    Instant date;
    double partialScore = 0;
};

struct ConversationSnippetStore {
    life_analysis::SnippetTextBlocks lines;  // a run of lines is joined by "\n"
    std::deque<StoredSnippet> snippets;

    SnippetView view(size_t position) const {
        const StoredSnippet& s = snippets[position];
        return {std::string_view(s.text, s.textSize), s.date, s.isDM, s.partialScore};
    }

    // Appends a snippet with a copy of its text, sharing no lines: for
    // snippets kept from another store that is about to go.
    void addCopy(const SnippetView& snippet) {
        if (!lines.fits(snippet.text.size()))
            lines.startBlock(snippet.text.size());
        const std::string_view text = lines.append(snippet.text);
        snippets.push_back(StoredSnippet{text.data(), static_cast<uint32_t>(text.size()),
                                         snippet.isDM, snippet.date,
                                         snippet.partialScore.value_or(0)});
    }
};

}  // namespace vibeloom::inline life_analysis
