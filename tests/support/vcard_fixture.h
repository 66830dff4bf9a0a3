#pragma once
// Synthetic address books for tests and benchmarks.
#include <cstdint>
#include <string>

// A vCard file of contactCount well-formed cards in the mix real exports show:
// Apple-style 3.0 (grouped TEL with labels, folded lines, escaped text, some
// company cards), Android-style 2.1 (bare parameters, quoted-printable UTF-8
// names with soft line breaks) and 4.0 (tel: URIs). Each card has a name or an
// organization and at least one phone number or e-mail address. CRLF line
// ends. The same arguments always give the same text.
std::string makeVCardText(int contactCount, uint64_t seed);
