/*
 * Turns the contacts status, and for the banner two epoch times as well, into visibility, texts
 * and an action, keeping no state. The banner's label is chosen from buttonAction's result, so
 * text and action follow one decision.
 */
#include "contacts/contacts_nudge.h"

namespace vibeloom::app::contacts_nudge {

bool isVisible(double dismissedUntilEpoch, double nowEpoch, ContactsAccess::Status contactsStatus) {
    // A snooze ending exactly now is over, since only a later end hides the banner; 0 counts as no
    // snooze.
    if (dismissedUntilEpoch > nowEpoch)
        return false;
    return contactsStatus != ContactsAccess::Authorized;
}

QString bannerButtonLabel(ContactsAccess::Status contactsStatus) {
    switch (buttonAction(contactsStatus)) {
        case ButtonAction::RequestAccess:
            return QStringLiteral("Enable");
        case ButtonAction::Nothing:
            return QStringLiteral("Enabled");
        case ButtonAction::OpenSettings:
            break;
    }
    return QStringLiteral("Open Contacts Settings");
}

QString toolbarTooltip(ContactsAccess::Status contactsStatus) {
    return contactsStatus == ContactsAccess::Authorized ? QStringLiteral("Contacts enabled")
                                                        : QStringLiteral("Enable Contacts");
}

ButtonAction buttonAction(ContactsAccess::Status contactsStatus) {
    if (contactsStatus == ContactsAccess::NotDetermined)
        return ButtonAction::RequestAccess;
    if (contactsStatus == ContactsAccess::Authorized)
        return ButtonAction::Nothing;
    // Denied and restricted both end here, because neither matches the two checks above.
    return ButtonAction::OpenSettings;
}

}  // namespace vibeloom::app::contacts_nudge
