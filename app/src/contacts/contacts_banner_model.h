#pragma once
// The contacts nudge banner and the toolbar's contacts button of one screen
// (the chat list or the chat detail): the status they were drawn with,
// whether the nudge shows, and their actions. The snooze lives in the
// preferences, so both screens share it.
#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QString>

#include "contacts/contacts_access.h"

namespace vibeloom::app {

class AppContext;

class ContactsBannerModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by a screen's state")
    Q_PROPERTY(vibeloom::app::ContactsAccess::Status contactsStatus READ contactsStatus NOTIFY
                   contactsStatusChanged)
    Q_PROPERTY(bool showContactsNudge READ shouldShowContactsNudge NOTIFY contactsNudgeChanged)
    Q_PROPERTY(
        QString contactsButtonTooltip READ contactsButtonTooltip NOTIFY contactsStatusChanged)
    Q_PROPERTY(bool contactsButtonEnabled READ contactsButtonEnabled NOTIFY contactsStatusChanged)

  public:
    explicit ContactsBannerModel(QObject* parent = nullptr);

    // Set once; reads the status and follows the snooze.
    void setContext(AppContext* context);

    ContactsAccess::Status contactsStatus() const { return contactsStatus_; }
    // Reads the status again; true when it changed.
    bool readContactsStatus();
    // The clock moved on: a snooze may have ended.
    void recheckNudge();

    Q_INVOKABLE bool shouldShowContactsNudge() const;
    QString contactsButtonTooltip() const;
    bool contactsButtonEnabled() const;

    Q_INVOKABLE void snoozeContactsNudge();
    Q_INVOKABLE void requestContactsAccess();
    Q_INVOKABLE void handleContactsButton();
    Q_INVOKABLE void openContactsPrivacySettings();

  signals:
    void contactsStatusChanged();
    void contactsNudgeChanged();

  private:
    QPointer<AppContext> context_;
    ContactsAccess::Status contactsStatus_ = ContactsAccess::NotDetermined;
};

}  // namespace vibeloom::app
