#include "life_analysis/conversation_snippets.h"

#include <algorithm>
#include <functional>
#include <numeric>
#include <optional>
#include <unordered_set>

#include "life_analysis/chat_snippet_builder.h"
#include "life_analysis/sample_candidate_filter.h"
#include "store/attributed_body.h"
#include "store/message_row_filter.h"
#include "store/message_text_limit.h"
#include "store/personality_database.h"
#include "text/blank_text.h"

namespace vibeloom::PersonalityStatsRepository {
namespace {

// Message ids already given to a chat. Ids are small dense integers in
// practice, so a bitmap keeps a million of them in 125 KB; others fall back
// to a hash set.
class SeenMessageIds {
  public:
    // False when id was seen before.
    bool insert(int64_t id) {
        if (id < 0 || id >= kBitmapLimit)
            return others_.insert(id).second;
        const auto word = static_cast<size_t>(id / 64);
        const uint64_t bit = uint64_t{1} << (id % 64);
        if (word >= bits_.size())
            bits_.resize(std::max(word + 1, bits_.size() * 3 / 2), 0);
        const bool fresh = (bits_[word] & bit) == 0;
        bits_[word] |= bit;
        return fresh;
    }

  private:
    static constexpr int64_t kBitmapLimit = int64_t{1} << 27;  // at most 16 MB of bits
    std::vector<uint64_t> bits_;
    std::unordered_set<int64_t> others_;
};

// Oldest first, keeping the order of equal dates, like a stable sort, but
// through an index instead of a buffer of half the snippets.
void sortByDate(std::deque<StoredSnippet>& snippets) {
    std::vector<size_t> source(snippets.size());  // source[i]: what belongs at i
    std::iota(source.begin(), source.end(), size_t{0});
    std::sort(source.begin(), source.end(), [&](size_t a, size_t b) {
        return snippets[a].date < snippets[b].date ||
               (snippets[a].date == snippets[b].date && a < b);
    });
    for (size_t start = 0; start < source.size(); ++start) {
        if (source[start] == start)
            continue;
        StoredSnippet held = snippets[start];
        size_t at = start;
        while (source[at] != start) {
            const size_t from = source[at];
            snippets[at] = snippets[from];
            source[at] = at;
            at = from;
        }
        snippets[at] = held;
        source[at] = at;
    }
}

// Builds the snippets of every chat into `store`, calling chatDone after each
// chat, whose snippets are then the last ones of `store`.
void readChats(const MessagesSource& database, ConversationSnippetStore& store,
               const std::function<void()>& chatDone) {
    const Connection connection = openDatabase(database);
    Statement statement = Statement::prepare(
        connection,
        MessageRowFilter(connection)
            .statement(readingEffectiveText(connection, kConversationSnippetsSql)),
        ErrorCode::conversationSnippetsPrepare);
    std::optional<life_analysis::ChatSnippetBuilder> chat;
    int64_t chatId = 0;
    SeenMessageIds seen;
    while (statement.step()) {
        const std::optional<Instant> date = columnMessageDate(statement, 2);
        if (!date || statement.columnIsNull(1) || !seen.insert(statement.columnInt64(0)))
            continue;
        std::string text = statement.columnText(1);
        if (text::isBlank(text))
            continue;
        store::cutToMessageTextLimit(text);
        const int64_t rowChat = statement.columnInt64(5);
        if (!chat || rowChat != chatId) {
            if (chat) {
                chat->finish();
                chatDone();
            }
            chat.emplace(store);
            chatId = rowChat;
        }
        const bool isFromMe = statement.columnInt(3) == 1;
        chat->add(
            std::move(text), *date, isFromMe,
            isFromMe ? std::string() : statement.columnText(4));  // the user's lines need no handle
    }
    if (chat) {
        chat->finish();
        chatDone();
    }
}

}  // namespace

ConversationSnippetStore conversationSnippetStore(const MessagesSource& database) {
    ConversationSnippetStore store;
    readChats(database, store, [] {});
    sortByDate(store.snippets);
    return store;
}

ConversationSnippetStore sampleableSnippetStore(const MessagesSource& database,
                                                const std::vector<std::string>& contactNames) {
    ConversationSnippetStore kept;
    ConversationSnippetStore chat;  // one chat's snippets at a time
    life_analysis::SampleCandidateFilter filter(contactNames);
    readChats(database, chat, [&] {
        for (size_t i = 0; i < chat.snippets.size(); ++i) {
            const SnippetView snippet = chat.view(i);
            if (filter.keep(snippet))
                kept.addCopy(snippet);
        }
        chat = ConversationSnippetStore();
    });
    for (const ConversationSnippet& bound : filter.droppedBounds())
        kept.addCopy(SnippetView{bound.text, bound.date, bound.isDM, bound.partialScore});
    sortByDate(kept.snippets);
    return kept;
}

std::vector<ConversationSnippet> conversationSnippets(const MessagesSource& database) {
    const ConversationSnippetStore store = conversationSnippetStore(database);
    std::vector<ConversationSnippet> snippets;
    snippets.reserve(store.snippets.size());
    for (size_t i = 0; i < store.snippets.size(); ++i) {
        const SnippetView s = store.view(i);
        snippets.push_back(
            ConversationSnippet{std::string(s.text), s.date, s.isDM, s.partialScore});
    }
    return snippets;
}

}  // namespace vibeloom::PersonalityStatsRepository
