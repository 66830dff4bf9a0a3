#pragma once
// Output to a terminal with the data's control characters made visible.
// Chat names, member names, message texts and gateway answers come from
// other people; written raw, a group name could clear the screen, retitle
// the window or write the clipboard (OSC 52). Output to a file or a pipe,
// and JSON output anywhere, stays exact.
//
// Commands write through std::cout and std::cerr (not stdio), so the filter
// installed here sees everything they print.
#include <memory>
#include <ostream>
#include <streambuf>

namespace vibeloom::cli {

// Forwards to target, writing C0 controls other than line feed and tab, and
// DEL, as "\x1B", and C1 controls (U+0080-U+009F in UTF-8) as "\u009B".
// Every other byte, invalid UTF-8 included, passes unchanged.
class ControlEscapingBuffer : public std::streambuf {
  public:
    explicit ControlEscapingBuffer(std::streambuf* target) : target_(target) {}
    ~ControlEscapingBuffer() override;
    ControlEscapingBuffer(const ControlEscapingBuffer&) = delete;
    ControlEscapingBuffer& operator=(const ControlEscapingBuffer&) = delete;

  protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* s, std::streamsize n) override;
    int sync() override;

  private:
    bool put(unsigned char byte);
    bool write(const char* s, std::streamsize n);
    bool releaseHeldLead();

    std::streambuf* target_;
    // A 0xC2 lead byte waits for the next byte to tell a C1 control from,
    // say, U+00A0, even when the two arrive in separate writes.
    bool holdingLead_ = false;
};

// Installs a ControlEscapingBuffer on std::cout (unless its output is JSON)
// and on std::cerr, each only when that stream is a terminal, and puts the
// original buffers back when it goes.
class TerminalOutputEscaping {
  public:
    explicit TerminalOutputEscaping(bool standardOutputIsJson);
    ~TerminalOutputEscaping();
    TerminalOutputEscaping(const TerminalOutputEscaping&) = delete;
    TerminalOutputEscaping& operator=(const TerminalOutputEscaping&) = delete;

  private:
    struct Installed {
        std::ostream* stream;
        std::streambuf* original;
        std::unique_ptr<ControlEscapingBuffer> filter;
    };
    static Installed install(std::ostream& stream);
    static void restore(Installed& installed);

    Installed out_{}, err_{};
};

// Whether the command line asks for JSON output.
bool asksForJson(int argc, char** argv);

}  // namespace vibeloom::cli
