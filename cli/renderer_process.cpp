/*
 * Finds the external renderer, prepares its output folder and runs it as a child process with
 * pipes in place of its standard input, output and error. The payload is written and its pipe
 * closed first, then the child's output is relayed until both output pipes end, and only then is
 * the child waited for. Failures to find, start or follow the renderer are thrown as
 * std::runtime_error, while an ordinary non-zero exit comes back as the return value.
 */
#include "cli/renderer_process.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <stdexcept>
#include <vector>

#include "files/running_program.h"
#include "files/unique_fd.h"
#include "storypack/pack_directory.h"

extern char** environ;

namespace vibeloom::cli {
namespace {

using files::UniqueFd;

constexpr const char* kRendererName = "vibeloom-storypack-renderer";

// Beside the program in the build folder; in the private program folder
// once installed.
std::filesystem::path rendererPath() {
    std::error_code error;
    const std::filesystem::path self = files::runningProgramPath(error);
    if (error)
        throw std::runtime_error("Cannot find the story pack renderer: " + error.message());
    const std::filesystem::path beside = self.parent_path() / kRendererName;
    // F_OK tests only that something is there; storyPackRenderer checks that it is a regular file
    // and may be executed.
    if (::access(beside.c_str(), F_OK) == 0)
        return beside;
    // lexically_normal folds ".." in the text without asking the file system. With the program in
    // /usr/bin and a relative setting of ../lib/x, the result is /usr/lib/x followed by the
    // renderer's name. Nothing here checks that it exists.
    return (self.parent_path() / VIBELOOM_RENDERER_FROM_BINDIR / kRendererName).lexically_normal();
}

void writeAll(int fd, const std::string& bytes) {
    size_t offset = 0;
    while (offset < bytes.size()) {
        // A pipe may accept only part of the data. If 65536 of 100000 bytes go through, the next
        // round starts at offset 65536 with 34464 left.
        const ssize_t written = ::write(fd, bytes.data() + offset, bytes.size() - offset);
        if (written < 0 && errno == EINTR)
            continue;
        // A renderer that stopped reading has failed and says why itself.
        if (written <= 0)
            return;
        offset += static_cast<size_t>(written);
    }
}

// Owns the spawn attributes for the one call.
struct SpawnActions {
    posix_spawn_file_actions_t actions;
    SpawnActions() { posix_spawn_file_actions_init(&actions); }
    ~SpawnActions() { posix_spawn_file_actions_destroy(&actions); }
    // A copy would have both destructors destroy the same actions.
    SpawnActions(const SpawnActions&) = delete;
    SpawnActions& operator=(const SpawnActions&) = delete;
};

// Forwards the renderer's output as it comes through our own streams, which
// escape control characters on a terminal (titles are other people's text).
void forwardOutput(UniqueFd& out, UniqueFd& err) {
    char buffer[4096];
    // Both pipes are polled together, so a quiet one never holds back output from the other. The
    // loop ends when both have been closed below.
    while (out.valid() || err.valid()) {
        pollfd fds[2] = {{out.get(), POLLIN, 0}, {err.get(), POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            throw std::runtime_error(std::strerror(errno));
        }
        for (int i = 0; i < 2; ++i) {
            UniqueFd& source = i == 0 ? out : err;
            // Any event leads to a read, not just POLLIN: when the child closes its end, poll may
            // report only POLLHUP, and it is the read returning 0 that ends this source.
            if (!source.valid() || fds[i].revents == 0)
                continue;
            const ssize_t count = ::read(source.get(), buffer, sizeof buffer);
            if (count < 0 && errno == EINTR)
                continue;
            // Zero is end of file, and a read error ends the source in the same way. Closing it
            // makes valid() false, which lets the outer loop finish.
            if (count <= 0) {
                source.close();
                continue;
            }
            std::ostream& target = i == 0 ? std::cout : std::cerr;
            target.write(buffer, count);
            // Each chunk, at most 4096 bytes, is shown at once instead of waiting in the stream's
            // buffer.
            target.flush();
        }
    }
}

int waitFor(pid_t pid) {
    int status = 0;
    // Blocks until the child ends and also reaps it, so this must run just once for each pid.
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            throw std::runtime_error("Lost the story pack renderer");
    }
    // Any exit code, zero or not, is returned for the caller to pass on; only a death by signal
    // throws.
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    throw std::runtime_error("The story pack renderer stopped with signal " +
                             std::to_string(WIFSIGNALED(status) ? WTERMSIG(status) : 0));
}

}  // namespace

std::filesystem::path storyPackRenderer() {
    const std::filesystem::path program = rendererPath();
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(program, error);
    // A lookup that fails outright gives a status that exists() counts as absent, so error needs
    // no check of its own.
    if (!std::filesystem::exists(status))
        throw std::runtime_error("The story pack renderer is missing: " + program.string());
    // Folders usually carry the execute bit as well, so access() alone would accept one.
    if (!std::filesystem::is_regular_file(status) || ::access(program.c_str(), X_OK) != 0)
        throw std::runtime_error("The story pack renderer is not an executable program: " +
                                 program.string());
    return program;
}

int runStoryPackRenderer(const std::filesystem::path& program, const std::string& payloadJson,
                         const std::filesystem::path& outputDirectory) {
    // With O_CLOEXEC the child keeps only the copies that dup2 makes at descriptors 0, 1 and 2.
    // Were it to inherit writeEnd too, it would hold its own input open and never reach the end of
    // it.
    auto makePipe = [](UniqueFd& readEnd, UniqueFd& writeEnd) {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0)
            throw std::runtime_error(std::strerror(errno));
        readEnd = UniqueFd(ends[0]);
        writeEnd = UniqueFd(ends[1]);
    };
    UniqueFd readEnd, writeEnd, outRead, outWrite, errRead, errWrite;
    makePipe(readEnd, writeEnd);
    makePipe(outRead, outWrite);
    makePipe(errRead, errWrite);

