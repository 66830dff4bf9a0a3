#pragma once
// Why a backup cannot be read. The message names the problem and the file;
// the kind lets a screen choose what to offer (a password retry, a list).
#include <stdexcept>
#include <string>

namespace vibeloom::backup {

class BackupError : public std::runtime_error {
  public:
    enum class Kind {
        NotABackup,
        SeveralBackups,
        NoMessagesDatabase,
        PasswordNeeded,
        WrongPassword,
        Damaged,
        PermissionDenied,
    };
    BackupError(Kind kind, const std::string& message) : std::runtime_error(message), kind_(kind) {}
    Kind kind() const noexcept { return kind_; }

  private:
    Kind kind_;
};

}  // namespace vibeloom::backup
