#pragma once
// Reading text columns row by row without a copy per value.
#include <optional>
#include <string>
#include <string_view>

#include "sqlite/sqlite_handles.h"

namespace vibeloom {

// The column's text, valid until the statement steps again; nullopt for NULL.
// Ill-formed UTF-8 is replaced by U+FFFD into `scratch` (and the view points
// there), exactly as Statement::columnText reads it.
std::optional<std::string_view> columnTextView(const Statement& statement, int column,
                                               std::string& scratch);

}  // namespace vibeloom
