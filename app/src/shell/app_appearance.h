#pragma once
// The look set once for the whole app: the font families, the Quick
// Controls style and a palette that follows the desktop's light or dark
// preference.
#include <QFont>
#include <QPalette>
#include <QStringList>

#include "platform/color_scheme.h"

class QGuiApplication;

namespace vibeloom::app {

// {UI font, "Noto Color Emoji"}: a UI font without emoji outlines of its own,
// so emoji always come from the colour font.
QStringList appFontFamilies(const QStringList& installedFamilies);

QPalette paletteFor(ColorScheme scheme);

// Fonts, style and palette; call once before the QML engine starts.
void applyAppearance(QGuiApplication& app);

}  // namespace vibeloom::app
