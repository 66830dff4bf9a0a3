#include "ui_fonts.h"

#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>

namespace vibeloom::app {

QStringList uiFontFamilies(const QStringList& installedFamilies) {
    // Inter's and Cantarell's digits are proportional, so totals would jiggle;
    // they remain fallbacks. None of these carries emoji (DejaVu does, in black).
    static const QStringList kTextFonts = {QStringLiteral("Noto Sans"), QStringLiteral("Inter"),
                                           QStringLiteral("Cantarell"),
                                           QStringLiteral("Liberation Sans")};
    static const QString kSymbols = QStringLiteral("Noto Sans Symbols");
    static const QString kEmoji = QStringLiteral("Noto Color Emoji");
    QStringList families;
    for (const QString& family : kTextFonts) {
        if (installedFamilies.contains(family)) {
            families << family;
            break;
        }
    }
    if (installedFamilies.contains(kSymbols))
        families << kSymbols;
    families << kEmoji;
    return families;
}

void applyUiFont() {
    QFont font = QGuiApplication::font();
    font.setFamilies(uiFontFamilies(QFontDatabase::families()));
    QGuiApplication::setFont(font);
}

}  // namespace vibeloom::app
