#pragma once
// The desktop's light or dark preference, read from the freedesktop settings
// portal (org.freedesktop.appearance color-scheme, which GNOME and KDE set)
// and followed while the app runs. Without a portal: the platform palette's
// brightness decides.
#include <QDBusVariant>
#include <QObject>
#include <QString>

#include "shell/app_appearance.h"

namespace vibeloom::app {

class ColorSchemeWatcher : public QObject {
    Q_OBJECT

public:
    explicit ColorSchemeWatcher(QObject* parent = nullptr);
    ColorScheme scheme() const { return scheme_; }

    // The portal's value: 1 prefers dark, 2 light, 0 (no preference) keeps `fallback`.
    static ColorScheme fromPortalValue(uint value, ColorScheme fallback);

signals:
    void schemeChanged(vibeloom::app::ColorScheme scheme);

private slots:
    void onSettingChanged(const QString& group, const QString& key, const QDBusVariant& value);

private:
    ColorScheme platformScheme_ = ColorScheme::Light;  // before the app set its own palette
    ColorScheme scheme_ = ColorScheme::Light;
};

}  // namespace vibeloom::app
