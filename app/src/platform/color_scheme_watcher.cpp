#include "platform/color_scheme_watcher.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
#include <QGuiApplication>
#include <QPalette>

namespace vibeloom::app {
namespace {

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString kGroup = QStringLiteral("org.freedesktop.appearance");
const QString kKey = QStringLiteral("color-scheme");
constexpr int kPortalTimeoutMs = 500;

// Read() answers a variant wrapped in another variant.
uint unwrapPortalValue(QVariant value) {
    while (value.canConvert<QDBusVariant>()) value = value.value<QDBusVariant>().variant();
    return value.toUInt();
}

ColorScheme fromPlatformPalette() {
    return QGuiApplication::palette().color(QPalette::Window).lightness() < 128 ? ColorScheme::Dark
                                                                                : ColorScheme::Light;
}

}  // namespace

ColorScheme ColorSchemeWatcher::fromPortalValue(uint value, ColorScheme fallback) {
    if (value == 1) return ColorScheme::Dark;
    if (value == 2) return ColorScheme::Light;
    return fallback;
}

ColorSchemeWatcher::ColorSchemeWatcher(QObject* parent) : QObject(parent), platformScheme_(fromPlatformPalette()), scheme_(platformScheme_) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return;
    QDBusMessage read = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Read"));
    read << kGroup << kKey;
    const QDBusMessage reply = bus.call(read, QDBus::Block, kPortalTimeoutMs);
    if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
        scheme_ = fromPortalValue(unwrapPortalValue(reply.arguments().constFirst()), scheme_);
    }
    bus.connect(kService, kPath, kInterface, QStringLiteral("SettingChanged"), this,
                SLOT(onSettingChanged(QString, QString, QDBusVariant)));
}

void ColorSchemeWatcher::onSettingChanged(const QString& group, const QString& key, const QDBusVariant& value) {
    if (group != kGroup || key != kKey) return;
    const ColorScheme scheme = fromPortalValue(unwrapPortalValue(value.variant()), platformScheme_);
    if (scheme == scheme_) return;
    scheme_ = scheme;
    emit schemeChanged(scheme_);
}

}  // namespace vibeloom::app
