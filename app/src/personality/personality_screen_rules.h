#pragma once
// The fixed rules of the personality screens: which body a block shows, how
// far a trait bar fills, and the life-analysis card's progress schedule.
#include <QString>

namespace vibeloom::app::personality_screen {

// What a profiles block or the life-analysis sheet shows, first match wins:
// loading, then the error, then the empty text, then the content.
enum class Body { loading, error, empty, content };
Body bodyFor(bool isLoading, bool hasError, bool isEmpty);

// The share of the track a trait bar fills: the value clamped to 0…1, with
// a negative or not-a-number value filling nothing.
double traitFill(double value);

// The stage line after `elapsed` seconds.
QString stageText(int elapsed);

// "~Ns remaining" from 7 s on, counting down from 120 to 1, then
// "finishing up…"; empty before 7 s. A fixed schedule, not real progress.
QString remainingText(int elapsed);

// "1,234 messages · Mar 2019 – Jun 2025" without grouping, or the general
// subtitle when there is no analysis.
QString lifeAnalysisSubtitle(bool hasAnalysis, int messageCount, const QString& dateRange);

}  // namespace vibeloom::app::personality_screen
