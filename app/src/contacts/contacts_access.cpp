/*
 * Decides which address book the shared contact name cache reads and whether it may read it. The
 * choice and the permission live in the preferences, and the permission is mirrored in an atomic
 * that the installed address book consults through a callback. A change of source or of database
 * goes through changeSource(), which installs the new book, empties the cache and then signals. A
 * change of permission goes through setStatus() and needs no new installation. Both signals lead
 * to updateProblem().
 */
#include "contacts/contacts_access.h"

#include <QMetaObject>
#include <filesystem>
#include <system_error>

#include "contacts/address_book.h"
#include "contacts/contact_name_cache.h"
#include "contacts/contacts_nudge.h"
#include "platform/preferences.h"
#include "shell/database_location.h"

namespace vibeloom::app {

using contacts::AuthorizationStatus;

ContactsAccess::ContactsAccess(Preferences* preferences, DatabaseLocation* database,
                               QObject* parent)
    : QObject(parent),
      preferences_(preferences),
      database_(database),
      status_(std::make_shared<std::atomic<int>>(preferences->contactsAuthorizationStatus())) {
    // The connection below covers later changes only, so the first address book is installed by
    // hand.
    installAddressBook();
    // Another backup (or none) brings another address book.
    connect(database_, &DatabaseLocation::sourceChanged, this, &ContactsAccess::changeSource);
    connect(this, &ContactsAccess::statusChanged, this, &ContactsAccess::updateProblem);
    connect(this, &ContactsAccess::sourceChanged, this, &ContactsAccess::updateProblem);
    updateProblem();
}

ContactsAccess::Status ContactsAccess::status() const {
    return Status(status_->load());
}

QString ContactsAccess::source() const {
    if (usingBackupAddressBook()) {
        return QString::fromStdString(database_->source().origin().addressBookDescription());
    }
    const QString chosen = preferences_->contactsSource();
    return chosen.isEmpty() ? fromFilesystemPath(contacts::defaultAddressBookFolder()) : chosen;
}

bool ContactsAccess::backupAddressBookAvailable() const {
    return database_->source().origin().hasAddressBook();
}

bool ContactsAccess::usingBackupAddressBook() const {
    // The preference alone is not enough. It can stay true while a database without an address
    // book is in force, and then the chosen or default source applies.
    return backupAddressBookAvailable() && preferences_->contactsFromBackup();
}

QString ContactsAccess::bannerButtonLabel() const {
    return contacts_nudge::bannerButtonLabel(status());
}

bool ContactsAccess::sourceExists() const {
    if (usingBackupAddressBook())
        return true;
    const QString chosen = preferences_->contactsSource();
    if (chosen.isEmpty())
        return !contacts::macAddressBookDatabases(contacts::defaultAddressBookFolder()).empty();
    // The error code overload of exists() reports an unreadable path as false instead of throwing.
    // One existing file among the expanded ones is enough.
    std::error_code ec;
    for (const auto& file : contacts::expandContactSource(toFilesystemPath(chosen))) {
        if (std::filesystem::exists(file, ec))
            return true;
    }
    return false;
}

QString ContactsAccess::problem() const {
    return problem_;
}

void ContactsAccess::updateProblem() {
    QString problem;
    if (!sourceExists()) {
        // A missing source is reported whatever the status is; a read error matters only once
        // access is authorized.
        problem = QStringLiteral("No address book or vCard file was found here.");
    } else if (status() == Authorized) {
        const std::string error = ContactNameCache::shared().lastWarmUpError();
        if (!error.empty())
            problem = QStringLiteral("Names couldn’t be read: ") + QString::fromStdString(error);
    }
    // Several signals lead here, so an unchanged text ends quietly without another problemChanged.
    if (problem == problem_)
        return;
    problem_ = problem;
    emit problemChanged();
}

void ContactsAccess::requestAccess() {
    if (status() == NotDetermined) {
        emit promptRequested();
        return;
    }
    // Queued, so accessAnswered arrives after this call has returned and the caller has time to
    // start listening.
    QMetaObject::invokeMethod(this, &ContactsAccess::accessAnswered, Qt::QueuedConnection);
}

void ContactsAccess::answerPrompt(bool allow) {
    // The status is set before the answer is signalled, so a handler of accessAnswered reads the
    // new value.
    setStatus(allow ? Authorized : Denied);
    emit accessAnswered();
    if (allow && !sourceExists())
        emit settingsRequested();
}

void ContactsAccess::openSettings() {
    emit settingsRequested();
}

void ContactsAccess::setAllowed(bool allowed) {
    // Unlike answerPrompt(), this sends no accessAnswered, as no request is waiting for it.
    setStatus(allowed ? Authorized : Denied);
}

void ContactsAccess::chooseSource(const QUrl& fileOrFolder) {
    const QString local =
        fileOrFolder.isLocalFile() ? fileOrFolder.toLocalFile() : fileOrFolder.toString();
    if (local.isEmpty())
        return;  // the same file again re-reads it (it may have been replaced)
    preferences_->setContactsSource(local);
    // Without this, a backup's address book in use would keep precedence over the file just
    // chosen.
    preferences_->setContactsFromBackup(false);
    changeSource();
}

void ContactsAccess::useBackupAddressBook() {
    preferences_->setContactsFromBackup(true);
    changeSource();
}

void ContactsAccess::changeSource() {
    // The new book goes in before the cache is emptied; in the other order, a read in between
    // could fill it again from the old one.
    installAddressBook();
    // Names from the previous source must not outlive it.
    ContactNameCache::shared().invalidate();
    emit sourceChanged();
}

void ContactsAccess::closeSettings() {
    emit returnedFromSettings();
}

void ContactsAccess::setStatus(Status status) {
    if (status == this->status())
        return;
    preferences_->setContactsAuthorizationStatus(status);
    // Stored before statusChanged is sent, because status() reads this atomic and not the
    // preferences.
    status_->store(status);
    emit statusChanged();
}

void ContactsAccess::installAddressBook() {
    auto status = status_;
    // The callback shares the atomic instead of holding this object, so it stays valid on its own
    // and reports later changes: after Denied is stored, the next call returns 2.
    auto currentStatus = [status] { return static_cast<AuthorizationStatus>(status->load()); };
    if (usingBackupAddressBook()) {
        ContactNameCache::shared().setAddressBook(
            database_->source().origin().addressBook(currentStatus));
        return;
    }
    const QString chosen = preferences_->contactsSource();
    auto sources = chosen.isEmpty()
                       ? contacts::macAddressBookDatabases(contacts::defaultAddressBookFolder())
                       : contacts::expandContactSource(toFilesystemPath(chosen));
    ContactNameCache::shared().setAddressBook(
        std::make_shared<contacts::FileAddressBook>(std::move(sources), currentStatus));
}

}  // namespace vibeloom::app
