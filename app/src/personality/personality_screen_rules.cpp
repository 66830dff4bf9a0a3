/*
 * Works out what the personality screens show from plain values and keeps no state, so the same
 * input gives the same answer. The stage line and the remaining time share kWritingStage, so the
 * countdown begins together with the writing line.
 */
#include "personality/personality_screen_rules.h"

#include <algorithm>
#include <cmath>

namespace vibeloom::app::personality_screen {
namespace {

constexpr int kGroupingStage = 3;
constexpr int kWritingStage = 7;
constexpr int kEstimatedWritingSeconds = 120;

}  // namespace

Body bodyFor(bool isLoading, bool hasError, bool isEmpty) {
    if (isLoading)
        return Body::loading;
    if (hasError)
        return Body::error;
    if (isEmpty)
        return Body::empty;
    return Body::content;
}

double traitFill(double value) {
    // std::clamp() would let a NaN through, since its comparisons with both bounds are false.
    if (std::isnan(value))
        return 0;
    return std::clamp(value, 0.0, 1.0);
}

QString stageText(int elapsed) {
    if (elapsed < kGroupingStage)
        return QStringLiteral("Reading your full message history…");
    if (elapsed < kWritingStage)
        return QStringLiteral("Grouping messages by time period…");
    return QStringLiteral("Claude Sonnet is writing your analysis…");
}

QString remainingText(int elapsed) {
    if (elapsed < kWritingStage)
        return {};
    // Counted from the start of the writing stage: 7 s gives 120, 67 s gives 60, 126 s gives 1,
    // and 127 s gives 0, which falls through to the closing text.
    const int remaining = kEstimatedWritingSeconds - (elapsed - kWritingStage);
    if (remaining >= 1)
        return QStringLiteral("~%1s remaining").arg(remaining);
    return QStringLiteral("finishing up…");
}

QString lifeAnalysisSubtitle(bool hasAnalysis, int messageCount, const QString& dateRange) {
    if (!hasAnalysis)
        return QStringLiteral("Built from your messages across all chats and DMs.");
    return QString::number(messageCount) + QStringLiteral(" messages · ") + dateRange;
}

}  // namespace vibeloom::app::personality_screen
