/*
 * Filters what a stream writes so that control characters reach the terminal as visible escapes.
 * The stream hands bytes to overflow or xsputn, which send plain runs straight to the target
 * buffer and pass the remaining bytes through put. There, heldCount_ and held_ carry a possible
 * multi-byte control from one byte, or one write, to the next until classify can settle it.
 * TerminalOutputEscaping swaps the filter in under a standard stream and must outlive the output
 * it is meant to cover.
 */
#include "cli/terminal_output.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <iostream>
#include <string_view>

namespace vibeloom::cli {
namespace {

// In UTF-8, 0xC2 leads U+0080 to U+00BF and 0xE2 leads U+2000 to U+2FFF, so both also begin many
// harmless characters and cannot be escaped on sight.
constexpr unsigned char kC1Lead = 0xC2;
constexpr unsigned char kBidiLead = 0xE2;

bool isC0OrDelete(unsigned char byte) {
    return (byte < 0x20 && byte != '\n' && byte != '\t') || byte == 0x7F;
}

bool startsHeldSequence(unsigned char byte) {
    return byte == kC1Lead || byte == kBidiLead;
}

enum class Sequence { incomplete, control, other };

// Whether the bytes begin an escaped control, are one, or are neither.
Sequence classify(const unsigned char* bytes, int count) {
    if (count == 1)
        return Sequence::incomplete;
    if (bytes[0] == kC1Lead)
        return bytes[1] >= 0x80 && bytes[1] <= 0x9F ? Sequence::control : Sequence::other;
    // Second bytes 0x80 and 0x81 cover U+2000 to U+207F, the only block here with bidirectional
    // controls. The euro sign, E2 82 AC, is therefore ruled out at its second byte without waiting
    // for the third.
    if (bytes[1] != 0x80 && bytes[1] != 0x81)
        return Sequence::other;
    if (count == 2)
        return Sequence::incomplete;
    const bool embedding =
        bytes[1] == 0x80 && bytes[2] >= 0xAA && bytes[2] <= 0xAE;                   // U+202A-U+202E
    const bool isolate = bytes[1] == 0x81 && bytes[2] >= 0xA6 && bytes[2] <= 0xA9;  // U+2066-U+2069
    return embedding || isolate ? Sequence::control : Sequence::other;
}

// Joins the payload bits of a sequence already classified as a control. C2 9B gives 2 << 6 | 0x1B
// = U+009B, and E2 80 AE gives 2 << 12 | 0 | 0x2E = U+202E.
char32_t decode(const unsigned char* bytes, int count) {
    if (count == 2)
        return static_cast<char32_t>((bytes[0] & 0x1F) << 6 | (bytes[1] & 0x3F));
    return static_cast<char32_t>((bytes[0] & 0x0F) << 12 | (bytes[1] & 0x3F) << 6 |
                                 (bytes[2] & 0x3F));
}

constexpr std::array<char, 16> kHexDigits = {'0', '1', '2', '3', '4', '5', '6', '7',
                                             '8', '9', 'A', 'B', 'C', 'D', 'E', 'F'};

}  // namespace

// An unfinished sequence is still output, so it is released unchanged before the last flush. The
// target is used here and must still exist.
ControlEscapingBuffer::~ControlEscapingBuffer() {
    releaseHeld();
    target_->pubsync();
}

bool ControlEscapingBuffer::write(const char* s, std::streamsize n) {
    return target_->sputn(s, n) == n;
}

// The count is cleared before writing, so a failed write drops the held bytes instead of sending
// them again later.
bool ControlEscapingBuffer::releaseHeld() {
    const int count = heldCount_;
    heldCount_ = 0;
    return count == 0 || write(reinterpret_cast<const char*>(held_), count);
}

// Four hex digits are enough because the highest code point classified as a control is U+2069. The
// array has no terminating zero, so its size is exactly the six characters to write.
bool ControlEscapingBuffer::writeEscape(char32_t codePoint) {
    const char escape[] = {'\\',
                           'u',
                           kHexDigits[codePoint >> 12 & 0xF],
                           kHexDigits[codePoint >> 8 & 0xF],
                           kHexDigits[codePoint >> 4 & 0xF],
                           kHexDigits[codePoint & 0xF]};
    return write(escape, sizeof escape);
}

bool ControlEscapingBuffer::put(unsigned char byte) {
    if (heldCount_ > 0) {
        // With one byte held, held_[1] may be left over from earlier; the assignment to
        // sequence[count - 1] replaces it with the new byte before classify looks.
        unsigned char sequence[3] = {held_[0], held_[1], byte};
        const int count = heldCount_ + 1;
        sequence[count - 1] = byte;
        switch (classify(sequence, count)) {
            case Sequence::incomplete:
                // Only a two-byte sequence can be incomplete here, so this fills held_[1] at most
                // and never runs past the array.
                held_[heldCount_++] = byte;
                return true;
            case Sequence::control:
                heldCount_ = 0;
                return writeEscape(decode(sequence, count));
            case Sequence::other:
                // The held bytes were plain; this byte may begin a sequence of its own.
                if (!releaseHeld())
                    return false;
                // Going on to the checks below lets the byte start afresh: in C2 C2 9B the first
                // C2 is released, the second is held, and 9B then completes a control.
                break;
        }
    }
    if (startsHeldSequence(byte)) {
        held_[heldCount_++] = byte;
        return true;
    }
    if (isC0OrDelete(byte)) {
        const char escape[] = {'\\', 'x', kHexDigits[byte >> 4], kHexDigits[byte & 0xF]};
        return write(escape, sizeof escape);
    }
    const char plain = static_cast<char>(byte);
    return write(&plain, 1);
}

// No put area is ever set, so single characters written to the buffer arrive here one by one. An
// eof argument carries no character and is reported as success.
ControlEscapingBuffer::int_type ControlEscapingBuffer::overflow(int_type c) {
    if (traits_type::eq_int_type(c, traits_type::eof()))
        return traits_type::not_eof(c);
    return put(static_cast<unsigned char>(traits_type::to_char_type(c))) ? c : traits_type::eof();
}

std::streamsize ControlEscapingBuffer::xsputn(const char* s, std::streamsize n) {
    // Plain runs go to the target in one piece.
    std::streamsize done = 0;
    while (done < n) {
        std::streamsize run = done;
        // While bytes are held, the next byte must go through put, which decides their fate; a run
        // written past them would come out ahead of them.
        while (run < n && heldCount_ == 0) {
            const auto byte = static_cast<unsigned char>(s[run]);
            if (isC0OrDelete(byte) || startsHeldSequence(byte))
                break;
            ++run;
        }
        if (run > done) {
            // A short write by the target ends the call, and the count returned leaves out the
            // whole failed run.
            if (!write(s + done, run - done))
                return done;
            done = run;
            continue;
        }
        if (!put(static_cast<unsigned char>(s[done])))
            return done;
        ++done;
    }
    return n;
}

int ControlEscapingBuffer::sync() {
    // Held bytes stay held: the rest of their sequence may still arrive.
    return target_->pubsync();
}

// The filter lets line feeds and tabs through, so they are replaced here before it sees them:
// "a\nb" goes out as a, \x0A, b on one line. The buffer's type tells whether the stream escapes at
// all.
std::ostream& operator<<(std::ostream& out, DataText data) {
    if (!dynamic_cast<ControlEscapingBuffer*>(out.rdbuf()))
        return out.write(data.text.data(), static_cast<std::streamsize>(data.text.size()));
    std::string_view rest = data.text;
    while (!rest.empty()) {
        const std::size_t stop = rest.find_first_of("\n\t");
        out.write(rest.data(), static_cast<std::streamsize>(std::min(stop, rest.size())));
        if (stop == std::string_view::npos)
            break;
        out << (rest[stop] == '\n' ? "\\x0A" : "\\x09");
        rest.remove_prefix(stop + 1);
    }
    return out;
}

TerminalOutputEscaping::TerminalOutputEscaping(bool standardOutputIsJson) {
    // The JSON flag concerns standard output alone; standard error is filtered on a terminal
    // either way.
    if (!standardOutputIsJson && ::isatty(STDOUT_FILENO))
        out_ = install(std::cout);
    if (::isatty(STDERR_FILENO))
        err_ = install(std::cerr);
}

TerminalOutputEscaping::~TerminalOutputEscaping() {
    restore(out_);
    restore(err_);
}

// The stream's current buffer becomes both the filter's target and the one to put back. Moving the
// unique_ptr leaves the filter at the same address, so the stream's pointer to it stays valid.
TerminalOutputEscaping::Installed TerminalOutputEscaping::install(std::ostream& stream) {
    auto filter = std::make_unique<ControlEscapingBuffer>(stream.rdbuf());
    std::streambuf* original = stream.rdbuf(filter.get());
    return Installed{&stream, original, std::move(filter)};
}

void TerminalOutputEscaping::restore(Installed& installed) {
    // A stream that was not filtered left its entry value-initialized, with a null pointer.
    if (!installed.stream)
        return;
    installed.stream->flush();
    // The original buffer goes back before the filter is destroyed, or the stream would point at a
    // dead object. Destroying the filter then releases any held bytes to that original buffer.
    installed.stream->rdbuf(installed.original);
    installed.filter.reset();
}

// Matches the whole argument at any position after the program name, so "--json=1" does not count.
bool asksForJson(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--json") == 0)
            return true;
    }
    return false;
}

}  // namespace vibeloom::cli
