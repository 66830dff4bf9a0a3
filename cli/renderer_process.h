#pragma once
// The story pages are drawn by vibeloom-storypack-renderer, a separate
// program beside this one, so that Qt is loaded only by `storypack`.
#include <filesystem>
#include <string>

namespace vibeloom::cli {

// Runs the renderer with payloadJson on its standard input and passes its
// standard output and error on, as they come, through std::cout and
// std::cerr. Returns its exit code. Throws
// std::runtime_error when it cannot be started.
int runStoryPackRenderer(const std::string& payloadJson, const std::filesystem::path& outputDirectory);

}  // namespace vibeloom::cli
