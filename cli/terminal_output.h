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
#include <string_view>

namespace vibeloom::cli {

// Forwards to target, writing C0 controls other than line feed and tab, and
// DEL, as "\x1B", and C1 controls (U+0080-U+009F in UTF-8) and the
// bidirectional embedding, override and isolate controls (U+202A-U+202E,
// U+2066-U+2069), which reorder the rest of a line, as "\u009B", "\u202E".
// Every other byte, invalid UTF-8 included, passes unchanged. Line feeds and
// tabs pass because the program's own lines need them; text from data goes
// through operator<<(DataText), which escapes those as well.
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
    bool releaseHeld();
    bool writeEscape(char32_t codePoint);

    std::streambuf* target_;
    // The start of a sequence that may be an escaped control (0xC2, or 0xE2
    // with up to one more byte) waits for the rest, to tell a C1 control from,
    // say, U+00A0, even when the bytes arrive in separate writes.
    unsigned char held_[2] = {};
    int heldCount_ = 0;
};

// Text from data (a name, a title) inside a line of the program's own:
// `std::cout << DataText{name}`. On a stream that escapes controls, the
// text's line feeds and tabs are escaped too ("\x0A"), so a name cannot
// start a line of its own or shift columns; elsewhere it is written exactly.
struct DataText {
    std::string_view text;
};
std::ostream& operator<<(std::ostream& out, DataText data);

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
