/*
 * Turns a ChatActivity into one map of formatted texts and plain numbers for the charts and cards.
 * activityForQml first fixes which members get their own series, then hands that choice to the
 * monthly bars, the legend and the spoken description, so their indexes and names agree. It also
 * finds the largest heatmap cell up front, because the levels of all cells are measured against
 * it. The helpers keep no state, and numbers and dates are formatted with the default QLocale.
 */
#include "detail/activity_for_qml.h"

#include <QDate>
#include <QLocale>
#include <QStringList>
#include <QVariantList>
#include <algorithm>
#include <array>
#include <cmath>

#include "text/name_insertion.h"

namespace vibeloom::app {
namespace {

// The singular is used for exactly 1, so 0 gives "0 days" and 1 gives "1 day".
QString counted(int64_t count, const char* one, const char* many) {
    return QLocale().toString(qint64(count)) + u' ' + QString::fromLatin1(count == 1 ? one : many);
}

QString isolated(const std::string& name) {
    return QString::fromStdString(text::isolatedName(name));
}

// Weekdays here run from 0 for Monday to 6 for Sunday, while QLocale counts from 1 to 7, hence the
// added 1.
QString weekdayName(int weekday) {
    return QLocale().dayName(weekday + 1, QLocale::ShortFormat);
}

// The end hour wraps at midnight: 9 gives "09:00–10:00" and 23 gives "23:00–00:00".
QString hourRange(int hour) {
    return QStringLiteral("%1:00–%2:00")
        .arg(hour, 2, 10, QLatin1Char('0'))
        .arg((hour + 1) % 24, 2, 10, QLatin1Char('0'));
}

QString monthText(int year, unsigned month) {
    return QLocale().toString(QDate(year, int(month), 1), QStringLiteral("MMM yyyy"));
}

QString dayText(const BusiestDay& day) {
    const QDate date(day.date.year, int(day.date.month), int(day.date.day));
    return QLocale().toString(date, QStringLiteral("d MMM yyyy")) + QStringLiteral(" · ") +
           counted(day.messages, "message", "messages");
}

// The chart's series: the first members (already most messages first), then
// everyone else together.
struct Series {
    std::vector<std::string> names;
    bool others = false;

