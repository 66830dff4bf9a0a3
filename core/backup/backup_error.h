#pragma once
// Why a backup cannot be read. The message names the problem and the file;
// the kind lets a screen choose what to offer (a password retry, a list).
#include <string>

#include "errors/error.h"

namespace vibeloom::backup {

class BackupError : public Error {
  public:
    BackupError(ErrorKind kind, const std::string& message) : Error(kind, message) {}
};

}  // namespace vibeloom::backup
