#pragma once
// Where the running program's file lies: the data beside it and the renderer
// next to the command-line tool are found from there. This is the one place
// that knows how the platform tells (Linux: /proc/self/exe).
#include <filesystem>
#include <system_error>

namespace vibeloom::files {

// The absolute path of the running executable; empty with `error` set when
// the platform cannot tell.
std::filesystem::path runningProgramPath(std::error_code& error);

}  // namespace vibeloom::files
