#pragma once
// Statistics rows as the detail screen's QML shows them: texts already
// formatted the way the screen prints them.
#include <QVariantList>
#include <QVariantMap>
#include <vector>

#include "stats/premium_stat.h"
#include "stats/stats_ranking.h"
#include "stats/stats_rows.h"

namespace vibeloom::app {

// {name, shareText "42%", messagesText "123 msgs"}
QVariantMap shareRowForQml(const ShareRow& row);
// {name, ratioText "0.25", numeratorText "12 😂 given", denominatorText "340 msgs"}
QVariantMap ratioRowForQml(const RatioRow& row);
// {title, subtitle}
QVariantMap advancedStatForQml(const PremiumStat& stat);

QVariantList shareRowsForQml(const std::vector<ShareRow>& rows);
QVariantList advancedStatsForQml(const std::vector<PremiumStat>& stats);

// One entry per kind of displayOrder: {emoji, label, given: [rows], received: [rows]};
// a kind missing from a map has no rows.
QVariantList kindSectionsForQml(const RatiosByKind& given, const RatiosByKind& received);

}  // namespace vibeloom::app
