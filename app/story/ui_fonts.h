#pragma once
#include <QStringList>

namespace vibeloom::app {

// The font families of every screen and story page, most wanted first: a UI
// font whose default digits are tabular and which has no emoji outlines of its
// own (Noto Sans), a symbols font for arrows it lacks, then colour emoji.
QStringList uiFontFamilies(const QStringList& installedFamilies);

// Sets uiFontFamilies() of the installed fonts as the application font.
void applyUiFont();

}  // namespace vibeloom::app
