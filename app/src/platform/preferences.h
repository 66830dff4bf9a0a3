#pragma once
// The user's preferences, kept in an INI file under the XDG config folder.
#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QSettings>
#include <QString>
#include <QStringList>

namespace vibeloom::app {

class Preferences : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by AppContext")
    Q_PROPERTY(
        double contactsNudgeDismissedUntilEpoch READ contactsNudgeDismissedUntilEpoch WRITE
            setContactsNudgeDismissedUntilEpoch NOTIFY contactsNudgeDismissedUntilEpochChanged)

  public:
    explicit Preferences(const QString& fileName, QObject* parent = nullptr);

    // ~/.config/vibeloom/preferences.conf (vibeloom.conf holds the deployment settings).
    static QString defaultFileName();

    // Seconds since 1970; the contacts nudge stays hidden until then. Default 0.
    double contactsNudgeDismissedUntilEpoch() const;
    void setContactsNudgeDismissedUntilEpoch(double epochSeconds);

    // The chat.db chosen in the access gate; empty when none was chosen.
    QString messagesDatabasePath() const;
    void setMessagesDatabasePath(const QString& path);

    // The iPhone backup folder chosen instead of a chat.db; empty when none.
    QString messagesBackupFolder() const;
    void setMessagesBackupFolder(const QString& folder);

    // Backup folders whose derived key the desktop keyring holds (the folders
    // only: the keys themselves never touch this file).
    QStringList rememberedBackupKeys() const;
    void setBackupKeyRemembered(const QString& folder, bool remembered);

    // Whether names come from the open backup's own address book (the
    // default) rather than the chosen vCard or AddressBook folder.
    bool contactsFromBackup() const;
    void setContactsFromBackup(bool fromBackup);

    // The app's own contacts permission, 0...3; a stored value outside that
    // range reads as denied (2), an absent one as not determined (0).
    int contactsAuthorizationStatus() const;
    void setContactsAuthorizationStatus(int status);

    // Whether the chat list shows chats of one or two other people too. Default false.
    bool showSmallerChats() const;
    void setShowSmallerChats(bool show);

    // The vCard file or AddressBook folder chosen in the contacts dialog.
    QString contactsSource() const;
    void setContactsSource(const QString& path);

    // Whether the user agreed to send messages to the model gateway for one
    // language-model feature ("profiles", "lifeAnalysis"). Default false.
    bool languageModelConsent(const QString& feature) const;
    void setLanguageModelConsent(const QString& feature, bool given);

  signals:
    void contactsNudgeDismissedUntilEpochChanged();
    void languageModelConsentChanged();

  private:
    QSettings settings_;
};

}  // namespace vibeloom::app
