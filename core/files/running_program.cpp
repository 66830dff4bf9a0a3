/*
 * Reads the kernel's symlink to the executable and reports failure through error.
 */
#include "files/running_program.h"

namespace vibeloom::files {

std::filesystem::path runningProgramPath(std::error_code& error) {
    return std::filesystem::read_symlink("/proc/self/exe", error);
}

}  // namespace vibeloom::files
