/*
 * Runs the chat detail screen's statistics in two waves and publishes each result through signals
 * and row models. startLoad() opens one DetailLoad, resets the sections and computes the summary;
 * its delivery on this object starts the rankings, the advanced statistics and, when pending, the
 * personality profiles. Activity and the list of years run beside the waves. Each load takes a new
 * generation, and wave callbacks holding an older one return without touching state. A change in
 * the contact names' version during or after a load makes it run again, keeping the profiles.
 */
#include "detail/chat_detail_view_model.h"

#include <QLocale>
#include <algorithm>
#include <array>
#include <memory>

#include "contacts/contact_name_cache.h"
#include "demo/demo_data.h"
#include "detail/load_names.h"
#include "detail/stat_rows_for_qml.h"
#include "shell/app_context.h"
#include "shell/background_task.h"
#include "stats/period_calendar.h"

namespace vibeloom::app {
namespace {

// Never empty: an error without a description still shows as one.
QString failureText(const QString& error) {
    return error.isEmpty() ? QStringLiteral("Unknown error") : error;
}

}  // namespace

ChatDetailViewModel::ChatDetailViewModel(QObject* parent)
    : QObject(parent),
      messageShare_({"name", "shareText", "messagesText"}),
      kindSections_({"emoji", "label", "given", "received"}),
      premiumStats_({"title", "subtitle"}) {
    // Filled before the connections below, so this first fill does not announce a new payload.
    showKindSections();
    // Any change of the results is a new payload for an open share sheet.
    for (auto changed :
         {&ChatDetailViewModel::chatChanged, &ChatDetailViewModel::loadingChanged,
          &ChatDetailViewModel::summaryChanged, &ChatDetailViewModel::sectionErrorsChanged}) {
        connect(this, changed, this, &ChatDetailViewModel::sharePackPayloadChanged);
    }
    // messageShare_ needs no connection here: both places that set its rows emit summaryChanged
    // right after.
    for (StatRowsModel* rows : {&kindSections_, &premiumStats_}) {
        connect(rows, &StatRowsModel::modelReset, this,
                &ChatDetailViewModel::sharePackPayloadChanged);
    }
}

// Only the first non-null context is taken, so the connections below are made once and a refresh
// never runs twice for one signal.
void ChatDetailViewModel::setContext(AppContext* context) {
    if (context_ || !context)
        return;
    context_ = context;
    contactsBanner_.setContext(context);
    auto refresh = [this] { refreshContactsStatus(); };
    connect(context, &AppContext::applicationActivated, this, refresh);
    connect(context->contacts(), &ContactsAccess::accessAnswered, this, refresh);
    connect(context->contacts(), &ContactsAccess::returnedFromSettings, this, refresh);
    connect(context, &AppContext::contactNamesChanged, this,
            &ChatDetailViewModel::redrawWithNewNames);
    emit contextChanged();
}

// Stores the chat and redraws what derives from it; the results on screen stay until loadDetail()
// runs.
void ChatDetailViewModel::setChat(const ChatValue& chat) {
    chat_ = chat;
    emit chatChanged();
}

QString ChatDetailViewModel::chatIdText() const {
    return QString::number(chat_.id());
}

QString ChatDetailViewModel::totalMessagesText() const {
    return QLocale().toString(totalMessages());
}

QString ChatDetailViewModel::totalReactionsText() const {
    return QLocale().toString(totalReactions());
}

// Each row joins the given and received rankings of one kind, so both are passed whichever has
// just arrived; the one still loading contributes its reset value.
void ChatDetailViewModel::showKindSections() {
    kindSections_.setRows(kindSectionsForQml(given_.value(), received_.value()));
}

QStringList ChatDetailViewModel::periodChoices() const {
    // The demo chat's numbers are fixed: it has all time only.
    if (chat_.id() == demo::kDemoChatId)
        return {QStringLiteral("All time")};
    QStringList choices{QStringLiteral("All time"), QStringLiteral("Last 12 months")};
    for (int year : years_.value()) choices << QString::number(year);
    return choices;
}

// Index 0 is all time, 1 the last 12 months, and years start at 2 in list order. With years 2024
// and 2022, a period of 2022 is found at offset 1 and gives index 3. A year not in the list shows
// as index 0.
int ChatDetailViewModel::periodIndex() const {
    switch (period_.kind) {
        case StatsPeriod::Kind::allTime:
            return 0;
        case StatsPeriod::Kind::year: {
            const auto& years = years_.value();
            const auto found = std::find(years.begin(), years.end(), period_.year);
            return found == years.end() ? 0 : int(found - years.begin()) + 2;
        }
        case StatsPeriod::Kind::lastTwelveMonths:
            return 1;
    }
    return 0;
}

// The inverse of periodIndex(). With two years the valid indices above 0 are 1 to 3, the bound
// being size + 1; anything else yields the default period.
StatsPeriod ChatDetailViewModel::periodAt(int index) const {
    if (index <= 0 || index > int(years_.value().size()) + 1)
        return {};
    const PeriodCalendar calendar;
    if (index >= 2)
        return calendar.calendarYear(years_.value()[size_t(index - 2)]);
    const double now = context_ ? context_->now() : 0;
    return calendar.lastTwelveMonths(Instant(std::chrono::duration<double>(now)));
}

// The current index is ignored, so a picker writing back its own value starts no load. The demo
// chat offers one choice, which leaves 0 as its only index in range.
void ChatDetailViewModel::setPeriodIndex(int index) {
    if (index == periodIndex() || index < 0 || index >= periodChoices().size())
        return;
    period_ = periodAt(index);
    emit periodChanged();
    // The personality profiles do not depend on the period: they stay.
    startLoad(false);
}

void ChatDetailViewModel::loadYears(const std::shared_ptr<DetailLoad>& load) {
    if (yearsRequested_)
        return;
    // Raised before the task starts, so a second load begun meanwhile does not read the years
    // again. The callback compares no generation: the list is accepted even when a newer load has
    // replaced this one.
    yearsRequested_ = true;
    runInBackground(
        context_->pools().utility(), this, [load] { return load->messageYears(); },
        [this](const Outcome<std::optional<std::vector<int>>>& outcome) {
            // Without the years the picker still offers all time and the last
            // 12 months, says why, and the next load tries again.
            if (!outcome.value) {
                yearsRequested_ = false;
                years_.setError(failureText(outcome.error));
                emit sectionErrorsChanged();
                return;
            }
            // Success without a list keeps the present choices, and the flag stays raised, so
            // later loads do not ask again.
            if (!*outcome.value)
                return;
            if (years_.hasError()) {
                years_.clearError();
                emit sectionErrorsChanged();
            }
            // periodIndex() is looked up in this list, so a new list can move the index as well as
            // the choices; both signals follow.
            years_.setValue(**outcome.value);
            emit periodChoicesChanged();
            emit periodChanged();
        });
}

void ChatDetailViewModel::loadDetail() {
    startLoad(true);
}

void ChatDetailViewModel::startLoad(bool withPersonality) {
    if (!context_)
        return;
    refreshContactsStatus();
    // One per load: its calls share their scans and its names, and nothing
    // outlives the load.
    const auto names = std::make_shared<LoadNames>();
    const std::shared_ptr<DetailLoad> load = context_->statsSource().openLoad(
        chat_.id(), names, context_->database()->source(), period_);
    loadYears(load);
    // Raised before the reset, so callbacks of the previous load are already stale when the
    // sections empty.
    const uint64_t generation = ++generation_;
    resetResults(withPersonality);

    context_->pools().utility().start([] { ContactNameCache::shared().warmIfNeeded(); });

    for (const auto& scan : load->scansAhead()) context_->pools().userInitiated().start(scan);
    // Not one of the two waves: it needs none of their results.
    activity_.load(context_, load);
    runInBackground(
        context_->pools().userInitiated(), this,
        [load, names] {
            // Read before the summary is computed. If names change while it runs, say from version
            // 4 to 5, the result carries 4 and the comparison on delivery notices.
            const uint64_t namesVersion = names->get().version();
            return std::make_pair(load->summary(), namesVersion);
        },
        [this, generation, load](const Outcome<std::pair<ChatSummary, uint64_t>>& outcome) {
            if (generation != generation_)
                return;
            if (!outcome.value) {
                failFirstWave(outcome.error, outcome.errorKind);
                return;
            }
            namesVersion_ = outcome.value->second;
            // Names changed while it ran (a new source): its rows may hold handles.
            if (namesVersion_ != ContactNameCache::shared().namesVersion()) {
                // The restart raises the generation and leaves personalityPending_ as it was, so
                // profiles still waiting are loaded by the new load's second wave.
                startLoad(false);
                return;
            }
            showSummary(outcome.value->first);
            startSecondWave(generation, load);
        });
}

void ChatDetailViewModel::redrawWithNewNames() {
    emit chatChanged();  // the title, and with it the share payload
    // A summary still loading is left alone because its delivery compares the versions itself.
    if (!context_ || hasError() || loadingSummary())
        return;
    // Results computed before the warm-up show handles: compute them again.
    if (namesVersion_ != ContactNameCache::shared().namesVersion())
        startLoad(false);
    personality_.reloadIfNamesChanged(context_, chat_.id());
}

template <typename Change>
void ChatDetailViewModel::changeLoading(Change change) {
    const auto flags = [this] {
        return std::array{summary_.loading(), given_.loading(), received_.loading(),
                          advanced_.loading()};
    };
    // Comparing all four flags before and after gives at most one signal per change, even when
    // several sections start or stop together.
    const auto before = flags();
    change();
    if (flags() != before)
        emit loadingChanged();
}

void ChatDetailViewModel::resetResults(bool withPersonality) {
    changeLoading([this] {
        for (auto* section : {&given_, &received_}) section->reset();
        summary_.reset();
        advanced_.reset();
    });
    activity_.reset();
    if (withPersonality) {
        personality_.reset();
        // Stays set across restarts until a second wave starts or a first wave fails, so a load
        // without personality can still serve it.
        personalityPending_ = true;
    }
    emit errorChanged();
    emit sectionErrorsChanged();
    messageShare_.setRows({});
    emit summaryChanged();
    premiumStats_.setRows({});
    showKindSections();
}

void ChatDetailViewModel::showSummary(const ChatSummary& summary) {
    summary_.setValue(summary);
    messageShare_.setRows(shareRowsForQml(summary.messageShare));
    emit summaryChanged();
    // Loading ends last: a binding that sees it false finds the totals and rows in place.
    changeLoading([this] { summary_.stopLoading(); });
}

// The second wave will not start after this, so the loading states of its sections have to be
// ended here too.
void ChatDetailViewModel::failFirstWave(const QString& error, ErrorKind kind) {
    summary_.setError(error, kind);
    emit errorChanged();
    changeLoading([this] {
        summary_.stopLoading();
        given_.stopLoading();
        received_.stopLoading();
        advanced_.stopLoading();
    });
    activity_.stopLoading();
    // Profiles that are not pending belong to an earlier load and are left untouched when a period
    // change fails.
    if (personalityPending_)
        personality_.stopLoading();
    personalityPending_ = false;
}

// A failed section ends its loading state with its error, which it shows
// instead of an empty state.
template <typename T, typename Work, typename Show>
void ChatDetailViewModel::loadSection(uint64_t generation, SectionState<T>& section, Work work,
                                      Show show) {
    // The section is captured by reference, which works because the sections passed in are members
    // of this object, the task's receiver. Value or error is stored before loading ends, so no
    // empty state appears in between.
    runInBackground(context_->pools().userInitiated(), this, std::move(work),
                    [this, generation, &section, show](const Outcome<T>& outcome) {
                        if (generation != generation_)
                            return;
                        if (outcome.value) {
                            section.setValue(*outcome.value);
                            show();
                        } else {
                            section.setError(failureText(outcome.error));
                            emit sectionErrorsChanged();
                        }
                        changeLoading([&section] { section.stopLoading(); });
                    });
}

void ChatDetailViewModel::startSecondWave(uint64_t generation,
                                          const std::shared_ptr<DetailLoad>& load) {
    // Once per visit, by whichever load gets here first: a period chosen
    // before the first load's summary arrived must not leave it waiting.
    if (personalityPending_)
        personality_.load(context_, chat_.id());
    personalityPending_ = false;

    const auto showKinds = [this] { showKindSections(); };
    // Each task holds its own shared pointer, keeping the load and the scans it shares alive until
    // the last one finishes.
    const auto given = [load] { return load->givenRatios(); };
    const auto received = [load] { return load->receivedRatios(); };
    const auto advanced = [load] { return load->advancedStats(); };
    const auto showAdvanced = [this] {
        premiumStats_.setRows(advancedStatsForQml(advanced_.value()));
    };
    loadSection(generation, given_, given, showKinds);
    loadSection(generation, received_, received, showKinds);
    loadSection(generation, advanced_, advanced, showAdvanced);
}

void ChatDetailViewModel::refreshContactsStatus() {
    if (!context_)
        return;
    contactsBanner_.readContactsStatus();
    if (contactsBanner_.contactsStatus() != ContactsAccess::Authorized) {
        // An end time of 0 lies before now, so the nudge is no longer snoozed: with access denied,
        // a seven-day snooze lasts only until the next refresh. The recheck comes afterwards to
        // see the cleared value.
        context_->preferences()->setContactsNudgeDismissedUntilEpoch(0);
    }
    contactsBanner_.recheckNudge();
}

// Story pack sharing.

void ChatDetailViewModel::setShowingShare(bool showing) {
    if (showing == showingShare_)
        return;
    showingShare_ = showing;
    emit showingShareChanged();
}

// Built anew on each read from whatever has arrived, so during a load it may mix a finished
// summary with rankings that are still empty.
SharePackPayloadValue ChatDetailViewModel::sharePackPayload() const {
    SharePackPayload payload;
    payload.chatTitle = chat_.title().toStdString();
    payload.displayTitle = chat_.displayTitle().toStdString();
    payload.totalMessages = totalMessages();
    payload.totalReactions = totalReactions();
    payload.messageShare = summary_.value().messageShare;
    payload.givenRatiosByKind.insert(given_.value().begin(), given_.value().end());
    payload.receivedRatiosByKind.insert(received_.value().begin(), received_.value().end());
    payload.premiumStats = advanced_.value();
    // Failed verdicts are not loaded ones: the pack waits for them as it
    // would for slow ones, then goes without.
    payload.advancedStatsLoaded = !advanced_.loading() && !advanced_.hasError();
    payload.period = period_;
    return SharePackPayloadValue(std::move(payload));
}

}  // namespace vibeloom::app
