/*
 * Writes a generated chat.db either into a given folder or into a fresh temporary one; the second
 * form creates the folder and then calls the first.
 */
#include "support/generated_history.h"

#include <stdlib.h>

#include <stdexcept>
#include <string>

namespace vibeloom::testing {

std::filesystem::path generatedHistory(const history::HistoryOptions& options,
                                       const std::filesystem::path& dir) {
    const auto path = dir / "chat.db";
    history::generateHistory(path, options);
    return path;
}

std::filesystem::path generatedHistory(const history::HistoryOptions& options) {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "vibeloom-history-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so pattern then holds the created folder's path.
    if (!mkdtemp(pattern.data())) {
        throw std::runtime_error("cannot create a temporary directory");
    }
    return generatedHistory(options, pattern);
}

}  // namespace vibeloom::testing
