#pragma once
// Helpers shared by the statistics tests.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "errors/domain_error.h"
#include "support/chat_db_fixture.h"

namespace vibeloom::testing {

// Fixtures are scratch files: skip the fsync of every autocommitted insert.
inline void skipDurableWrites(const ChatDbFixture& db) {
    db.exec("PRAGMA synchronous = OFF;");
}

// How many of this process's file descriptors point at path.
inline int openDescriptorsTo(const std::filesystem::path& path) {
    int count = 0;
    std::error_code ec;
    const auto target = std::filesystem::weakly_canonical(path, ec);
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
        std::error_code linkError;
        const auto linked = std::filesystem::read_symlink(entry.path(), linkError);
        if (!linkError && linked == target)
            ++count;
    }
    return count;
}

// The DomainError code f throws, or -1 (with a test failure) when it throws none.
inline int domainErrorCode(const std::function<void()>& f, std::string* message = nullptr) {
    try {
        f();
    } catch (const DomainError& e) {
        if (message)
            *message = e.message();
        return e.numericCode();
    }
    ADD_FAILURE() << "no DomainError";
    return -1;
}

}  // namespace vibeloom::testing
