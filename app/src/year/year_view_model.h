#pragma once
// The state of YourYearView: the period picker (the years of the history in
// force, newest first, between the last 12 months and all time), the chosen
// period's year as the screen draws it, its loading and failure, and the
// pages the share sheet draws. Only the newest request's result is shown:
// one for another period or another history is dropped.
#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "share/story_plan_value.h"
#include "shell/section_state.h"
#include "stats/stats_period.h"
#include "store/messages_source.h"
#include "year/year_in_messages.h"

namespace vibeloom::app {

class AppContext;

class YearViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("shell/app_context.h")
    Q_PROPERTY(
        vibeloom::app::AppContext* context READ context WRITE setContext NOTIFY contextChanged)
    // The chat list shows the demo: the demo world's year stands in for the history.
    Q_PROPERTY(bool demo READ demo WRITE setDemo NOTIFY demoChanged)
    Q_PROPERTY(QStringList periodChoices READ periodChoices NOTIFY periodChoicesChanged)
    // The first period waits for the history's years: it is the last year
    // that has ended, else the newest one.
    Q_PROPERTY(bool periodKnown READ periodKnown NOTIFY periodChanged)
    Q_PROPERTY(int periodIndex READ periodIndex WRITE setPeriodIndex NOTIFY periodChanged)
    Q_PROPERTY(QString periodTitle READ periodTitle NOTIFY periodChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
    Q_PROPERTY(QString error READ error NOTIFY stateChanged)
    Q_PROPERTY(bool hasError READ hasError NOTIFY stateChanged)
    // Loaded, and the period holds no message either way.
    Q_PROPERTY(bool isEmpty READ isEmpty NOTIFY stateChanged)
    // year_for_qml.h's fields; {hasData: false} until a year is shown.
    Q_PROPERTY(QVariantMap year READ year NOTIFY stateChanged)
    // Why the history's years could not be read (the picker then offers the
    // last 12 months and all time); empty otherwise.
    Q_PROPERTY(QString yearsError READ yearsError NOTIFY periodChoicesChanged)
    Q_PROPERTY(bool showingShare READ showingShare WRITE setShowingShare NOTIFY showingShareChanged)
    // The pages of the year shown when Share was pressed, for the sheet's
    // whole life: a reload meanwhile (the demo ending) must not change them.
    Q_PROPERTY(vibeloom::app::StoryPlanValue sharePages READ sharePages NOTIFY showingShareChanged)

  public:
    // Runs on a pool thread and throws on failure; tests replace it.
    using YearFunction = std::function<YearInMessages(const MessagesSource&, const StatsPeriod&)>;

    explicit YearViewModel(QObject* parent = nullptr);

    AppContext* context() const { return context_; }
    void setContext(AppContext* context);
    void setYearFunction(YearFunction function) { yearFunction_ = std::move(function); }

    bool demo() const { return demo_; }
    void setDemo(bool demo);
    QStringList periodChoices() const;
    bool periodKnown() const { return demo_ || periodKnown_; }
    int periodIndex() const;
    void setPeriodIndex(int index);
    QString periodTitle() const;
    const StatsPeriod& period() const { return period_; }
    bool loading() const { return year_.loading(); }
    QString error() const { return year_.error(); }
    bool hasError() const { return year_.hasError(); }
    bool isEmpty() const;
    QVariantMap year() const { return yearForQml_; }
    QString yearsError() const { return years_.error(); }
    bool showingShare() const { return showingShare_; }
    void setShowingShare(bool showing);
    StoryPlanValue sharePages() const { return sharePages_; }
    // The shown year's pages; none while loading, failed or empty.
    StoryPlanValue pagesOfShownYear() const;

    // Reads the chosen period again, and the years when they are not known
    // (or the history changed); the screen runs it as it is shown.
    Q_INVOKABLE void load();

  signals:
    void contextChanged();
    void demoChanged();
    void periodChoicesChanged();
    void periodChanged();
    void stateChanged();
    void showingShareChanged();

  private:
    void loadYears();
    void loadPeriod();
    void sourceChanged();
    void namesChanged();
    void show(const YearInMessages& year, uint64_t namesVersion);
    void fail(const QString& error);
    StatsPeriod firstPeriod() const;
    StatsPeriod periodAt(int index) const;
    int yearCount() const { return static_cast<int>(years_.value().size()); }

    QPointer<AppContext> context_;
    YearFunction yearFunction_;
    bool demo_ = false;
    StatsPeriod period_;
    bool periodKnown_ = false;
    // Each request carries the generation it was made in; a newer request
    // (another period, another history) makes older results stale.
    uint64_t generation_ = 0;
    uint64_t yearsGeneration_ = 0;
    bool yearsRequested_ = false;
    SectionState<std::vector<int>> years_{{}, false};  // newest first
    SectionState<std::optional<YearInMessages>> year_;
    // All time, kept from reading the years, so choosing it shows at once.
    std::optional<YearInMessages> allTime_;
    uint64_t allTimeNamesVersion_ = 0;
    uint64_t namesVersion_ = 0;  // of the names the shown year was drawn with
    QVariantMap yearForQml_;
    bool showingShare_ = false;
    StoryPlanValue sharePages_;
};

}  // namespace vibeloom::app
