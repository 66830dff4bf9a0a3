#include "cli/terminal_output.h"

#include <unistd.h>

#include <array>
#include <cstring>
#include <iostream>
#include <string_view>

namespace vibeloom::cli {
namespace {

constexpr unsigned char kC1Lead = 0xC2;

bool isC0OrDelete(unsigned char byte) {
    return (byte < 0x20 && byte != '\n' && byte != '\t') || byte == 0x7F;
}

bool isC1Trail(unsigned char byte) {
    return byte >= 0x80 && byte <= 0x9F;
}

constexpr std::array<char, 16> kHexDigits = {'0', '1', '2', '3', '4', '5', '6', '7',
                                             '8', '9', 'A', 'B', 'C', 'D', 'E', 'F'};

}  // namespace

ControlEscapingBuffer::~ControlEscapingBuffer() {
    releaseHeldLead();
    target_->pubsync();
}

bool ControlEscapingBuffer::write(const char* s, std::streamsize n) {
    return target_->sputn(s, n) == n;
}

bool ControlEscapingBuffer::releaseHeldLead() {
    if (!holdingLead_)
        return true;
    holdingLead_ = false;
    const char lead = static_cast<char>(kC1Lead);
    return write(&lead, 1);
}

bool ControlEscapingBuffer::put(unsigned char byte) {
    if (holdingLead_) {
        holdingLead_ = false;
        if (isC1Trail(byte)) {
            const char escape[] = {'\\', 'u', '0', '0', kHexDigits[byte >> 4], kHexDigits[byte & 0xF]};
            return write(escape, sizeof escape);
        }
        const char lead = static_cast<char>(kC1Lead);
        if (!write(&lead, 1))
            return false;
    }
    if (byte == kC1Lead) {
        holdingLead_ = true;
        return true;
    }
    if (isC0OrDelete(byte)) {
        const char escape[] = {'\\', 'x', kHexDigits[byte >> 4], kHexDigits[byte & 0xF]};
        return write(escape, sizeof escape);
    }
    const char plain = static_cast<char>(byte);
    return write(&plain, 1);
}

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
        while (run < n) {
            const auto byte = static_cast<unsigned char>(s[run]);
            if (isC0OrDelete(byte) || byte == kC1Lead || (holdingLead_ && run == done))
                break;
            ++run;
        }
        if (run > done) {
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
    // A held lead byte stays held: its next byte may still arrive.
    return target_->pubsync();
}

TerminalOutputEscaping::TerminalOutputEscaping(bool standardOutputIsJson) {
    if (!standardOutputIsJson && ::isatty(STDOUT_FILENO))
        out_ = install(std::cout);
    if (::isatty(STDERR_FILENO))
        err_ = install(std::cerr);
}

TerminalOutputEscaping::~TerminalOutputEscaping() {
    restore(out_);
    restore(err_);
}

TerminalOutputEscaping::Installed TerminalOutputEscaping::install(std::ostream& stream) {
    auto filter = std::make_unique<ControlEscapingBuffer>(stream.rdbuf());
    std::streambuf* original = stream.rdbuf(filter.get());
    return Installed{&stream, original, std::move(filter)};
}

void TerminalOutputEscaping::restore(Installed& installed) {
    if (!installed.stream)
        return;
    installed.stream->flush();
    installed.stream->rdbuf(installed.original);
    installed.filter.reset();
}

bool asksForJson(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--json") == 0)
            return true;
    }
    return false;
}

}  // namespace vibeloom::cli
