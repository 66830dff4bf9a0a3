#pragma once
// The six advanced verdicts as pure functions of the gathered inputs. Each
// compares members' reaction behaviour with what their share of the messages
// predicts and returns one PremiumStat: the winner with its numbers, or the
// rule's not-enough-data text with score 0. Among equal scores the candidate
// met first wins; members are met in the iteration order of the maps.
#include <cstdint>
#include <vector>

#include "stats/advanced_stat_inputs.h"
#include "stats/count_maps.h"
#include "stats/premium_stat.h"
#include "text/name_insertion.h"

namespace vibeloom::inline stats::advanced_stat_rules {

using PremiumStatsRepository::DirectedEdge;

// totalMessages and memberCount below 1 are read as 1. Names go into the
// verdicts through `insert`.

// Who laughs at one member far beyond that member's share of the messages.
PremiumStat glazerStat(const std::vector<DirectedEdge>& laughs, const CountsByName& messages,
                       int64_t totalMessages, text::NameInsertion insert = text::plainName);

// Which pair laughs at each other beyond their shares, both ways.
PremiumStat mutualGlazerStat(const std::vector<DirectedEdge>& laughs, const CountsByName& messages,
                             int64_t totalMessages, text::NameInsertion insert = text::plainName);

// Who receives the most reactions per message against the chat's average.
PremiumStat reactionKingStat(const CountsByName& messages, int64_t totalMessages,
                             const CountsByName& received, int64_t totalReactions,
                             text::NameInsertion insert = text::plainName);

// Who writes a large share of the messages and receives a small share of the reactions.
PremiumStat mostIgnoredStat(const CountsByName& messages, int64_t totalMessages,
                            const CountsByName& received, int64_t totalReactions,
                            text::NameInsertion insert = text::plainName);

// Whose mix of reaction kinds leans on one kind far more than the others' mixes do.
PremiumStat reactionPersonalityStat(const KindCountsByName& givenByPersonAndKind,
                                    text::NameInsertion insert = text::plainName);

// Who reacts a lot while writing little.
PremiumStat silentWatcherStat(const CountsByName& messages, int64_t totalMessages,
                              int64_t memberCount, const CountsByName& given,
                              text::NameInsertion insert = text::plainName);

}  // namespace vibeloom::inline stats::advanced_stat_rules
