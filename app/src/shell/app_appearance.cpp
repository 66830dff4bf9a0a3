/*
 * Sets the process-wide look in one pass: software rendering, the font, the Quick Controls style
 * and then the palette. The palette depends on nothing but the colour scheme, so one lambda serves
 * both the first scheme and each later one the watcher signals.
 */
#include "shell/app_appearance.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QQuickStyle>

#include "platform/color_scheme_watcher.h"
#include "story_page_renderer.h"
#include "ui_fonts.h"

namespace vibeloom::app {
namespace {

// In points. A font sized in pixels reports a point size of -1, which is below this floor too, so
// it also ends up at 10.5 points.
constexpr qreal kMinimumPointSize = 10.5;

// Each colour role for the active and inactive groups, with a dimmed disabled group.
void setRole(QPalette& palette, QPalette::ColorRole role, const QColor& color,
             const QColor& disabled) {
    palette.setColor(QPalette::Active, role, color);
    palette.setColor(QPalette::Inactive, role, color);
    palette.setColor(QPalette::Disabled, role, disabled);
}

}  // namespace

QStringList appFontFamilies(const QStringList& installedFamilies) {
    // The story pages are drawn with the same fonts.
    return uiFontFamilies(installedFamilies);
}

QPalette paletteFor(ColorScheme scheme) {
    // Any scheme other than Dark gets the light colours.
    const bool dark = scheme == ColorScheme::Dark;
    const QColor window = dark ? QColor(0x1e, 0x1e, 0x20) : QColor(0xf5, 0xf5, 0xf7);
    const QColor base = dark ? QColor(0x2a, 0x2a, 0x2d) : QColor(0xff, 0xff, 0xff);
    const QColor text = dark ? QColor(0xf2, 0xf2, 0xf4) : QColor(0x1d, 0x1d, 0x1f);
    const QColor button = dark ? QColor(0x3a, 0x3a, 0x3d) : QColor(0xfb, 0xfb, 0xfd);
    const QColor accent = dark ? QColor(0x0a, 0x84, 0xff) : QColor(0x00, 0x7a, 0xff);
    const QColor dimmed = dark ? QColor(0x7c, 0x7c, 0x80) : QColor(0xa0, 0xa0, 0xa5);

    QPalette palette;
    setRole(palette, QPalette::Window, window, window);
    setRole(palette, QPalette::WindowText, text, dimmed);
    setRole(palette, QPalette::Base, base, base);
    // Dark alternate rows are the base made 12% lighter. The light base is already white and
    // cannot be brightened, so its alternate rows take the window grey.
    setRole(palette, QPalette::AlternateBase, dark ? base.lighter(112) : window, window);
    setRole(palette, QPalette::Text, text, dimmed);
    setRole(palette, QPalette::Button, button, button);
    setRole(palette, QPalette::ButtonText, text, dimmed);
    setRole(palette, QPalette::BrightText, Qt::white, Qt::white);
    // A selection in a disabled control turns grey, while its text stays white in both states.
    setRole(palette, QPalette::Highlight, accent, dimmed);
    setRole(palette, QPalette::HighlightedText, Qt::white, Qt::white);
    setRole(palette, QPalette::Link, accent, dimmed);
    setRole(palette, QPalette::PlaceholderText, dimmed, dimmed);
    setRole(palette, QPalette::ToolTipBase, base, base);
    setRole(palette, QPalette::ToolTipText, text, text);
    setRole(palette, QPalette::Mid, dark ? QColor(0x48, 0x48, 0x4c) : QColor(0xd1, 0xd1, 0xd6),
            dimmed);
    setRole(palette, QPalette::Light, dark ? QColor(0x56, 0x56, 0x5a) : Qt::white, dimmed);
    setRole(palette, QPalette::Midlight, dark ? QColor(0x4a, 0x4a, 0x4e) : QColor(0xe5, 0xe5, 0xea),
            dimmed);
    setRole(palette, QPalette::Dark, dark ? QColor(0x10, 0x10, 0x12) : QColor(0xa0, 0xa0, 0xa5),
            dimmed);
    // Black at varying opacity: alpha 160 of 255 is about 63% on dark windows, 60 is about 24% on
    // light ones.
    setRole(palette, QPalette::Shadow, QColor(0, 0, 0, dark ? 160 : 60), QColor(0, 0, 0, 40));
    return palette;
}

void applyAppearance(QGuiApplication& app) {
    // Story pages are drawn offscreen in this process, and Qt picks one scene
    // graph per process: the software one draws both (no GPU needed).
    useSoftwareSceneGraph();
    // Starts from the platform's default font, so its other attributes survive; the families are
    // replaced, and the size is raised when it is too small.
    QFont font = QGuiApplication::font();
    font.setFamilies(appFontFamilies(QFontDatabase::families()));
    if (font.pointSizeF() < kMinimumPointSize)
        font.setPointSizeF(kMinimumPointSize);
    QGuiApplication::setFont(font);

    // Has to be set before any QML importing Quick Controls is loaded, as the style cannot be
    // changed after that.
    QQuickStyle::setStyle(QStringLiteral("Fusion"));

    auto* watcher = watchDesktopColorScheme(&app);
    auto apply = [](ColorScheme scheme) { QGuiApplication::setPalette(paletteFor(scheme)); };
    // The connection below covers later changes, so the current scheme is applied by hand first.
    apply(watcher->scheme());
    QObject::connect(watcher, &ColorSchemeWatcher::schemeChanged, &app, apply);
}

}  // namespace vibeloom::app
