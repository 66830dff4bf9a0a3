#pragma once
// The contacts nudge and contacts button rules shared by the chat list and
// the chat detail screen.
#include <QString>

namespace vibeloom::app::contacts_nudge {

inline constexpr double kSnoozeSeconds = 604800;  // seven days
inline constexpr int kAuthorized = 3;
inline constexpr int kNotDetermined = 0;

// Hidden while dismissedUntil lies after now; otherwise shown exactly when
// contacts are not authorized.
bool isVisible(double dismissedUntilEpoch, double nowEpoch, int contactsStatus);

// The banner's prominent button: "Enable", "Enabled" or "Open Contacts Settings".
QString bannerButtonLabel(int contactsStatus);

// The toolbar contacts button: "Contacts enabled" or "Enable Contacts".
QString toolbarTooltip(int contactsStatus);

enum class ButtonAction { RequestAccess, Nothing, OpenSettings };
ButtonAction buttonAction(int contactsStatus);

}  // namespace vibeloom::app::contacts_nudge
