#include "contacts/contacts_nudge.h"

namespace vibeloom::app::contacts_nudge {

bool isVisible(double dismissedUntilEpoch, double nowEpoch, int contactsStatus) {
    if (dismissedUntilEpoch > nowEpoch) return false;
    return contactsStatus != kAuthorized;
}

QString bannerButtonLabel(int contactsStatus) {
    switch (buttonAction(contactsStatus)) {
        case ButtonAction::RequestAccess: return QStringLiteral("Enable");
        case ButtonAction::Nothing: return QStringLiteral("Enabled");
        case ButtonAction::OpenSettings: break;
    }
    return QStringLiteral("Open Contacts Settings");
}

QString toolbarTooltip(int contactsStatus) {
    return contactsStatus == kAuthorized ? QStringLiteral("Contacts enabled") : QStringLiteral("Enable Contacts");
}

ButtonAction buttonAction(int contactsStatus) {
    if (contactsStatus == kNotDetermined) return ButtonAction::RequestAccess;
    if (contactsStatus == kAuthorized) return ButtonAction::Nothing;
    return ButtonAction::OpenSettings;
}

}  // namespace vibeloom::app::contacts_nudge
