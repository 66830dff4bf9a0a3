#pragma once
// What every screen shares: preferences, the database in force, the contacts
// permission, the task pools, the statistics source and the clock. Created
// by main (or a test) and handed to the window; owns no screen state.
#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

#include "backup/backup_opener.h"
#include "contacts/contacts_access.h"
#include "detail/chat_stats_source.h"
#include "personality/model_consent.h"
#include "personality/personality_source.h"
#include "platform/preferences.h"
#include "shell/database_location.h"
#include "shell/task_pools.h"

namespace vibeloom::app {

class AppContext : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the program")
    Q_PROPERTY(vibeloom::app::Preferences* preferences READ preferences CONSTANT)
    Q_PROPERTY(vibeloom::app::DatabaseLocation* database READ database CONSTANT)
    Q_PROPERTY(vibeloom::app::ContactsAccess* contacts READ contacts CONSTANT)
    Q_PROPERTY(vibeloom::app::BackupOpener* backupOpener READ backupOpener CONSTANT)
    Q_PROPERTY(vibeloom::app::ModelConsent* modelConsent READ modelConsent CONSTANT)
    // The build's own version, for the About sheet (tests have no application version).
    Q_PROPERTY(QString version READ version CONSTANT)

  public:
    AppContext(const QString& preferencesFile, const QString& databaseFlag,
               QObject* parent = nullptr);
    ~AppContext() override;

    Preferences* preferences() { return &preferences_; }
    DatabaseLocation* database() { return &database_; }
    ContactsAccess* contacts() { return &contacts_; }
    BackupOpener* backupOpener() { return &backupOpener_; }
    ModelConsent* modelConsent() { return &modelConsent_; }
    TaskPools& pools() { return pools_; }
    static QString version() { return QStringLiteral(VIBELOOM_VERSION); }

    const ChatStatsSource& statsSource() const { return *statsSource_; }
    void setStatsSource(std::shared_ptr<const ChatStatsSource> source) {
        statsSource_ = std::move(source);
    }

    // The personality profiles and the life analysis.
    const PersonalitySource& personalitySource() const { return personalitySource_; }
    void setPersonalitySource(PersonalitySource source) { personalitySource_ = std::move(source); }

    // Seconds since 1970.
    double now() const { return clock_(); }
    void setClock(std::function<double()> clock) { clock_ = std::move(clock); }

  signals:
    // The application became active (QGuiApplication::applicationStateChanged).
    void applicationActivated();
    // A contact warm-up stored its names (on any thread); screens that drew
    // handles from the cache draw again.
    void contactNamesChanged();

  private:
    Preferences preferences_;
    DatabaseLocation database_;
    ContactsAccess contacts_;
    BackupOpener backupOpener_;
    ModelConsent modelConsent_;
    std::shared_ptr<const ChatStatsSource> statsSource_;
    PersonalitySource personalitySource_;
    std::function<double()> clock_;
    uint64_t warmUpListener_ = 0;
    // Last, so it is destroyed first: running tasks finish before the rest goes.
    TaskPools pools_;
};

}  // namespace vibeloom::app
