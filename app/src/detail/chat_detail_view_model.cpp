#include "detail/chat_detail_view_model.h"

#include <QLocale>
#include <algorithm>
#include <memory>

#include "contacts/contact_name_cache.h"
#include "demo/demo_data.h"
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
    showKindSections();
    // Any change of the results is a new payload for an open share sheet.
    for (auto changed :
         {&ChatDetailViewModel::chatChanged, &ChatDetailViewModel::loadingChanged,
          &ChatDetailViewModel::summaryChanged, &ChatDetailViewModel::sectionErrorsChanged}) {
        connect(this, changed, this, &ChatDetailViewModel::sharePackPayloadChanged);
    }
    for (StatRowsModel* rows : {&kindSections_, &premiumStats_}) {
        connect(rows, &StatRowsModel::modelReset, this,
                &ChatDetailViewModel::sharePackPayloadChanged);
    }
}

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

void ChatDetailViewModel::setChat(const ChatValue& chat) {
    chat_ = chat;
    emit chatChanged();
}

QString ChatDetailViewModel::chatIdText() const {
    return QString::number(chat_.id());
}

QString ChatDetailViewModel::totalMessagesText() const {
    return QLocale().toString(totalMessages_);
}

QString ChatDetailViewModel::totalReactionsText() const {
    return QLocale().toString(totalReactions_);
}

void ChatDetailViewModel::showKindSections() {
    kindSections_.setRows(kindSectionsForQml(givenRatiosByKind_, receivedRatiosByKind_));
}

QStringList ChatDetailViewModel::periodChoices() const {
    // The demo chat's numbers are fixed: it has all time only.
    if (chat_.id() == demo::kDemoChatId)
        return {QStringLiteral("All time")};
    QStringList choices{QStringLiteral("All time"), QStringLiteral("Last 12 months")};
    for (int year : years_) choices << QString::number(year);
    return choices;
}

int ChatDetailViewModel::periodIndex() const {
    switch (period_.kind) {
        case StatsPeriod::Kind::allTime:
            return 0;
        case StatsPeriod::Kind::year: {
            const auto found = std::find(years_.begin(), years_.end(), period_.year);
            return found == years_.end() ? 0 : int(found - years_.begin()) + 2;
        }
        case StatsPeriod::Kind::lastTwelveMonths:
            return 1;
    }
    return 0;
}

StatsPeriod ChatDetailViewModel::periodAt(int index) const {
    if (index <= 0 || index > int(years_.size()) + 1)
        return {};
    const PeriodCalendar calendar;
    if (index >= 2)
        return calendar.calendarYear(years_[size_t(index - 2)]);
    const double now = context_ ? context_->now() : 0;
    return calendar.lastTwelveMonths(Instant(std::chrono::duration<double>(now)));
}

void ChatDetailViewModel::setPeriodIndex(int index) {
    if (index == periodIndex() || index < 0 || index >= periodChoices().size())
        return;
    period_ = periodAt(index);
    emit periodChanged();
    // The personality profiles do not depend on the period: they stay.
    startLoad(false);
}

