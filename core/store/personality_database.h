#pragma once
// The one way every profile and life-analysis query opens the Messages
// database.
#include <filesystem>

#include "errors/error_code.h"
#include "sqlite/sqlite_handles.h"
#include "store/messages_source.h"

namespace vibeloom::inline store {

inline constexpr const char* kOpenFallbackMessage = "Unknown error";

// A read-only connection for one query, owned by the caller.
// Throws DomainError(ErrorCode::personalityOpen, SQLite's message or "Unknown error").
// An empty path means the default Messages database.
Connection openDatabase(const MessagesSource& database = {});

}  // namespace vibeloom::inline store
