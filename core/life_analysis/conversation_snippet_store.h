#pragma once
// The history's conversation snippets as the gathering keeps them: each
// transcript line once, and every snippet a view of the consecutive lines it
// shows. Overlapping snippets (a line of the user's has up to four
// neighbours, each possibly the centre of a snippet too) share their lines.
// Move-only: the views point into the blocks, which moving keeps in place.
#include <vector>

#include "life_analysis/life_analysis_types.h"
#include "life_analysis/snippet_text_blocks.h"

namespace vibeloom {

struct ConversationSnippetStore {
    personality::SnippetTextBlocks lines;  // a run of lines is joined by "\n"
    std::vector<SnippetView> snippets;
};

}  // namespace vibeloom
