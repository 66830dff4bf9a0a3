/*
 * Turns fixed weights into random indices and builds Zipf weights to feed that choice. The
 * constructor keeps running sums once; a sample then takes a single unit draw, scales it to the
 * total and binary-searches the sums.
 */
#include "deterministic_random.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace vibeloom::history {

WeightedChoice::WeightedChoice(std::span<const double> weights) {
    cumulative_.reserve(weights.size());
    double sum = 0;
    for (double w : weights) {
        // Written as a negation so that NaN, which fails the comparison, is rejected too.
        if (!(w >= 0)) {
            throw std::invalid_argument("weights must be non-negative");
        }
        sum += w;
        cumulative_.push_back(sum);
    }
    if (!(sum > 0)) {
        throw std::invalid_argument("at least one weight must be positive");
    }
}

size_t WeightedChoice::sample(Random& random) const {
    const double target = random.unit() * cumulative_.back();
    // Weights 1, 0, 3 give sums 1, 1, 4: a target of 1 lands on index 2, so the zero weight is
    // skipped.
    const auto it = std::upper_bound(cumulative_.begin(), cumulative_.end(), target);
    // Rounding can put target at the very end; step back past zero weights.
    auto index = static_cast<size_t>(std::min(it, cumulative_.end() - 1) - cumulative_.begin());
    while (index > 0 && cumulative_[index] == cumulative_[index - 1]) {
        --index;
    }
    return index;
}

std::vector<double> zipfWeights(size_t n, double exponent) {
    const double twice = exponent * 2;
    // An exponent of 0.75 doubles to 1.5 and is refused.
    if (exponent < 0 || twice != static_cast<double>(static_cast<int64_t>(twice))) {
        throw std::invalid_argument("Zipf exponent must be a non-negative multiple of 0.5");
    }
    const auto wholePowers = static_cast<int>(twice) / 2;
    const bool half = static_cast<int>(twice) % 2 == 1;
    std::vector<double> weights(n);
    for (size_t k = 1; k <= n; ++k) {
        const auto base = static_cast<double>(k);
        double power = 1;
        for (int i = 0; i < wholePowers; ++i) {
            power *= base;
        }
        if (half) {
            power *= std::sqrt(base);
        }
        weights[k - 1] = 1.0 / power;
    }
    return weights;
}

}  // namespace vibeloom::history