    // A name without its own series gets the index just past the names, which is the place of
    // "Others". With five names that is 5. The index is valid only when others is set, so callers
    // either rely on that or compare with names.size().
    int indexOf(const std::string& name) const {
        const auto found = std::find(names.begin(), names.end(), name);
        return found == names.end() ? int(names.size()) : int(found - names.begin());
    }
    int count() const { return int(names.size()) + (others ? 1 : 0); }
};

// Takes members in the order given and does not sort, so the ranking must already be done. With
// seven members the first five get a series and the last two merely set others.
Series seriesOf(const ChatActivity& activity) {
    Series series;
    for (const MemberActivity& member : activity.members) {
        if (int(series.names.size()) < kActivityChartMembers)
            series.names.push_back(member.name);
        else
            series.others = true;
    }
    return series;
}

QVariantList seriesForQml(const Series& series) {
    QVariantList list;
    for (const std::string& name : series.names)
        list.append(QVariantMap{{"name", QString::fromStdString(name)}, {"others", false}});
    if (series.others)
        list.append(QVariantMap{{"name", QStringLiteral("Others")}, {"others", true}});
    return list;
}

// Stacks one month's bar from the bottom up in series order. With five named members, 10 messages
// from the first and 3 and 2 from two unnamed ones give two segments: series 0 from 0 with count
// 10, and series 5 from 10 with count 5.
QVariantMap monthForQml(const ActivityMonth& month, const Series& series, bool everyLabel) {
    std::vector<int64_t> counts(size_t(series.count()), 0);
    // Adding, not assigning, lets several unnamed members share the last slot. That slot exists
    // only when others is set, so a name in byMember must also be in the activity's member list,
    // or the index would run past the end.
    for (const auto& [name, count] : month.byMember) counts[size_t(series.indexOf(name))] += count;
    QVariantList segments;
    int64_t start = 0;
    for (size_t i = 0; i < counts.size(); ++i) {
        // Empty series leave no segment, so a segment's place in the list is not its series; the
        // stored index tells which one it is.
        if (counts[i] == 0)
            continue;
        segments.append(QVariantMap{
            {"series", int(i)}, {"start", qint64(start)}, {"count", qint64(counts[i])}});
        start += counts[i];
    }
    const QDate first(month.year, int(month.month), 1);
    QString axisLabel;
    // A short chart names each month. A longer one labels only Januaries, with the year, and
    // leaves the other labels empty.
    if (everyLabel)
        axisLabel = QLocale().toString(first, QStringLiteral("MMM"));
    else if (month.month == 1)
        axisLabel = QString::number(month.year);
    const QString label = monthText(month.year, month.month);
    return {
        {"label", label},
        {"axisLabel", axisLabel},
        {"total", qint64(month.total)},
        {"tooltip", label + QStringLiteral(" · ") + counted(month.total, "message", "messages")},
        {"segments", segments}};
}

// Needs at least one month, since it reads the first, the last and the largest without checking;
// activityForQml returns early otherwise. Of equally busy months, the first in the list is named.
QString monthsDescription(const ChatActivity& activity, const Series& series) {
    const auto& months = activity.months;
    const auto busiest =
        std::max_element(months.begin(), months.end(),
                         [](const auto& a, const auto& b) { return a.total < b.total; });
    QString text =
        QStringLiteral("Messages per month from %1 to %2, %3 in all; busiest %4 with %5.")
            .arg(monthText(months.front().year, months.front().month),
                 monthText(months.back().year, months.back().month),
                 QLocale().toString(activity.messages), monthText(busiest->year, busiest->month),
                 QLocale().toString(busiest->total));
    QStringList parts;
    // Starts from the chat's total and loses each named member's share, so what remains belongs to
    // the others. With 100 messages and 90 from the named members, "Others" gets 10.
    int64_t others = activity.messages;
    for (const MemberActivity& member : activity.members) {
        if (series.indexOf(member.name) == int(series.names.size()))
            continue;
        parts << isolated(member.name) + u' ' + QLocale().toString(member.messages);
        others -= member.messages;
    }
    if (series.others)
        parts << QStringLiteral("Others ") + QLocale().toString(others);
    return text + QStringLiteral(" Stacked by member: ") + parts.join(QStringLiteral(", ")) + u'.';
}

// Each cell's level is its share of the busiest cell in the whole week, so levels can be compared
// across weekdays: 67 messages against a busiest 134 give 0.5. A busiest count of 0 gives level 0
// instead of dividing by zero.
QVariantList heatmapForQml(const ChatActivity::Heatmap& heatmap, int64_t busiest) {
    QVariantList rows;
    for (int weekday = 0; weekday < ChatActivity::kWeekdays; ++weekday) {
        QVariantList cells;
        for (int hour = 0; hour < ChatActivity::kHours; ++hour) {
            const int64_t count = heatmap[size_t(weekday)][size_t(hour)];
            cells.append(QVariantMap{{"count", qint64(count)},
                                     {"level", busiest > 0 ? double(count) / double(busiest) : 0.0},
                                     {"tooltip", heatmapCellText(weekday, hour, count)}});
        }
        rows.append(QVariantMap{{"weekday", weekdayName(weekday)}, {"cells", cells}});
    }
    return rows;
}

// Finds three separate maxima: the single cell, the weekday sum and the hour sum. They need not
// agree. With 10 messages on Monday at 9 and 6 each on Tuesday at 8 and 10, the busiest cell is
// Monday's, but the busiest weekday is Tuesday with 12.
QString heatmapDescription(const ChatActivity::Heatmap& heatmap) {
    int busiestDay = 0, busiestHour = 0, busiestWeekday = 0, busiestHourOfDay = 0;
    std::array<int64_t, ChatActivity::kWeekdays> byWeekday{};
    std::array<int64_t, ChatActivity::kHours> byHour{};
    for (int d = 0; d < ChatActivity::kWeekdays; ++d) {
        for (int h = 0; h < ChatActivity::kHours; ++h) {
            const int64_t count = heatmap[size_t(d)][size_t(h)];
            byWeekday[size_t(d)] += count;
            byHour[size_t(h)] += count;
            // Strictly greater, so the earliest cell wins a tie, counted from Monday 00:00.
            // max_element below also keeps the first of equals.
            if (count > heatmap[size_t(busiestDay)][size_t(busiestHour)]) {
                busiestDay = d;
                busiestHour = h;
            }
        }
    }
    busiestWeekday = int(std::max_element(byWeekday.begin(), byWeekday.end()) - byWeekday.begin());
    busiestHourOfDay = int(std::max_element(byHour.begin(), byHour.end()) - byHour.begin());
    return QStringLiteral(
               "Messages by weekday and hour, local time. Busiest hour: %1. Busiest weekday: %2, "
               "%3. "
               "Busiest time of day: %4, %5.")
        .arg(heatmapCellText(busiestDay, busiestHour,
                             heatmap[size_t(busiestDay)][size_t(busiestHour)]),
             QLocale().dayName(busiestWeekday + 1, QLocale::LongFormat),
             counted(byWeekday[size_t(busiestWeekday)], "message", "messages"),
             hourRange(busiestHourOfDay),
             counted(byHour[size_t(busiestHourOfDay)], "message", "messages"));
}

// Prepares the card's short texts and one spoken sentence from the same values. The two differ for
// a missing reply time: the card shows a dash, the sentence says "none".
QVariantMap memberForQml(const MemberActivity& member) {
    const QString conversations = QLocale().toString(qint64(member.conversationsStarted));
    const QString reply = replyDurationText(member.medianReplySeconds);
    const QString streak = counted(member.longestStreakDays, "day", "days");
    const QString busiest = dayText(member.busiestDay);
    // All values go into a single arg call, which fills the placeholders in one pass. With chained
    // calls, a member name containing "%2" would be taken for a placeholder.
    const QString description =
        QStringLiteral("%1: %2, %3 started, median reply %4, longest streak %5, busiest day %6")
            .arg(isolated(member.name), counted(member.messages, "message", "messages"),
                 counted(member.conversationsStarted, "conversation", "conversations"),
                 member.medianReplySeconds ? reply : QStringLiteral("none"), streak, busiest);
    return {{"name", QString::fromStdString(member.name)},
            {"messagesText", counted(member.messages, "message", "messages")},
            {"conversationsText", conversations},
            {"medianReplyText", reply},
            {"streakText", streak},
            {"busiestDayText", busiest},
            {"description", description}};
}

}  // namespace

QString replyDurationText(std::optional<double> seconds) {
    if (!seconds)
        return QStringLiteral("—");
    // Compares the rounded value, so 59.4 shows as "59 s" and a value that would read "60 s" moves
    // on to minutes.
    if (std::llround(*seconds) < 60)
        return QStringLiteral("%1 s").arg(std::llround(*seconds));
    // Each unit rounds on its own, so 59.5 s is "1 min" and 59.5 min is "1 h".
    const long long minutes = std::llround(*seconds / 60);
    if (minutes < 60)
        return QStringLiteral("%1 min").arg(minutes);
    // Dividing by 360 counts tenths of an hour. 9000 s is 25 tenths, shown as 2.5 with the
    // locale's decimal sign; 7200 s is 20 tenths, divisible by 10, and shows as "2 h" without a
    // decimal.
    const double tenthsOfHours = std::round(*seconds / 360);
    const bool whole = std::fmod(tenthsOfHours, 10) == 0;
    return QLocale().toString(tenthsOfHours / 10, 'f', whole ? 0 : 1) + QStringLiteral(" h");
}

QString heatmapCellText(int weekday, int hour, int64_t messages) {
    return weekdayName(weekday) + u' ' + hourRange(hour) + QStringLiteral(" · ") +
           counted(messages, "message", "messages");
}

QVariantMap activityForQml(const ChatActivity& activity) {
    // Without data the map holds just hasData, so readers must check it before using another key.
    // The return also keeps the empty month list away from monthsDescription.
    if (activity.messages == 0 || activity.months.empty())
        return {{"hasData", false}};
    const Series series = seriesOf(activity);
    QVariantList months;
    int64_t busiestMonth = 0;
    // Decided once for the whole chart, so all months follow the same labelling rule.
    const bool everyLabel = activity.months.size() <= 12;
    for (const ActivityMonth& month : activity.months) {
        months.append(monthForQml(month, series, everyLabel));
        // The largest monthly total gives the bars a common scale.
        busiestMonth = std::max(busiestMonth, month.total);
    }
    int64_t busiestCell = 0;
    for (const auto& day : activity.heatmap)
        busiestCell = std::max(busiestCell, *std::max_element(day.begin(), day.end()));

    // The busiest day is optional even when there are messages; its text is then an empty string.
    QVariantMap overview{
        {"messagesText", counted(activity.messages, "message", "messages") +
                             QStringLiteral(" on ") + counted(activity.activeDays, "day", "days")},
        {"streakText",
         QStringLiteral("Longest streak: ") + counted(activity.longestStreakDays, "day", "days")},
        {"busiestText", activity.busiestDay
                            ? QStringLiteral("Busiest day: ") + dayText(*activity.busiestDay)
                            : QString()}};
    QVariantList members;
    for (const MemberActivity& member : activity.members) members.append(memberForQml(member));
    QVariantList emoji;
    QStringList spokenEmoji;
    // The visible list and the spoken one are filled in the same pass, so they have the same order
    // and counts.
    for (const EmojiCount& entry : activity.emoji) {
        const QString glyph = QString::fromStdString(entry.emoji);
        emoji.append(
            QVariantMap{{"emoji", glyph}, {"countText", QLocale().toString(qint64(entry.count))}});
        spokenEmoji << glyph + u' ' + QLocale().toString(qint64(entry.count));
    }
    return {{"hasData", true},
            {"overview", overview},
            {"series", seriesForQml(series)},
            {"months", months},
            {"busiestMonth", qint64(busiestMonth)},
            {"monthsDescription", monthsDescription(activity, series)},
            {"heatmap", heatmapForQml(activity.heatmap, busiestCell)},
            {"heatmapDescription", heatmapDescription(activity.heatmap)},
            {"members", members},
            {"emoji", emoji},
            {"emojiDescription", emoji.isEmpty() ? QStringLiteral("No emoji yet.")
                                                 : QStringLiteral("Top emoji: ") +
                                                       spokenEmoji.join(QStringLiteral(", "))}};
}

}  // namespace vibeloom::app
