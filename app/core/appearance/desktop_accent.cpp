/*
 * Asks the settings portal over D-Bus for the accent colour and packs the outcome into a
 * DesktopAccent. read sends the request through call, may repeat it with the older method, strips
 * the variants from the answer and lets colorOf check the three numbers. A failed step leaves
 * color empty and puts its reason in unavailableReason, so a caller tests color and has no D-Bus
 * error to handle.
 */
#include "desktop_accent.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QVariant>

#include <QCoroSignal>

#include <cmath>

namespace sorvane {
namespace {

// Milliseconds for one call. read may make two in a row, so its longest wait is about 6 seconds.
constexpr int kTimeoutMs = 3000;

// The reply's value, unwrapped from the variants around it (Read wraps it twice).
QVariant unwrap(QVariant value) {
    while (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value;
}

std::optional<QColor> colorOf(const QVariant& value) {
    // A D-Bus structure arrives still marshalled, as a QDBusArgument; a plain number or string has
    // another type and yields no colour.
    if (value.userType() != qMetaTypeId<QDBusArgument>()) return std::nullopt;
    const QDBusArgument arg = value.value<QDBusArgument>();
    if (arg.currentType() != QDBusArgument::StructureType) return std::nullopt;
    double r = -1, g = -1, b = -1;
    arg.beginStructure();
    arg >> r >> g >> b;
    arg.endStructure();
    // (0.2, 0.5, 0.9) passes, while a single component of 1.2, -1 or NaN rejects the whole colour.
    auto inRange = [](double c) { return std::isfinite(c) && c >= 0.0 && c <= 1.0; };
    if (!inRange(r) || !inRange(g) || !inRange(b)) return std::nullopt;
    return QColor::fromRgbF(static_cast<float>(r), static_cast<float>(g), static_cast<float>(b));
}

QCoro::Task<QDBusMessage> call(QDBusConnection bus, const QString& method) {
    QDBusMessage message = QDBusMessage::createMethodCall(QString::fromLatin1(DesktopAccent::kPortalService),
                                                          QString::fromLatin1(DesktopAccent::kPortalPath),
                                                          QString::fromLatin1(DesktopAccent::kSettingsInterface), method);
    message << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("accent-color");
    QDBusPendingCallWatcher watcher(bus.asyncCall(message, kTimeoutMs));
    if (!watcher.isFinished()) co_await qCoro(&watcher, &QDBusPendingCallWatcher::finished);
    co_return watcher.reply();
}

}  // namespace

QCoro::Task<DesktopAccent> DesktopAccent::read(QDBusConnection bus) {
    DesktopAccent result;
    if (!bus.isConnected()) {
        result.unavailableReason = QStringLiteral("not available: no session bus");
        co_return result;
    }
    QDBusMessage reply = co_await call(bus, QStringLiteral("ReadOne"));
    // Just this error leads to a second call; a timeout or a missing portal goes straight to the
    // error branch below.
    if (reply.type() == QDBusMessage::ErrorMessage && reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.UnknownMethod"))
        reply = co_await call(bus, QStringLiteral("Read"));
    if (reply.type() == QDBusMessage::ErrorMessage) {
        result.unavailableReason = QStringLiteral("not available: ") + reply.errorMessage();
        co_return result;
    }
    if (reply.arguments().isEmpty()) {
        result.unavailableReason = QStringLiteral("not available: empty portal answer");
        co_return result;
    }
    result.color = colorOf(unwrap(reply.arguments().first()));
    if (!result.color) result.unavailableReason = QStringLiteral("not available: the desktop sets no accent colour");
    co_return result;
}

}  // namespace sorvane
