#pragma once
// The Linux stand-in for the platform's contacts permission: the app's own
// status in preferences (Status, kept as its number), its own prompt and its own settings dialog,
// and the address source that the contact name cache reads: a vCard file, a copied AddressBook
// folder, or the address book inside the iPhone backup in force.
#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <QUrl>
#include <atomic>
#include <memory>

namespace vibeloom::app {

class DatabaseLocation;
class Preferences;

class ContactsAccess : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by AppContext")
    Q_PROPERTY(Status status READ status NOTIFY statusChanged)
    Q_PROPERTY(QString source READ source NOTIFY sourceChanged)
    Q_PROPERTY(QString bannerButtonLabel READ bannerButtonLabel NOTIFY statusChanged)
    // Why names cannot be shown although they may be: no source where the
    // settings point, or the source's own error from the last read; empty
    // when names can be read.
    Q_PROPERTY(QString problem READ problem NOTIFY problemChanged)
    // The backup in force has an address book of its own to offer.
    Q_PROPERTY(bool backupAddressBookAvailable READ backupAddressBookAvailable NOTIFY sourceChanged)
    Q_PROPERTY(bool usingBackupAddressBook READ usingBackupAddressBook NOTIFY sourceChanged)

  public:
    // The platform's values, stored as numbers in the preferences. A fixed
    // underlying type: a value stored by a later version stays representable
    // (and counts as not authorized).
    enum Status : int { NotDetermined = 0, Restricted = 1, Denied = 2, Authorized = 3 };
    Q_ENUM(Status)

    // Installs the address book into the contact name cache, and again
    // whenever the database in force changes.
    ContactsAccess(Preferences* preferences, DatabaseLocation* database, QObject* parent = nullptr);

    Status status() const;
    // The backup's address book when in use, else the chosen source, else
    // the default AddressBook folder.
    QString source() const;
    bool backupAddressBookAvailable() const;
    bool usingBackupAddressBook() const;
    QString bannerButtonLabel() const;
    QString problem() const;
    // Whether the source in force holds anything to read.
    bool sourceExists() const;

    // Not determined: asks the window to show the prompt; otherwise answers
    // at once (queued), as the platform does once the user has answered.
    Q_INVOKABLE void requestAccess();
    // The prompt's buttons: Allow gives authorized, Don't Allow denied.
    // Allowing while there is no source opens the settings, which say so.
    Q_INVOKABLE void answerPrompt(bool allow);

    // The contacts dialog, standing in for the system settings pane.
    Q_INVOKABLE void openSettings();
    Q_INVOKABLE void setAllowed(bool allowed);
    Q_INVOKABLE void chooseSource(const QUrl& fileOrFolder);
    Q_INVOKABLE void useBackupAddressBook();
    // Closing the dialog counts as coming back from the settings.
    Q_INVOKABLE void closeSettings();

    // Reads the problem again (after a warm-up, which may have failed).
    void updateProblem();

  signals:
    void statusChanged();
    void sourceChanged();
    void promptRequested();
    void accessAnswered();
    void settingsRequested();
    void returnedFromSettings();
    void problemChanged();

  private:
    void setStatus(Status status);
    void installAddressBook();

    void changeSource();

    Preferences* preferences_;
    DatabaseLocation* database_;
    // Read by the name cache's warm-up on worker threads.
    std::shared_ptr<std::atomic<int>> status_;
    QString problem_;
};

}  // namespace vibeloom::app
