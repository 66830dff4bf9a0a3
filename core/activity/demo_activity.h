#pragma once
// The demo chat's activity: fixed, made-up days and hours for the demo
// members' messages (each member exactly their demo message count), placed
// on a UTC clock so the demo looks the same in every time zone.
#include "activity/chat_activity.h"

namespace vibeloom::inline activity::demo_activity {

ChatActivity chatActivity();

}  // namespace vibeloom::inline activity::demo_activity
