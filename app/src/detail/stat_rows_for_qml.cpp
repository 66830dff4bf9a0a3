/*
 * Formats statistics rows into the string maps and lists that QML reads. The list functions
 * convert their rows one at a time in the order given, and kindSectionsForQml joins the two ratio
 * maps into one section per reaction kind. Nothing is kept between calls.
 */
#include "detail/stat_rows_for_qml.h"

#include "stats/reaction_kind.h"
#include "stats/stat_text_format.h"

namespace vibeloom::app {
namespace {

QString text(const std::string& value) {
    return QString::fromStdString(value);
}

// A string_view need not end in a null character, so its length is passed along.
QString text(std::string_view value) {
    return QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size()));
}

QVariantList ratioRowsForQml(const RatiosByKind& ratios, ReactionKind kind) {
    QVariantList rows;
    // Looked up with find because the map is const; a kind without an entry leaves the list empty.
    if (auto found = ratios.find(kind); found != ratios.end()) {
        for (const RatioRow& row : found->second) rows.append(ratioRowForQml(row));
    }
    return rows;
}

}  // namespace

// The casts to long long match %lld whatever integer type the fields have, and %% prints one
// percent sign: a percent of 42 becomes "42%".
QVariantMap shareRowForQml(const ShareRow& row) {
    return {
        {QStringLiteral("name"), text(row.name)},
        {QStringLiteral("shareText"),
         QString::asprintf("%lld%%", static_cast<long long>(stat_text::percent(row.share)))},
        {QStringLiteral("messagesText"),
         QString::asprintf("%lld msgs", static_cast<long long>(row.messages))},
    };
}

// A ratio of 0.254 is shown as "0.25", and a numerator of 12 gives "12 " with its label joined
// after the space.
QVariantMap ratioRowForQml(const RatioRow& row) {
    return {
        {QStringLiteral("name"), text(row.name)},
        {QStringLiteral("ratioText"), QString::asprintf("%.2f", row.ratio)},
        {QStringLiteral("numeratorText"),
         QString::asprintf("%lld ", static_cast<long long>(row.numerator)) +
             text(row.numeratorLabel)},
        {QStringLiteral("denominatorText"),
         QString::asprintf("%lld ", static_cast<long long>(row.denominator)) +
             text(row.denominatorLabel)},
    };
}

QVariantMap advancedStatForQml(const PremiumStat& stat) {
    return {{QStringLiteral("title"), text(stat.title)},
            {QStringLiteral("subtitle"), text(stat.subtitle)}};
}

QVariantList shareRowsForQml(const std::vector<ShareRow>& rows) {
    QVariantList list;
    for (const ShareRow& row : rows) list.append(shareRowForQml(row));
    return list;
}

QVariantList advancedStatsForQml(const std::vector<PremiumStat>& stats) {
    QVariantList list;
    for (const PremiumStat& stat : stats) list.append(advancedStatForQml(stat));
    return list;
}

QVariantList kindSectionsForQml(const RatiosByKind& given, const RatiosByKind& received) {
    QVariantList sections;
    for (ReactionKind kind : reaction_kind::displayOrder) {
        // Added even when both lists are empty, so a section's index is the kind's place in
        // displayOrder.
        sections.append(QVariantMap{
            {QStringLiteral("emoji"), text(reaction_kind::emoji(kind))},
            {QStringLiteral("label"), text(reaction_kind::label(kind))},
            {QStringLiteral("given"), ratioRowsForQml(given, kind)},
            {QStringLiteral("received"), ratioRowsForQml(received, kind)},
        });
    }
    return sections;
}

}  // namespace vibeloom::app
