#include "text/decimal_number.h"

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <string>
#if defined(__APPLE__)
#include <xlocale.h>
#endif

namespace vibeloom::text {
namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Where the digits starting at `at` end.
std::size_t skipDigits(std::string_view text, std::size_t at) {
    while (at < text.size() && isDigit(text[at])) ++at;
    return at;
}

bool isPlainDecimal(std::string_view text) {
    std::size_t at = 0;
    if (at < text.size() && text[at] == '-')
        ++at;
    const std::size_t wholeStart = at;
    at = skipDigits(text, at);
    std::size_t digits = at - wholeStart;
    if (at < text.size() && text[at] == '.') {
        const std::size_t fractionStart = ++at;
        at = skipDigits(text, at);
        digits += at - fractionStart;
    }
    if (digits == 0)
        return false;
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        ++at;
        if (at < text.size() && (text[at] == '+' || text[at] == '-'))
            ++at;
        const std::size_t exponentStart = at;
        at = skipDigits(text, at);
        if (at == exponentStart)
            return false;
    }
    return at == text.size();
}

// std::from_chars for double is missing from some standard libraries (libc++
// before 17), so the C library converts, in the "C" locale whatever the
// process's own is.
locale_t cLocale() {
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", locale_t{});
    return locale;
}

}  // namespace

std::optional<double> parseDecimal(std::string_view text) {
    if (!isPlainDecimal(text))
        return std::nullopt;
    const std::string terminated(text);
    char* end = nullptr;
    errno = 0;
    const double value = strtod_l(terminated.c_str(), &end, cLocale());
    // Beyond the range of a double, as from_chars refuses it.
    if (errno == ERANGE || end != terminated.c_str() + terminated.size())
        return std::nullopt;
    return value;
}

}  // namespace vibeloom::text
