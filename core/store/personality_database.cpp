#include "store/personality_database.h"

#include "store/messages_store.h"

namespace vibeloom::inline store {

Connection openDatabase(const MessagesSource& database) {
    return openMessagesStore(ErrorCode::personalityOpen, kOpenFallbackMessage, database);
}

}  // namespace vibeloom::inline store
