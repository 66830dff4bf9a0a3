#pragma once
// The state of ChatDetailView for one chat: totals and share (first wave),
// then given and received rankings and the advanced verdicts (second wave),
// each filled in as it arrives. Results of an earlier load, or for a screen
// that has gone, are dropped.
#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <vector>

#include "contacts/contacts_banner_model.h"
#include "detail/activity_section_model.h"
#include "detail/chat_stats_source.h"
#include "detail/stat_rows_model.h"
#include "list/chat_value.h"
#include "personality/personality_section_model.h"
#include "share/share_pack_payload_value.h"
#include "shell/section_state.h"
#include "stats/stats_period.h"

namespace vibeloom::app {

class AppContext;

class ChatDetailViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The property type must be complete where moc compiles it.
    Q_MOC_INCLUDE("shell/app_context.h")
    Q_PROPERTY(
        vibeloom::app::AppContext* context READ context WRITE setContext NOTIFY contextChanged)
    Q_PROPERTY(vibeloom::app::ChatValue chat READ chat WRITE setChat NOTIFY chatChanged)
    Q_PROPERTY(QString chatTitle READ chatTitle NOTIFY chatChanged)
    Q_PROPERTY(QString chatIdText READ chatIdText NOTIFY chatChanged)
    // The period picker: "All time", "Last 12 months", then the chat's years
    // newest first. Every visit starts at all time; a choice reloads both waves.
    Q_PROPERTY(QStringList periodChoices READ periodChoices NOTIFY periodChoicesChanged)
    Q_PROPERTY(int periodIndex READ periodIndex WRITE setPeriodIndex NOTIFY periodChanged)
    Q_PROPERTY(bool loadingSummary READ loadingSummary NOTIFY loadingChanged)
    Q_PROPERTY(bool loadingGiven READ loadingGiven NOTIFY loadingChanged)
    Q_PROPERTY(bool loadingReceived READ loadingReceived NOTIFY loadingChanged)
    Q_PROPERTY(bool loadingPremium READ loadingPremium NOTIFY loadingChanged)
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)
    Q_PROPERTY(bool hasError READ hasError NOTIFY errorChanged)
    // The first wave failed only because another program holds the database.
    Q_PROPERTY(bool errorBusy READ errorBusy NOTIFY errorChanged)
    // Failures of the second wave, each shown in its own section, and of the
    // years read (beside the picker); empty when the part succeeded.
    Q_PROPERTY(QString givenError READ givenError NOTIFY sectionErrorsChanged)
    Q_PROPERTY(QString receivedError READ receivedError NOTIFY sectionErrorsChanged)
    Q_PROPERTY(QString advancedError READ advancedError NOTIFY sectionErrorsChanged)
    Q_PROPERTY(QString yearsError READ yearsError NOTIFY sectionErrorsChanged)
    Q_PROPERTY(qint64 totalMessages READ totalMessages NOTIFY summaryChanged)
    Q_PROPERTY(qint64 totalReactions READ totalReactions NOTIFY summaryChanged)
    Q_PROPERTY(QString totalMessagesText READ totalMessagesText NOTIFY summaryChanged)
    Q_PROPERTY(QString totalReactionsText READ totalReactionsText NOTIFY summaryChanged)
    // Roles: name, shareText, messagesText.
    Q_PROPERTY(vibeloom::app::StatRowsModel* messageShare READ messageShare CONSTANT)
    // One row per reaction kind in display order. Roles: emoji, label, and
    // given and received, each a list of {name, ratioText, numeratorText, denominatorText}.
    Q_PROPERTY(vibeloom::app::StatRowsModel* kindSections READ kindSections CONSTANT)
    // Roles: title, subtitle.
    Q_PROPERTY(vibeloom::app::StatRowsModel* premiumStats READ premiumStats CONSTANT)
    // The contacts nudge banner and the toolbar's contacts button.
    Q_PROPERTY(vibeloom::app::ContactsBannerModel* contactsBanner READ contactsBanner CONSTANT)
    // Story pack sharing: the sheet is open while showingShare holds, and
    // follows the payload rebuilt on every change of the screen's results.
    Q_PROPERTY(bool showingShare READ showingShare WRITE setShowingShare NOTIFY showingShareChanged)
    Q_PROPERTY(vibeloom::app::SharePackPayloadValue sharePackPayload READ sharePackPayload NOTIFY
                   sharePackPayloadChanged)
    // The personality profiles of the second wave.
    Q_PROPERTY(vibeloom::app::PersonalitySectionModel* personality READ personality CONSTANT)
    // The chat's rhythm in the period, also of the second wave.
    Q_PROPERTY(vibeloom::app::ActivitySectionModel* activity READ activity CONSTANT)

  public:
    explicit ChatDetailViewModel(QObject* parent = nullptr);

    AppContext* context() const { return context_; }
    void setContext(AppContext* context);
    ChatValue chat() const { return chat_; }
    void setChat(const ChatValue& chat);

    QString chatTitle() const { return chat_.title(); }
    QString chatIdText() const;
    QStringList periodChoices() const;
    int periodIndex() const;
    void setPeriodIndex(int index);
    const StatsPeriod& period() const { return period_; }
    bool loadingSummary() const { return summary_.loading(); }
    bool loadingGiven() const { return given_.loading(); }
    bool loadingReceived() const { return received_.loading(); }
    bool loadingPremium() const { return advanced_.loading(); }
    QString error() const { return summary_.error(); }
    bool hasError() const { return summary_.hasError(); }
    bool errorBusy() const {
        return summary_.hasError() && summary_.errorKind() == ErrorKind::lockedOrBusy;
    }
    QString givenError() const { return given_.error(); }
    QString receivedError() const { return received_.error(); }
    QString advancedError() const { return advanced_.error(); }
    QString yearsError() const { return years_.error(); }
    qint64 totalMessages() const { return summary_.value().totalMessages; }
    qint64 totalReactions() const { return summary_.value().totalReactions; }
    // With the user's locale's digit grouping.
    QString totalMessagesText() const;
    QString totalReactionsText() const;
    StatRowsModel* messageShare() { return &messageShare_; }
    StatRowsModel* kindSections() { return &kindSections_; }
    StatRowsModel* premiumStats() { return &premiumStats_; }
    ContactsBannerModel* contactsBanner() { return &contactsBanner_; }

    // Resets every result and starts the two waves; runs on every appearance.
    Q_INVOKABLE void loadDetail();
    // Reads the contacts status again; unless authorized, ends the nudge's snooze.
    Q_INVOKABLE void refreshContactsStatus();

    // Story pack sharing.
    bool showingShare() const { return showingShare_; }
    void setShowingShare(bool showing);
    SharePackPayloadValue sharePackPayload() const;

    PersonalitySectionModel* personality() { return &personality_; }
    ActivitySectionModel* activity() { return &activity_; }

  signals:
    void contextChanged();
    void periodChoicesChanged();
    void periodChanged();
    void chatChanged();
    void loadingChanged();
    void errorChanged();
    void sectionErrorsChanged();
    void summaryChanged();
    void showingShareChanged();
    void sharePackPayloadChanged();

  private:
    void startLoad(bool withPersonality);
    void loadYears(const std::shared_ptr<DetailLoad>& load);
    StatsPeriod periodAt(int index) const;
    void resetResults(bool withPersonality);
    void startSecondWave(uint64_t generation, const std::shared_ptr<DetailLoad>& load);
    template <typename T, typename Work, typename Show>
    void loadSection(uint64_t generation, SectionState<T>& section, Work work, Show show);
    void showSummary(const ChatSummary& summary);
    void failFirstWave(const QString& error, ErrorKind kind);
    // Runs change, then tells QML if any section's loading state changed.
    template <typename Change>
    void changeLoading(Change change);
    void redrawWithNewNames();
    void showKindSections();

    QPointer<AppContext> context_;
    ChatValue chat_;
    uint64_t generation_ = 0;
    uint64_t namesVersion_ = 0;  // of the contact names the results were drawn with
    StatsPeriod period_;
    SectionState<std::vector<int>> years_;  // newest first
    bool yearsRequested_ = false;
    // The personality section was reset and waits for a second wave to load it.
    bool personalityPending_ = false;
    // The results as computed, also for the story pack payload.
    SectionState<ChatSummary> summary_;
    SectionState<RatiosByKind> given_;
    SectionState<RatiosByKind> received_;
    SectionState<std::vector<PremiumStat>> advanced_{{}, false};
    StatRowsModel messageShare_;
    StatRowsModel kindSections_;
    StatRowsModel premiumStats_;
    bool showingShare_ = false;
    PersonalitySectionModel personality_;
    ActivitySectionModel activity_;
    ContactsBannerModel contactsBanner_;
};

}  // namespace vibeloom::app
