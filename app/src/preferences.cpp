/*
 * Keeps the user's choices in one INI file through a single QSettings object. The getters read
 * settings_ at the moment of the call, so there is no second copy to fall out of step. The setters
 * store the value and then call sync(), which writes it out at once instead of waiting for the
 * event loop. The nudge time is the one value exposed as a property, so its setter alone emits a
 * change signal.
 */
#include "preferences.h"

#include <QStandardPaths>

namespace vibeloom::app {
namespace {

const QString kNudgeKey = QStringLiteral("contactsNudgeDismissedUntilEpoch");
const QString kDatabaseKey = QStringLiteral("messagesDatabasePath");
const QString kContactsStatusKey = QStringLiteral("contactsAuthorizationStatus");
const QString kContactsSourceKey = QStringLiteral("contactsSource");

}  // namespace

Preferences::Preferences(const QString& fileName, QObject* parent)
    : QObject(parent), settings_(fileName, QSettings::IniFormat) {}

QString Preferences::defaultFileName() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/vibeloom/preferences.conf");
}

double Preferences::contactsNudgeDismissedUntilEpoch() const {
    return settings_.value(kNudgeKey, 0.0).toDouble();
}

void Preferences::setContactsNudgeDismissedUntilEpoch(double epochSeconds) {
    // The contains() test lets an explicit 0 be stored the first time, although the getter already
    // returns 0 for an absent key. After that, setting an equal value neither writes nor signals.
    if (contactsNudgeDismissedUntilEpoch() == epochSeconds && settings_.contains(kNudgeKey)) return;
    settings_.setValue(kNudgeKey, epochSeconds);
    settings_.sync();
    emit contactsNudgeDismissedUntilEpochChanged();
}

QString Preferences::messagesDatabasePath() const { return settings_.value(kDatabaseKey).toString(); }

void Preferences::setMessagesDatabasePath(const QString& path) {
    settings_.setValue(kDatabaseKey, path);
    settings_.sync();
}

int Preferences::contactsAuthorizationStatus() const {
    bool ok = false;
    const int status = settings_.value(kContactsStatusKey, 0).toInt(&ok);
    // An absent key arrives as 0 with ok true, while text such as "abc" clears ok. So 3 is
    // returned as it is, but 4, -1 and unreadable text all become 2.
    return ok && status >= 0 && status <= 3 ? status : 2;
}

void Preferences::setContactsAuthorizationStatus(int status) {
    settings_.setValue(kContactsStatusKey, status);
    settings_.sync();
}

QString Preferences::contactsSource() const { return settings_.value(kContactsSourceKey).toString(); }

void Preferences::setContactsSource(const QString& path) {
    settings_.setValue(kContactsSourceKey, path);
    settings_.sync();
}

}  // namespace vibeloom::app
