#pragma once
// Texts appended one after another into large blocks that never move, so
// views of them stay valid for the blocks' lifetime, and texts appended in a
// row form one contiguous run. Moving the blocks keeps every view valid.
#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

namespace vibeloom::inline life_analysis {

class SnippetTextBlocks {
  public:
    SnippetTextBlocks() = default;
    SnippetTextBlocks(SnippetTextBlocks&&) noexcept = default;
    SnippetTextBlocks& operator=(SnippetTextBlocks&&) noexcept = default;

    // Whether `bytes` more fit right after the last text appended.
    bool fits(size_t bytes) const { return !blocks_.empty() && capacity_ - used_ >= bytes; }
    // Where the next text goes while it fits.
    const char* end() const { return blocks_.empty() ? nullptr : blocks_.back().get() + used_; }
    // Continues in a new block with room for at least `bytes`.
    void startBlock(size_t bytes);
    // Copies text right after the last one; the caller made sure it fits.
    std::string_view append(std::string_view text);
    // Bytes held by the blocks.
    size_t capacity() const { return reserved_; }

  private:
    std::vector<std::unique_ptr<char[]>> blocks_;
    size_t capacity_ = 0;  // of the last block
    size_t used_ = 0;      // of the last block
    size_t reserved_ = 0;
};

}  // namespace vibeloom::inline life_analysis
