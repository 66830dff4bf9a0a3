// The desktop's light or dark preference on Linux: read from the freedesktop
// settings portal (org.freedesktop.appearance color-scheme, which GNOME and
// KDE set) and followed while the app runs. Without a portal: the platform
// palette's brightness decides.
#include "platform/portal_color_scheme.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QPalette>

#include "platform/color_scheme_watcher.h"

namespace vibeloom::app {
namespace {

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString kGroup = QStringLiteral("org.freedesktop.appearance");
const QString kKey = QStringLiteral("color-scheme");
// The longest the constructor may block while it waits for the portal's first answer.
constexpr int kPortalTimeoutMs = 500;

// Read() answers a variant wrapped in another variant.
uint unwrapPortalValue(QVariant value) {
    while (value.canConvert<QDBusVariant>()) value = value.value<QDBusVariant>().variant();
    // A value that is not a number becomes 0, which the portal mapping treats as no preference.
    return value.toUInt();
}

// Lightness runs from 0 to 255, so a window colour of grey 32 means dark and one of grey 240 means
// light.
ColorScheme fromPlatformPalette() {
    return QGuiApplication::palette().color(QPalette::Window).lightness() < 128
               ? ColorScheme::Dark
               : ColorScheme::Light;
}

class PortalColorSchemeWatcher : public ColorSchemeWatcher {
    Q_OBJECT

  public:
    // The base class is built first, so scheme() already holds the palette's answer when
    // platformScheme_ copies it.
    explicit PortalColorSchemeWatcher(QObject* parent)
        : ColorSchemeWatcher(fromPlatformPalette(), parent), platformScheme_(scheme()) {
        QDBusConnection bus = QDBusConnection::sessionBus();
        // Without a session bus the palette's answer stands and no changes are followed.
        if (!bus.isConnected())
            return;
        QDBusMessage read =
            QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Read"));
        read << kGroup << kKey;
        const QDBusMessage reply = bus.call(read, QDBus::Block, kPortalTimeoutMs);
        // An error or a timeout is not a ReplyMessage, so the palette's answer is kept.
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
            // Nobody can be connected to schemeChanged during construction, so the starting value
            // has to be read from scheme().
            setScheme(colorSchemeFromPortalValue(unwrapPortalValue(reply.arguments().constFirst()),
                                                 scheme()));
        }
        // Done even if the read failed, so a later change still arrives. The slot is matched by
        // its text, so its signature here must follow the declaration.
        bus.connect(kService, kPath, kInterface, QStringLiteral("SettingChanged"), this,
                    SLOT(onSettingChanged(QString, QString, QDBusVariant)));
    }

  private slots:
    void onSettingChanged(const QString& group, const QString& key, const QDBusVariant& value) {
        // The portal sends this signal for other settings too.
        if (group != kGroup || key != kKey)
            return;
        // Falls back to the starting palette, not the current scheme: going from 1 (dark) to 0 on
        // a desktop that started light gives light again.
        setScheme(colorSchemeFromPortalValue(unwrapPortalValue(value.variant()), platformScheme_));
    }

  private:
    ColorScheme platformScheme_;  // before the app set its own palette
};

}  // namespace

// Values above 2 keep the fallback too.
ColorScheme colorSchemeFromPortalValue(unsigned value, ColorScheme fallback) {
    if (value == 1)
        return ColorScheme::Dark;
    if (value == 2)
        return ColorScheme::Light;
    return fallback;
}

ColorSchemeWatcher* watchDesktopColorScheme(QObject* parent) {
    return new PortalColorSchemeWatcher(parent);
}

}  // namespace vibeloom::app

#include "portal_color_scheme.moc"
