#include "life_analysis/snippet_text_blocks.h"

#include <algorithm>
#include <cstring>

namespace vibeloom::inline life_analysis {
namespace {

// Large beside a run of lines, so little is lost at the end of a block;
// small enough to stay under the allocator's threshold for mapping fresh
// pages, so blocks reuse the heap the sent messages have just freed.
constexpr size_t kBlockBytes = size_t{1} << 16;

}  // namespace

void SnippetTextBlocks::startBlock(size_t bytes) {
    const size_t size = std::max(bytes, kBlockBytes);
    // Left uninitialised: pages never written are never made resident.
    blocks_.emplace_back(new char[size]);
    capacity_ = size;
    used_ = 0;
    reserved_ += size;
}

std::string_view SnippetTextBlocks::append(std::string_view text) {
    char* at = blocks_.back().get() + used_;
    std::memcpy(at, text.data(), text.size());
    used_ += text.size();
    return {at, text.size()};
}

}  // namespace vibeloom::inline life_analysis
