/*
 * Keeps the contacts permission both in the preferences and in a shared atomic, and builds the
 * address book that the contact name cache reads from. Status changes pass through setStatus;
 * chooseSource replaces the address book instead. Wishes for the prompt or the settings dialog
 * leave as signals, and the answers come back through answerPrompt and closeSettings.
 */
#include "contacts_access.h"

#include <QMetaObject>

#include "contacts/address_book.h"
#include "contacts/contact_name_cache.h"
#include "contacts_nudge.h"
#include "database_location.h"
#include "preferences.h"

namespace vibeloom::app {

using contacts::AuthorizationStatus;

ContactsAccess::ContactsAccess(Preferences* preferences, QObject* parent)
    : QObject(parent),
      preferences_(preferences),
      status_(std::make_shared<std::atomic<int>>(preferences->contactsAuthorizationStatus())) {
    // Needs status_ to be set already, because the new address book takes a copy of that pointer.
    installAddressBook();
}

int ContactsAccess::status() const { return status_->load(); }

QString ContactsAccess::source() const {
    const QString chosen = preferences_->contactsSource();
    return chosen.isEmpty() ? fromFilesystemPath(contacts::defaultAddressBookFolder()) : chosen;
}

QString ContactsAccess::bannerButtonLabel() const { return contacts_nudge::bannerButtonLabel(status()); }

void ContactsAccess::requestAccess() {
    if (status() == NotDetermined) {
        emit promptRequested();
        return;
    }
    // Queued, so listeners run after this call has returned to its caller.
    QMetaObject::invokeMethod(this, &ContactsAccess::accessAnswered, Qt::QueuedConnection);
}

void ContactsAccess::answerPrompt(bool allow) {
    // The status is stored before the signal, so a listener that reads it again on accessAnswered
    // gets the new answer.
    setStatus(allow ? Authorized : Denied);
    emit accessAnswered();
}

void ContactsAccess::openSettings() { emit settingsRequested(); }

void ContactsAccess::setAllowed(bool allowed) { setStatus(allowed ? Authorized : Denied); }

void ContactsAccess::chooseSource(const QUrl& fileOrFolder) {
    const QString local = fileOrFolder.isLocalFile() ? fileOrFolder.toLocalFile() : fileOrFolder.toString();
    if (local.isEmpty()) return;  // the same file again re-reads it (it may have been replaced)
    // Must come before installAddressBook, which takes the source from the preferences and not
    // from an argument.
    preferences_->setContactsSource(local);
    installAddressBook();
    // Names from the previous source must not outlive it.
    ContactNameCache::shared().invalidate();
    emit sourceChanged();
}

void ContactsAccess::closeSettings() { emit returnedFromSettings(); }

void ContactsAccess::setStatus(int status) {
    if (status == this->status()) return;
    preferences_->setContactsAuthorizationStatus(status);
    status_->store(status);
    emit statusChanged();
}

void ContactsAccess::installAddressBook() {
    const QString chosen = preferences_->contactsSource();
    auto sources = chosen.isEmpty() ? contacts::macAddressBookDatabases(contacts::defaultAddressBookFolder())
                                    : contacts::expandContactSource(toFilesystemPath(chosen));
    // The callback holds the shared atomic instead of this object, so it sees later status changes
    // and stays valid even if the address book outlives this object.
    auto status = status_;
    ContactNameCache::shared().setAddressBook(std::make_shared<contacts::FileAddressBook>(
        std::move(sources), [status] { return static_cast<AuthorizationStatus>(status->load()); }));
}

}  // namespace vibeloom::app
