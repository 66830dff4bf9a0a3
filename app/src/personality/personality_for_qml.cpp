/*
 * Copies profiles and the life analysis into maps and lists that QML can read by key without
 * knowing the C++ types. The keys are the contract with the QML code: a key renamed on one side
 * only is not caught by the compiler. The maps are snapshots, so a later change to the source
 * struct does not reach a map already made.
 */
#include "personality/personality_for_qml.h"

#include <QString>

namespace vibeloom::app {
namespace {

// The bytes are read as UTF-8.
QString text(const std::string& value) {
    return QString::fromStdString(value);
}

}  // namespace

// The count goes out twice, as a number and as ready text. No digit grouping is added, so 1234
// gives "1234 msgs".
QVariantMap profileForQml(const PersonalityProfile& profile) {
    return {
        {QStringLiteral("id"), text(profile.id)},
        {QStringLiteral("name"), text(profile.name)},
        {QStringLiteral("messageCount"), profile.messageCount},
        {QStringLiteral("messagesText"),
         QString::number(profile.messageCount) + QStringLiteral(" msgs")},
        {QStringLiteral("descriptor"), text(profile.descriptor)},
        {QStringLiteral("warmth"), profile.warmth},
        {QStringLiteral("expressiveness"), profile.expressiveness},
        {QStringLiteral("verbosity"), profile.verbosity},
        {QStringLiteral("curiosity"), profile.curiosity},
        {QStringLiteral("enthusiasm"), profile.enthusiasm},
        {QStringLiteral("lexicalRichness"), profile.lexicalRichness},
    };
}

// Keeps the order of the vector, with one map per profile. An empty vector gives an empty list,
// which PersonalitySectionModel takes as nothing to reload.
QVariantList profilesForQml(const std::vector<PersonalityProfile>& profiles) {
    QVariantList list;
    list.reserve(static_cast<qsizetype>(profiles.size()));
    for (const PersonalityProfile& profile : profiles) list.append(profileForQml(profile));
    return list;
}

// Scores go out as they are; it is traitFill() in the screen rules that limits a value to 0…1.
QVariantMap lifeAnalysisForQml(const LifeAnalysis& analysis) {
    return {
        {QStringLiteral("archetype"), text(analysis.archetype)},
        {QStringLiteral("personality"), text(analysis.personality)},
        {QStringLiteral("timeline"), text(analysis.timeline)},
        {QStringLiteral("foresight"), text(analysis.foresight)},
        {QStringLiteral("patterns"), text(analysis.patterns)},
        {QStringLiteral("messageCount"), analysis.messageCount},
        {QStringLiteral("dateRange"), text(analysis.dateRange)},
        {QStringLiteral("warmth"), analysis.warmth},
        {QStringLiteral("expressiveness"), analysis.expressiveness},
        {QStringLiteral("verbosity"), analysis.verbosity},
        {QStringLiteral("curiosity"), analysis.curiosity},
        {QStringLiteral("enthusiasm"), analysis.enthusiasm},
        {QStringLiteral("lexicalRichness"), analysis.lexicalRichness},
    };
}

}  // namespace vibeloom::app