    SpawnActions spawn;
    posix_spawn_file_actions_adddup2(&spawn.actions, readEnd.get(), STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&spawn.actions, outWrite.get(), STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&spawn.actions, errWrite.get(), STDERR_FILENO);
    // posix_spawn takes mutable char pointers, so these strings own the argument text and must
    // outlive the call. The final nullptr ends the list.
    std::string programText = program.string();
    std::string outFlag = "--out";
    std::string directory = outputDirectory.string();
    std::vector<char*> argv = {programText.data(), outFlag.data(), directory.data(), nullptr};
    pid_t pid = 0;
    // posix_spawn returns the error number instead of setting errno, hence strerror(spawned).
    const int spawned =
        ::posix_spawn(&pid, program.c_str(), &spawn.actions, nullptr, argv.data(), environ);
    if (spawned != 0)
        throw std::runtime_error("Cannot start the story pack renderer: " +
                                 std::string(std::strerror(spawned)));
    // The parent must drop the child's ends. While outWrite or errWrite stayed open here,
    // forwardOutput would never see end of file.
    readEnd.close();
    outWrite.close();
    errWrite.close();

    // A renderer that exits early must not kill us with SIGPIPE.
    struct sigaction ignore = {};
    // SIGPIPE is ignored only after the spawn, because an ignored signal stays ignored across exec
    // and the child would inherit it. The earlier handling is put back once the payload is
    // written.
    struct sigaction previous = {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGPIPE, &ignore, &previous);
    writeAll(writeEnd.get(), payloadJson);
    // Closing the pipe is what tells the renderer that the payload is complete.
    writeEnd.close();
    ::sigaction(SIGPIPE, &previous, nullptr);
    forwardOutput(outRead, errRead);
    // Waiting comes after the output is drained, since a child blocked on a full pipe could not
    // exit.
    return waitFor(pid);
}

std::filesystem::path prepareOutputDirectory(const std::filesystem::path& requested) {
    const std::filesystem::path directory = std::filesystem::absolute(requested);
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(directory, error);
    // A path that does not exist passes this test and is created below. status() follows symbolic
    // links, so a link to a folder is accepted.
    if (std::filesystem::exists(status) && !std::filesystem::is_directory(status))
        throw std::runtime_error(requested.string() + " exists and is not a folder");
    storypack::createPrivateDirectories(directory);
    return directory;
}

}  // namespace vibeloom::cli
