#pragma once
// The demo world's year: a fixed, made-up 2025 of the demo chat's user, with
// the demo members as the people written with and the summit among a few
// made-up group chats, so the year screen shows without a Messages history.
// The same numbers in every run and every time zone.
#include "year/year_in_messages.h"

namespace vibeloom::inline year {

inline constexpr int kDemoYear = 2025;

const YearInMessages& demoYearInMessages();

}  // namespace vibeloom::inline year
