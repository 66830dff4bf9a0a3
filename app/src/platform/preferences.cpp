/*
 * Reads and writes preferences through one INI file, with no copies in members of its own: a
 * getter looks up its key and falls back to a default when it is absent. The setters call sync
 * after a write, so the change goes to the file at once instead of waiting for the event loop. The
 * nudge time and the model consent also compare first and emit a signal on change; the other
 * settings are written without a signal.
 */
#include "platform/preferences.h"

#include <QStandardPaths>

namespace vibeloom::app {
namespace {

const QString kNudgeKey = QStringLiteral("contactsNudgeDismissedUntilEpoch");
const QString kDatabaseKey = QStringLiteral("messagesDatabasePath");
const QString kContactsStatusKey = QStringLiteral("contactsAuthorizationStatus");
const QString kContactsSourceKey = QStringLiteral("contactsSource");
const QString kBackupKey = QStringLiteral("messagesBackupFolder");
const QString kRememberedKeysKey = QStringLiteral("rememberedBackupKeys");
const QString kContactsFromBackupKey = QStringLiteral("contactsFromBackup");
// The trailing slash makes this a QSettings group, so each feature has its own key inside it, such
// as languageModelConsent/profiles.
const QString kConsentGroup = QStringLiteral("languageModelConsent/");
const QString kSmallerChatsKey = QStringLiteral("showSmallerChats");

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
    // An absent key also reads as 0.0, so comparing alone would skip a first write of 0; the
    // contains check lets it through to be stored and signalled.
    if (contactsNudgeDismissedUntilEpoch() == epochSeconds && settings_.contains(kNudgeKey))
        return;
    settings_.setValue(kNudgeKey, epochSeconds);
    settings_.sync();
    emit contactsNudgeDismissedUntilEpochChanged();
}

QString Preferences::messagesDatabasePath() const {
    return settings_.value(kDatabaseKey).toString();
}

void Preferences::setMessagesDatabasePath(const QString& path) {
    settings_.setValue(kDatabaseKey, path);
    settings_.sync();
}

QString Preferences::messagesBackupFolder() const {
    return settings_.value(kBackupKey).toString();
}

void Preferences::setMessagesBackupFolder(const QString& folder) {
    if (folder.isEmpty()) {
        // With the key gone, the getter returns an empty string again.
        settings_.remove(kBackupKey);
    } else {
        settings_.setValue(kBackupKey, folder);
    }
    settings_.sync();
}

QStringList Preferences::rememberedBackupKeys() const {
    return settings_.value(kRememberedKeysKey).toStringList();
}

void Preferences::setBackupKeyRemembered(const QString& folder, bool remembered) {
    QStringList folders = rememberedBackupKeys();
    // Removing first keeps a folder from being listed twice: with A and B stored, remembering A
    // again gives B, A, and forgetting A gives B.
    folders.removeAll(folder);
    if (remembered)
        folders.append(folder);
    settings_.setValue(kRememberedKeysKey, folders);
    settings_.sync();
}

bool Preferences::showSmallerChats() const {
    return settings_.value(kSmallerChatsKey, false).toBool();
}

void Preferences::setShowSmallerChats(bool show) {
    settings_.setValue(kSmallerChatsKey, show);
    settings_.sync();
}

bool Preferences::contactsFromBackup() const {
    return settings_.value(kContactsFromBackupKey, true).toBool();
}

void Preferences::setContactsFromBackup(bool fromBackup) {
    settings_.setValue(kContactsFromBackupKey, fromBackup);
    settings_.sync();
}

int Preferences::contactsAuthorizationStatus() const {
    bool ok = false;
    const int status = settings_.value(kContactsStatusKey, 0).toInt(&ok);
    // A stored 7 fails the range check and a stored word fails the conversion, so both give 2.
    return ok && status >= 0 && status <= 3 ? status : 2;
}

void Preferences::setContactsAuthorizationStatus(int status) {
    settings_.setValue(kContactsStatusKey, status);
    settings_.sync();
}

QString Preferences::contactsSource() const {
    return settings_.value(kContactsSourceKey).toString();
}

void Preferences::setContactsSource(const QString& path) {
    settings_.setValue(kContactsSourceKey, path);
    settings_.sync();
}

bool Preferences::languageModelConsent(const QString& feature) const {
    return settings_.value(kConsentGroup + feature, false).toBool();
}

void Preferences::setLanguageModelConsent(const QString& feature, bool given) {
    // Withdrawing consent that was not given matches the default false and returns here, with
    // nothing written or signalled.
    if (languageModelConsent(feature) == given)
        return;
    if (given) {
        settings_.setValue(kConsentGroup + feature, true);
    } else {
        settings_.remove(kConsentGroup + feature);
    }
    settings_.sync();
    emit languageModelConsentChanged();
}

}  // namespace vibeloom::app
