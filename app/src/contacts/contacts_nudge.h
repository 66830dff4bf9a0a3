#pragma once
// The contacts nudge and contacts button rules shared by the chat list and
// the chat detail screen.
#include <QString>

#include "contacts/contacts_access.h"

namespace vibeloom::app::contacts_nudge {

inline constexpr double kSnoozeSeconds = 604800;  // seven days

// Hidden while dismissedUntil lies after now; otherwise shown exactly when
// contacts are not authorized.
bool isVisible(double dismissedUntilEpoch, double nowEpoch, ContactsAccess::Status contactsStatus);

// The banner's prominent button: "Enable", "Enabled" or "Open Contacts Settings".
QString bannerButtonLabel(ContactsAccess::Status contactsStatus);

// The toolbar contacts button: "Contacts enabled" or "Enable Contacts".
QString toolbarTooltip(ContactsAccess::Status contactsStatus);

enum class ButtonAction { RequestAccess, Nothing, OpenSettings };
ButtonAction buttonAction(ContactsAccess::Status contactsStatus);

}  // namespace vibeloom::app::contacts_nudge
