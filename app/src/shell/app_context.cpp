#include "shell/app_context.h"

#include "contacts/contact_name_cache.h"

#include <QDateTime>
#include <QGuiApplication>

namespace vibeloom::app {

AppContext::AppContext(const QString& preferencesFile, const QString& databaseFlag, QObject* parent)
    : QObject(parent),
      preferences_(preferencesFile, this),
      database_(&preferences_, databaseFlag, this),
      contacts_(&preferences_, &database_, this),
      backupOpener_(&preferences_, &database_, pools_, this),
      modelConsent_(&preferences_, this),
      statsSource_(coreChatStatsSource()),
      personalitySource_(corePersonalitySource()),
      clock_([] { return QDateTime::currentMSecsSinceEpoch() / 1000.0; }) {
    warmUpListener_ = ContactNameCache::shared().addWarmUpListener([this] {
        QMetaObject::invokeMethod(this, &AppContext::contactNamesChanged, Qt::QueuedConnection);
    });
    connect(this, &AppContext::contactNamesChanged, &contacts_, &ContactsAccess::updateProblem);
    backupOpener_.setKeyring(desktopBackupKeyring());
    // Once the window (or a test) has set up: a backup remembered from the
    // last run opens in the background, asking in the window for a key it needs.
    QMetaObject::invokeMethod(&backupOpener_, &BackupOpener::resumeRemembered,
                              Qt::QueuedConnection);
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::applicationStateChanged, this,
                [this](Qt::ApplicationState state) {
                    if (state == Qt::ApplicationActive)
                        emit applicationActivated();
                });
    }
}

AppContext::~AppContext() {
    // Before the pools wait for their tasks: a warm-up ending meanwhile must
    // not post to this object.
    ContactNameCache::shared().removeWarmUpListener(warmUpListener_);
}

}  // namespace vibeloom::app
