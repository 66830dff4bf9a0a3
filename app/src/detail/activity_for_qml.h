#pragma once
// A chat's activity as the detail screen's charts and cards show it: texts
// already formatted, chart geometry reduced to plain numbers, and a spoken
// description for each chart. Names stand alone where they are the whole
// text; composed texts isolate them, so right-to-left names keep their place.
#include <QString>
#include <QVariantMap>
#include <optional>

#include "activity/chat_activity.h"

namespace vibeloom::app {

// Members drawn as their own series in the monthly chart; the rest are "Others".
inline constexpr int kActivityChartMembers = 5;

// {hasData, overview: {messagesText, streakText, busiestText},
//  series: [{name, others}], months: [{label, axisLabel, total, tooltip,
//  segments: [{series, start, count}]}], busiestMonth, monthsDescription,
//  heatmap: [{weekday, cells: [{count, level, tooltip}]}] (Monday first),
//  heatmapDescription, members: [{name, messagesText, conversationsText,
//  medianReplyText, streakText, busiestDayText, description}],
//  emoji: [{emoji, countText}], emojiDescription}
QVariantMap activityForQml(const ChatActivity& activity);

// "45 s", "4 min", "2 h", "2.5 h"; "—" when there is no reply to measure.
QString replyDurationText(std::optional<double> seconds);

// "Tue 21:00–22:00 · 134 messages"; weekday 0 is Monday.
QString heatmapCellText(int weekday, int hour, int64_t messages);

}  // namespace vibeloom::app