void ChatDetailViewModel::loadYears() {
    if (yearsRequested_ || !context_ || !context_->statsSource().messageYears)
        return;
    yearsRequested_ = true;
    runInBackground(
        context_->pools().utility(), this,
        [years = context_->statsSource().messageYears, chatId = chat_.id(),
         database = context_->database()->source()] { return years(chatId, database); },
        [this](const Outcome<std::vector<int>>& outcome) {
            // Without the years the picker still offers all time and the last
            // 12 months, says why, and the next load tries again.
            if (!outcome.value) {
                yearsRequested_ = false;
                yearsError_ = failureText(outcome.error);
                emit sectionErrorsChanged();
                return;
            }
            if (!yearsError_.isEmpty()) {
                yearsError_.clear();
                emit sectionErrorsChanged();
            }
            years_ = *outcome.value;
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
    loadYears();
    const uint64_t generation = ++generation_;
    resetResults(withPersonality);

    context_->pools().utility().start([] { ContactNameCache::shared().warmIfNeeded(); });

    const int64_t chatId = chat_.id();
    const auto database = context_->database()->source();
    // One per load: its calls share their scans, and nothing outlives the load.
    const auto source = std::make_shared<const ChatStatsSource>(
        sourceForOneLoad(context_->statsSource(), chatId, database, period_));
    for (const auto& scan : source->scansAhead) context_->pools().userInitiated().start(scan);
    // Not one of the two waves: it needs none of their results.
    activity_.load(context_, chatId, period_);
    runInBackground(
        context_->pools().userInitiated(), this,
        [summary = source->summary, chatId, database] {
            // The names this load draws with: those of the warm-up in force.
            auto& names = ContactNameCache::shared();
            names.warmIfNeeded();
            const uint64_t namesVersion = names.namesVersion();
            return std::make_pair(summary(chatId, database), namesVersion);
        },
        [this, generation, source](const Outcome<std::pair<ChatSummary, uint64_t>>& outcome) {
            if (generation != generation_)
                return;
            if (!outcome.value) {
                failFirstWave(outcome.error);
                return;
            }
            namesVersion_ = outcome.value->second;
            // Names changed while it ran (a new source): its rows may hold handles.
            if (namesVersion_ != ContactNameCache::shared().namesVersion()) {
                startLoad(false);
                return;
            }
            showSummary(outcome.value->first);
            startSecondWave(generation, *source);
        });
}

void ChatDetailViewModel::redrawWithNewNames() {
    emit chatChanged();  // the title, and with it the share payload
    if (!context_ || hasError() || loadingSummary_)
        return;
    // Results computed before the warm-up show handles: compute them again.
    if (namesVersion_ != ContactNameCache::shared().namesVersion())
        startLoad(false);
    personality_.reloadIfNamesChanged(context_, chat_.id());
}

void ChatDetailViewModel::resetResults(bool withPersonality) {
    error_ = QString();
    givenError_.clear();
    receivedError_.clear();
    premiumError_.clear();
    totalMessages_ = totalReactions_ = 0;
    shareRows_.clear();
    premiumStatRows_.clear();
    givenRatiosByKind_.clear();
    receivedRatiosByKind_.clear();
    setLoading(true, true, true, true);
    activity_.reset();
    if (withPersonality) {
        personality_.reset();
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
    totalMessages_ = summary.totalMessages;
    totalReactions_ = summary.totalReactions;
    shareRows_ = summary.messageShare;
    messageShare_.setRows(shareRowsForQml(summary.messageShare));
    emit summaryChanged();
    setLoading(false, loadingGiven_, loadingReceived_, loadingPremium_);
}

void ChatDetailViewModel::failFirstWave(const QString& error) {
    error_ = error.isNull() ? QStringLiteral("") : error;
    emit errorChanged();
    setLoading(false, false, false, false);
    activity_.stopLoading();
    if (personalityPending_)
        personality_.stopLoading();
    personalityPending_ = false;
}

void ChatDetailViewModel::startSecondWave(uint64_t generation, const ChatStatsSource& source) {
    const int64_t chatId = chat_.id();
    const auto database = context_->database()->source();
    QThreadPool& pool = context_->pools().userInitiated();
    auto current = [this, generation] { return generation == generation_; };

    // Once per visit, by whichever load gets here first: a period chosen
    // before the first load's summary arrived must not leave it waiting.
    if (personalityPending_)
        personality_.load(context_, chatId);
    personalityPending_ = false;

    // A failed ranking or verdict ends its loading state with its error, which
    // its section shows instead of an empty state.
    runInBackground(
        pool, this, [f = source.givenRatios, chatId, database] { return f(chatId, database); },
        [this, current](const Outcome<RatiosByKind>& outcome) {
            if (!current())
                return;
            if (outcome.value) {
                givenRatiosByKind_ = *outcome.value;
                showKindSections();
            } else {
                givenError_ = failureText(outcome.error);
                emit sectionErrorsChanged();
            }
            setLoading(loadingSummary_, false, loadingReceived_, loadingPremium_);
        });
    runInBackground(
        pool, this, [f = source.receivedRatios, chatId, database] { return f(chatId, database); },
        [this, current](const Outcome<RatiosByKind>& outcome) {
            if (!current())
                return;
            if (outcome.value) {
                receivedRatiosByKind_ = *outcome.value;
                showKindSections();
            } else {
                receivedError_ = failureText(outcome.error);
                emit sectionErrorsChanged();
            }
            setLoading(loadingSummary_, loadingGiven_, false, loadingPremium_);
        });
    runInBackground(
        pool, this, [f = source.advancedStats, chatId, database] { return f(chatId, database); },
        [this, current](const Outcome<std::vector<PremiumStat>>& outcome) {
            if (!current())
                return;
            if (outcome.value) {
                premiumStatRows_ = *outcome.value;
                premiumStats_.setRows(premiumStatsForQml(*outcome.value));
            } else {
                premiumError_ = failureText(outcome.error);
                emit sectionErrorsChanged();
            }
            setLoading(loadingSummary_, loadingGiven_, loadingReceived_, false);
        });
}

void ChatDetailViewModel::setLoading(bool summary, bool given, bool received, bool premium) {
    if (summary == loadingSummary_ && given == loadingGiven_ && received == loadingReceived_ &&
        premium == loadingPremium_) {
        return;
    }
    loadingSummary_ = summary;
    loadingGiven_ = given;
    loadingReceived_ = received;
    loadingPremium_ = premium;
    emit loadingChanged();
}

void ChatDetailViewModel::refreshContactsStatus() {
    if (!context_)
        return;
    contactsBanner_.readContactsStatus();
    if (contactsBanner_.contactsStatus() != ContactsAccess::Authorized) {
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

SharePackPayloadValue ChatDetailViewModel::sharePackPayload() const {
    SharePackPayload payload;
    payload.chatTitle = chat_.title().toStdString();
    payload.displayTitle = chat_.displayTitle().toStdString();
    payload.totalMessages = totalMessages_;
    payload.totalReactions = totalReactions_;
    payload.messageShare = shareRows_;
    payload.givenRatiosByKind.insert(givenRatiosByKind_.begin(), givenRatiosByKind_.end());
    payload.receivedRatiosByKind.insert(receivedRatiosByKind_.begin(), receivedRatiosByKind_.end());
    payload.premiumStats = premiumStatRows_;
    // Failed verdicts are not loaded ones: the pack waits for them as it
    // would for slow ones, then goes without.
    payload.advancedStatsLoaded = !loadingPremium_ && premiumError_.isEmpty();
    payload.period = period_;
    return SharePackPayloadValue(std::move(payload));
}

}  // namespace vibeloom::app
