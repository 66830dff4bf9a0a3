#pragma once
// The story pages are drawn by vibeloom-storypack-renderer, a separate
// program beside this one, so that Qt is loaded only by `storypack`.
#include <filesystem>
#include <string>

namespace vibeloom::cli {

// The renderer program; throws std::runtime_error, with a message of its
// own, when it is missing or cannot be run.
std::filesystem::path storyPackRenderer();

// Runs program with payloadJson on its standard input and passes its
// standard output and error on, as they come, through std::cout and
// std::cerr. Returns its exit code. Throws
// std::runtime_error when it cannot be started.
int runStoryPackRenderer(const std::filesystem::path& program, const std::string& payloadJson,
                         const std::filesystem::path& outputDirectory);

// DIR and missing parents are made private; an existing DIR keeps its mode.
// The path is left as given ("lnk/.." is the parent of lnk's target, as the
// file system sees it), only made absolute for the renderer. Throws
// std::runtime_error when it exists and is not a folder.
std::filesystem::path prepareOutputDirectory(const std::filesystem::path& requested);

}  // namespace vibeloom::cli
