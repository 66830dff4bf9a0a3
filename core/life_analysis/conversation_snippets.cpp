#include "life_analysis/conversation_snippets.h"

#include <algorithm>
#include <functional>
#include <numeric>
#include <optional>

#include "life_analysis/chat_snippet_builder.h"
#include "life_analysis/sample_candidate_filter.h"
#include "life_analysis/seen_message_ids.h"
#include "store/attributed_body.h"
#include "store/message_row_filter.h"
#include "store/message_text_limit.h"
#include "store/personality_database.h"
#include "text/blank_text.h"

namespace vibeloom::PersonalityStatsRepository {
namespace {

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
        if (statement.columnIsNull(1) || !seen.insert(statement.columnInt64(0)))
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
            std::move(text), messageDateToInstant(statement.columnInt64(2)), isFromMe,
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
