#pragma once
// Rows of a chat's message share and reaction rankings. Each row carries a
// fresh random id for lists; rows are never compared by content.
#include <cstdint>
#include <string>

namespace vibeloom::inline stats {

struct ShareRow {
    std::string id;
    std::string name;
    int64_t messages = 0;
    double share = 0;  // messages / the chat's total, 0...1
};

struct RatioRow {
    std::string id;
    std::string name;
    int64_t numerator = 0;    // reactions of one kind given or received
    int64_t denominator = 0;  // the member's ordinary messages
    double ratio = 0;         // numerator / denominator, 0 below one message
    std::string numeratorLabel;
    std::string denominatorLabel;
};

ShareRow makeShareRow(std::string name, int64_t messages, double share);
// Computes the ratio and labels; numeratorLabel is emoji + " given" / " received".
RatioRow makeRatioRow(std::string name, int64_t numerator, int64_t denominator,
                      std::string numeratorLabel);

}  // namespace vibeloom::inline stats
