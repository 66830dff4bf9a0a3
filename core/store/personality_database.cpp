/*
 * Forwards to openMessagesStore with the error code and fallback text that the personality queries
 * share.
 */
#include "store/personality_database.h"

#include "store/messages_store.h"

namespace vibeloom::PersonalityStatsRepository {

Connection openDatabase(const MessagesSource& database) {
    return openMessagesStore(ErrorCode::personalityOpen, kOpenFallbackMessage, database);
}

}  // namespace vibeloom::PersonalityStatsRepository
