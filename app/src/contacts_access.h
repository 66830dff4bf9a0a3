#pragma once
// The Linux stand-in for the platform's contacts permission: the app's own
// status in preferences (0...3), its own prompt and its own settings dialog,
// and the address source (a vCard file or a copied AddressBook folder) that
// the contact name cache reads.
#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <atomic>
#include <memory>

namespace vibeloom::app {

class Preferences;

class ContactsAccess : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by AppContext")
    Q_PROPERTY(int status READ status NOTIFY statusChanged)
    Q_PROPERTY(QString source READ source NOTIFY sourceChanged)
    Q_PROPERTY(QString bannerButtonLabel READ bannerButtonLabel NOTIFY statusChanged)
    // Why names cannot be shown although they may be: no source where the
    // settings point, or the source's own error from the last read; empty
    // when names can be read.
    Q_PROPERTY(QString problem READ problem NOTIFY problemChanged)

public:
    enum Status { NotDetermined = 0, Restricted = 1, Denied = 2, Authorized = 3 };
    Q_ENUM(Status)

    // Installs the address book into the contact name cache.
    explicit ContactsAccess(Preferences* preferences, QObject* parent = nullptr);

    int status() const;
    // The chosen source, or the default AddressBook folder when none was chosen.
    QString source() const;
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
    void setStatus(int status);
    void installAddressBook();

    Preferences* preferences_;
    // Read by the name cache's warm-up on worker threads.
    std::shared_ptr<std::atomic<int>> status_;
    QString problem_;
};

}  // namespace vibeloom::app
