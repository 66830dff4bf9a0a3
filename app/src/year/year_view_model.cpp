/*
 * Loads a year in messages in the background and keeps what the screen shows: the picker's
 * choices, the chosen period and the year ready to draw. For a new history, loadYears() reads all
 * time once, which yields the years to offer, the first period and a result kept for "All time";
 * loadPeriod() then loads the period chosen. yearsGeneration_ and generation_ number these two
 * kinds of request, and a result with an outdated number is dropped. show() and fail() both end a
 * load and announce it with stateChanged().
 */
#include "year/year_view_model.h"

#include <algorithm>
#include <chrono>
#include <set>

#include "contacts/contact_name_cache.h"
#include "shell/app_context.h"
#include "shell/background_task.h"
#include "stats/period_calendar.h"
#include "storypack/year_page_plan.h"
#include "year/demo_year.h"
#include "year/year_for_qml.h"

namespace vibeloom::app {
namespace {

const QVariantMap kNoData{{"hasData", false}};

// The default for yearFunction_. It asks for the names only when it runs, which withNames()
// arranges to happen after the warm-up.
YearInMessages coreYear(const MessagesSource& source, const StatsPeriod& period) {
    return yearInMessages(source, ContactNameCache::shared().snapshot(), period);
}

// People are drawn with contact names, as in the rest of the app: the
// result carries the version of the names it was drawn with.
struct NamedYear {
    YearInMessages year;
    uint64_t namesVersion = 0;
};

// The returned lambda is what runs on the pool, so warming the names doesn't hold up the UI
// thread.
template <typename Work>
auto withNames(Work work) {
    return [work] {
        auto& names = ContactNameCache::shared();
        names.warmIfNeeded();
        // Read before the work, so that names changing meanwhile leave the result with an older
        // number, not with a newer one than it was drawn with.
        const uint64_t version = names.namesVersion();
        return NamedYear{work(), version};
    };
}

// The years with a message either way, newest first.
std::vector<int> yearsOf(const YearInMessages& allTime) {
    // The set folds a year's months into one entry: months in 2022, 2024 and 2024 give 2024, 2022.
    std::set<int, std::greater<>> years;
    for (const YearMonth& month : allTime.months)
        if (month.sent + month.received > 0)
            years.insert(month.year);
    return {years.begin(), years.end()};
}

}  // namespace

YearViewModel::YearViewModel(QObject* parent)
    : QObject(parent), yearFunction_(coreYear), yearForQml_(kNoData) {
    // A placeholder for the picker: as long as periodKnown_ is false, load() doesn't read this
    // period, and loadYears() replaces it with firstPeriod().
    period_.kind = StatsPeriod::Kind::lastTwelveMonths;
}

void YearViewModel::setContext(AppContext* context) {
    // The first context stays for good, so the signals are connected once. Nothing is loaded here;
    // that takes a call to load().
    if (context_ || !context)
        return;
    context_ = context;
    connect(context->database(), &DatabaseLocation::sourceChanged, this,
            &YearViewModel::sourceChanged);
    connect(context, &AppContext::contactNamesChanged, this, &YearViewModel::namesChanged);
    emit contextChanged();
}

void YearViewModel::setDemo(bool demo) {
    if (demo == demo_)
        return;
    // period_ and years_ are left alone, so turning the demo off brings back the earlier choice.
    demo_ = demo;
    emit demoChanged();
    emit periodChoicesChanged();
    emit periodChanged();
    if (context_)
        load();
}

// periodIndex() and periodAt() count by this order and must change with it: 0 is the last 12
// months, then come the years, then all time. With 2024 and 2022 on offer, index 2 is 2022 and
// index 3 is all time.
QStringList YearViewModel::periodChoices() const {
    if (demo_)
        return {QString::number(kDemoYear)};
    QStringList choices{QStringLiteral("Last 12 months")};
    for (int year : years_.value()) choices << QString::number(year);
    choices << QStringLiteral("All time");
    return choices;
}

int YearViewModel::periodIndex() const {
    if (demo_)
        return 0;
    switch (period_.kind) {
        case StatsPeriod::Kind::lastTwelveMonths:
            return 0;
        case StatsPeriod::Kind::year: {
            const auto& years = years_.value();
            const auto found = std::find(years.begin(), years.end(), period_.year);
            return found == years.end() ? 0 : int(found - years.begin()) + 1;
        }
        case StatsPeriod::Kind::allTime:
            return yearCount() + 1;
    }
    return 0;
}

QString YearViewModel::periodTitle() const {
    return periodChoices().value(periodIndex());
}

// Only the kind and the year: the instants are those of the moment it loads.
StatsPeriod YearViewModel::periodAt(int index) const {
    StatsPeriod period;
    // An index past the years leaves the default period, which is all time.
    if (index <= 0) {
        period.kind = StatsPeriod::Kind::lastTwelveMonths;
    } else if (index <= yearCount()) {
        period.kind = StatsPeriod::Kind::year;
        period.year = years_.value()[size_t(index - 1)];
    }
    return period;
}

void YearViewModel::setPeriodIndex(int index) {
    // Until a period is settled, picking the entry already shown still counts as a choice, because
    // the index then reflects only the placeholder.
    if (demo_ || (periodKnown_ && index == periodIndex()) || index < 0 ||
        index >= periodChoices().size())
        return;
    period_ = periodAt(index);
    // If the years are still being read, this keeps their arrival from replacing the user's choice
    // with firstPeriod().
    periodKnown_ = true;
    emit periodChanged();
    loadPeriod();
}

bool YearViewModel::isEmpty() const {
    // yearForQml_ also lacks data during a load and after a failure, so both must be ruled out
    // before the period is called empty.
    return !loading() && !hasError() && !yearForQml_.value(QStringLiteral("hasData")).toBool();
}

void YearViewModel::setShowingShare(bool showing) {
    if (showing == showingShare_)
        return;
    showingShare_ = showing;
    // The pages are made once, on opening; a year that finishes loading while they are shown
    // doesn't alter them.
    sharePages_ = showing ? pagesOfShownYear() : StoryPlanValue();
    emit showingShareChanged();
}

StoryPlanValue YearViewModel::pagesOfShownYear() const {
    if (loading() || !year_.value() || isEmpty())
        return {};
    return StoryPlanValue(makeYearPagePlan(*year_.value()));
}

void YearViewModel::load() {
    if (!context_)
        return;
    if (demo_) {
        // Outdates a period read still under way, whose result would otherwise replace the demo
        // year.
        ++generation_;
        year_.reset();
        show(demoYearInMessages(), 0);
        return;
    }
    // The years are requested once per history; a failed read clears the mark, so the next load()
    // asks again.
    if (!yearsRequested_)
        loadYears();
    if (periodKnown_) {
        loadPeriod();
        return;
    }
    // No period is settled yet, so the screen stays in its loading state until loadYears() has
    // picked one or failed.
    ++generation_;
    year_.reset();
    yearForQml_ = kNoData;
    emit stateChanged();
}

StatsPeriod YearViewModel::firstPeriod() const {
    StatsPeriod period;  // all time, for a history without messages
    const auto& years = years_.value();
    if (years.empty())
        return period;
    const int thisYear =
        PeriodCalendar().yearOf(Instant(std::chrono::duration<double>(context_->now())));
    // The list runs from newest to oldest, so the first match is the latest year that is over. In
    // 2025, the years 2025, 2024 and 2022 give 2024, while 2025 alone gives 2025.
    const auto ended =
        std::find_if(years.begin(), years.end(), [thisYear](int y) { return y < thisYear; });
    period.kind = StatsPeriod::Kind::year;
    period.year = ended == years.end() ? years.front() : *ended;
    return period;
}

void YearViewModel::sourceChanged() {
    // Nothing read from the history before belongs to this one.
    years_ = SectionState<std::vector<int>>({}, false);
    yearsRequested_ = false;
    // Drops a years read still under way for the old history; load() below does the same for the
    // period.
    ++yearsGeneration_;
    allTime_.reset();
    periodKnown_ = false;
    emit periodChoicesChanged();
    emit periodChanged();
    load();
}

void YearViewModel::namesChanged() {
    // namesVersion_ belongs to the year shown last, so a signal that brings no newer names costs
    // no reload.
    if (demo_ || namesVersion_ == ContactNameCache::shared().namesVersion())
        return;
    // The kept year was drawn with the old names, so "All time" has to be read afresh.
    allTime_.reset();
    // A read under way picks the new names up itself.
    if (periodKnown_ && !loading())
        loadPeriod();
}

void YearViewModel::loadYears() {
    yearsRequested_ = true;
    const uint64_t generation = ++yearsGeneration_;
    const MessagesSource source = context_->database()->source();
    // The work holds copies of the function and the source instead of this, since it runs on a
    // pool thread and may outlive the view model.
    runInBackground(context_->pools().utility(), this, withNames([work = yearFunction_, source] {
                        return work(source, StatsPeriod{});
                    }),
                    [this, generation](const Outcome<NamedYear>& outcome) {
                        if (generation != yearsGeneration_)
                            return;
                        // Without the years the picker still offers the rest, says why,
                        // and the next visit tries again.
                        if (!outcome.value) {
                            yearsRequested_ = false;
                            years_.setError(outcome.error);
                        } else {
                            years_.clearError();
                            years_.setValue(yearsOf(outcome.value->year));
                            // Lets loadPeriod() answer "All time" without a second read.
                            allTime_ = outcome.value->year;
                            allTimeNamesVersion_ = outcome.value->namesVersion;
                        }
                        emit periodChoicesChanged();
                        // The user chose while the years were being read. The choice stands, but
                        // its index may move: all time goes from 1 to 3 when two years arrive.
                        if (periodKnown_) {
                            emit periodChanged();
                            return;
                        }
                        // The screen waits for its first period: a failure is the screen's.
                        if (!outcome.value) {
                            fail(outcome.error);
                            return;
                        }
                        period_ = firstPeriod();
                        periodKnown_ = true;
                        emit periodChanged();
                        loadPeriod();
                    });
}

void YearViewModel::loadPeriod() {
    // Of several quick choices, only the last one's result is shown.
    const uint64_t generation = ++generation_;
    year_.reset();
    yearForQml_ = kNoData;
    emit stateChanged();

    // The instants go into a copy, so period_ keeps just the kind and the year, and the last 12
    // months are counted anew from the current time on each load.
    StatsPeriod period = period_;
    const PeriodCalendar calendar;
    if (period.kind == StatsPeriod::Kind::year)
        period = calendar.calendarYear(period.year);
    else if (period.kind == StatsPeriod::Kind::lastTwelveMonths)
        period = calendar.lastTwelveMonths(Instant(std::chrono::duration<double>(context_->now())));
    if (period.isAllTime() && allTime_) {
        show(*allTime_, allTimeNamesVersion_);
        return;
    }
    const MessagesSource source = context_->database()->source();
    runInBackground(
        context_->pools().userInitiated(), this,
        withNames([work = yearFunction_, source, period] { return work(source, period); }),
        [this, generation](const Outcome<NamedYear>& outcome) {
            if (generation != generation_)
                return;
            if (outcome.value)
                show(outcome.value->year, outcome.value->namesVersion);
            else
                fail(outcome.error);
        });
}

// The load before has already reset year_, so no older value remains beside the error.
void YearViewModel::fail(const QString& error) {
    year_.setError(error);
    year_.stopLoading();
    emit stateChanged();
}

// The version is kept for namesChanged() to compare. The signal comes last, so that listeners read
// the new year and not the loading state.
void YearViewModel::show(const YearInMessages& year, uint64_t namesVersion) {
    namesVersion_ = namesVersion;
    year_.setValue(year);
    year_.stopLoading();
    yearForQml_ = yearForQml(year);
    emit stateChanged();
}

}  // namespace vibeloom::app
