#pragma once
// A year in messages as YourYearView draws it: texts already formatted, the
// charts in the shapes the detail screen's charts take, and a spoken line
// for every list entry and chart.
#include <QVariantMap>

#include "year/year_in_messages.h"

namespace vibeloom::app {

// {hasData, totals: [{title, value}], series, months, busiestMonth,
//  monthsDescription, heatmap, heatmapDescription (as activityForQml),
//  busiestText, nightText,
//  people: [{name, messagesText, detailText, description, fraction}],
//  groupChats: [{name, messagesText, detailText, description, fraction}],
//  emoji: [{emoji, countText}], emojiDescription,
//  firstContacts: [{name, dateText, description}]}
// hasData is false when the period holds no message either way.
QVariantMap yearForQml(const YearInMessages& year);

}  // namespace vibeloom::app
