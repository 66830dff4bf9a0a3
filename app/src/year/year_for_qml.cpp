/*
 * Builds the map of finished texts, fractions and chart data from which a year in messages is
 * drawn. yearForQml() first settles whether there is anything to show, then passes the sent and
 * received counts to activityForQml() in the shape of a chat's activity, and adds the year's own
 * entries to the result. Numbers and dates are formatted with the default QLocale, and bar lengths
 * are relative to the largest entry of their own list. The functions keep no state between calls.
 */
#include "year/year_for_qml.h"

#include <QDate>
#include <QLocale>
#include <QStringList>
#include <QVariantList>
#include <algorithm>
#include <cmath>

#include "detail/activity_for_qml.h"
#include "text/name_insertion.h"

namespace vibeloom::app {
namespace {

// Only a count of exactly 1 takes the singular: "1 day", but "0 days" and "2 days". The nouns are
// read as Latin-1.
QString counted(int64_t count, const char* one, const char* many) {
    return QLocale().toString(qint64(count)) + u' ' + QString::fromLatin1(count == 1 ? one : many);
}

QString grouped(int64_t count) {
    return QLocale().toString(qint64(count));
}

// Rounds to the nearest whole percent: 0.256 gives "26%", and 0.004 gives "0%".
QString percentText(double share) {
    return QString::number(std::lround(share * 100)) + u'%';
}

// For names set inside a longer sentence; the "name" entries carry the name unchanged.
QString isolated(const std::string& name) {
    return QString::fromStdString(text::isolatedName(name));
}

// The order of day, month and year is fixed, and the locale supplies the month's name, as in "3
// Mar 2024".
QString dateText(const ActivityDate& date) {
    return QLocale().toString(QDate(date.year, int(date.month), int(date.day)),
                              QStringLiteral("d MMM yyyy"));
}

// With most at 200, a value of 50 gives 0.25. A most of 0 gives 0 instead of a division by zero.
double fraction(int64_t value, int64_t most) {
    return most > 0 ? double(value) / double(most) : 0.0;
}

// The month chart and the grid are the detail screen's: sent and received
// are its two series, the messages sent its grid.
ChatActivity chartActivity(const YearInMessages& year) {
    ChatActivity activity;
    const std::string sent = "Sent", received = "Received";
    // A month's total is the sum of its two series: 30 sent and 12 received give 42.
    for (const YearMonth& month : year.months)
        activity.months.push_back({month.year,
                                   month.month,
                                   month.sent + month.received,
                                   {{sent, month.sent}, {received, month.received}}});
    activity.heatmap = year.sentHeatmap;
    activity.messages = year.totals.messagesSent + year.totals.messagesReceived;
    // The two directions take the place of chat members, under the same names as the monthly
    // series. Only name and count are set; the other fields keep their defaults.
    for (const auto& [name, count] : {std::pair{sent, year.totals.messagesSent},
                                      std::pair{received, year.totals.messagesReceived}}) {
        MemberActivity member;
        member.name = name;
        member.messages = count;
        activity.members.push_back(member);
    }
    return activity;
}

// The 1st merely completes the date, as the text shows month and year alone.
QString monthText(const YearMonth& month) {
    return QLocale().toString(QDate(month.year, int(month.month), 1), QStringLiteral("MMM yyyy"));
}

// Needs at least one month, since front(), back() and the busiest month are read without a check;
// yearForQml() returns earlier when there is none.
QString monthsDescription(const YearInMessages& year) {
    const auto& months = year.months;
    // Of equal months the first is taken: with totals of 40, 90 and 90, the second month is named.
    const auto busiest = std::max_element(months.begin(), months.end(), [](auto& a, auto& b) {
        return a.sent + a.received < b.sent + b.received;
    });
    return QStringLiteral(
               "Messages per month from %1 to %2: %3 sent, %4 received; busiest %5 "
               "with %6.")
        .arg(monthText(months.front()), monthText(months.back()), grouped(year.totals.messagesSent),
             grouped(year.totals.messagesReceived), monthText(*busiest),
             grouped(busiest->sent + busiest->received));
}

QVariantList totalsForQml(const YearTotals& t) {
    const auto card = [](const char* title, const QString& value) {
        return QVariantMap{{"title", QString::fromUtf8(title)}, {"value", value}};
    };
    // The streak alone spells out its unit, because its title doesn't say that days are counted.
    return {card("Messages sent", grouped(t.messagesSent)),
            card("Messages received", grouped(t.messagesReceived)),
            card("Tapbacks given", grouped(t.tapbacksGiven)),
            card("Tapbacks received", grouped(t.tapbacksReceived)),
            card("People written with", grouped(t.peopleWrittenWith)),
            card("Group chats", grouped(t.groupChatsActive)),
            card("Active days", grouped(t.activeDays)),
            card("Longest streak", counted(t.longestStreakDays, "day", "days"))};
}

QVariantList peopleForQml(const std::vector<YearPerson>& people) {
    // The largest total must be known before the first entry is built, hence two passes. People
    // with 80 and 20 messages get fractions of 1.0 and 0.25.
    int64_t most = 0;
    for (const YearPerson& p : people) most = std::max(most, p.sent + p.received);
    QVariantList list;
    for (const YearPerson& p : people) {
        const QString messages = counted(p.sent + p.received, "message", "messages");
        const QString detail =
            QStringLiteral("%1 sent · %2 received · they answer in %3 · you in %4")
                .arg(grouped(p.sent), grouped(p.received),
                     replyDurationText(p.medianTheirReplySeconds),
                     replyDurationText(p.medianYourReplySeconds));
        list.append(QVariantMap{{"name", QString::fromStdString(p.name)},
                                {"messagesText", messages},
                                {"detailText", detail},
                                {"description", isolated(p.name) + QStringLiteral(", ") + messages +
                                                    QStringLiteral(", ") + detail},
                                {"fraction", fraction(p.sent + p.received, most)}});
    }
    return list;
}

QVariantList groupChatsForQml(const std::vector<YearGroupChat>& groups) {
    int64_t most = 0;
    for (const YearGroupChat& g : groups) most = std::max(most, g.messages);
    QVariantList list;
    for (const YearGroupChat& g : groups) {
        const QString messages = counted(g.messages, "message", "messages");
        // Two different shares: the percentage is the user's part of this group's messages, while
        // the bar below compares the group with the largest one. With 50 of 200 messages sent and
        // a largest group of 400, the text says 25% and the bar is 0.5.
        const QString detail = QStringLiteral("yours %1 (%2)")
                                   .arg(percentText(fraction(g.sent, g.messages)), grouped(g.sent));
        list.append(QVariantMap{{"name", QString::fromStdString(g.title)},
                                {"messagesText", messages},
                                {"detailText", detail},
                                {"description", isolated(g.title) + QStringLiteral(", ") +
                                                    messages + QStringLiteral(", ") + detail},
                                {"fraction", fraction(g.messages, most)}});
    }
    return list;
}

}  // namespace

QVariantMap yearForQml(const YearInMessages& year) {
    const YearTotals& t = year.totals;
    // The check for months also guards monthsDescription(). The map then holds hasData alone, so a
    // reader must look at it before using other keys.
    if (t.messagesSent + t.messagesReceived == 0 || year.months.empty())
        return {{"hasData", false}};
    // hasData isn't inserted below, so it has to come from this call. The removal that follows
    // must stay ahead of the later insertions, since "emoji" and "emojiDescription" are used again
    // for the year's own list.
    QVariantMap map = activityForQml(chartActivity(year));
    // Only the charts are the detail screen's.
    for (const char* key : {"overview", "members", "emoji", "emojiDescription"}) map.remove(key);
    map.insert("monthsDescription", monthsDescription(year));
    map.insert("totals", totalsForQml(t));
    // Without a busiest day the key is still set, with an empty text; nightText works the same
    // way.
    map.insert("busiestText",
               year.busiestDay ? QStringLiteral("Busiest day: %1 · %2")
                                     .arg(dateText(year.busiestDay->date),
                                          counted(year.busiestDay->messages, "message", "messages"))
                               : QString());
    // The test is for a share being present, not for its size: a share of 0 still gives a line
    // with "0%".
    map.insert("nightText", year.nightShare
                                ? QStringLiteral("%1 of your messages sent between 00:00 and 05:00")
                                      .arg(percentText(*year.nightShare))
                                : QString());
    map.insert("people", peopleForQml(year.people));
    map.insert("groupChats", groupChatsForQml(year.groupChats));

    // One pass fills the list and the spoken line, so both keep the order of the year's entries.
    QVariantList emoji;
    QStringList spoken;
    for (const EmojiCount& entry : year.emoji) {
        const QString glyph = QString::fromStdString(entry.emoji);
        emoji.append(QVariantMap{{"emoji", glyph}, {"countText", grouped(entry.count)}});
        spoken << glyph + u' ' + grouped(entry.count);
    }
    map.insert("emoji", emoji);
    map.insert("emojiDescription", emoji.isEmpty() ? QStringLiteral("No emoji yet.")
                                                   : QStringLiteral("Your top emoji: ") +
                                                         spoken.join(QStringLiteral(", ")));

    // The key is inserted even when there are no contacts, so QML finds an empty list rather than
    // an undefined value.
    QVariantList firstContacts;
    for (const FirstContact& contact : year.firstContacts) {
        const QString date = dateText(contact.date);
        firstContacts.append(QVariantMap{
            {"name", QString::fromStdString(contact.name)},
            {"dateText", date},
            {"description",
             isolated(contact.name) + QStringLiteral(", first written to on ") + date}});
    }
    map.insert("firstContacts", firstContacts);
    return map;
}

}  // namespace vibeloom::app
