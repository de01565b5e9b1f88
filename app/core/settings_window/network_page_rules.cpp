#include "network_page_rules.h"

#include <QStringList>

#include <optional>

namespace sorvane::settings {

namespace {
QString pick(bool english, const char* en, const char* ru) { return QString::fromUtf8(english ? en : ru); }
}  // namespace

QList<NetworkModeEntry> networkModes(bool english) {
    return {
        {QStringLiteral("direct"), pick(english, "Direct Connection", "Прямое подключение"),
         pick(english, "Direct without proxy or external networks", "Напрямую без прокси и сторонних сетей"),
         QStringLiteral("bolt")},
        // The desktop's own proxy settings reach the application through the proxy variables.
        {QStringLiteral("system"), pick(english, "System Proxy", "Системный прокси"),
         pick(english, "Use the desktop's proxy settings (proxy environment variables)",
              "Использовать прокси рабочего стола (переменные окружения прокси)"),
         QStringLiteral("desktop")},
        {QStringLiteral("singbox"), pick(english, "Subscription Link", "Подписка (в виде ссылки)"),
         pick(english, "VLESS, Shadowsocks, Reality subscription URL", "VLESS, Shadowsocks, Reality или ссылка на подписку"),
         QStringLiteral("cloud")},
        {QStringLiteral("http"), pick(english, "HTTP Proxy", "HTTP-прокси"),
         pick(english, "Standard HTTP / HTTPS proxy", "Стандартный HTTP / HTTPS прокси"), QStringLiteral("globe")},
        {QStringLiteral("socks"), pick(english, "SOCKS5 Proxy", "SOCKS5-прокси"),
         pick(english, "SOCKS5 with optional credentials", "SOCKS5 с поддержкой аутентификации"), QStringLiteral("cloud_wave")},
        {QStringLiteral("vpn"), pick(english, "Configuration (.conf)", "Конфигурация (.conf)"),
         pick(english, "WireGuard / AmneziaWG VPN Tunnel", "WireGuard / AmneziaWG VPN-туннель"), QStringLiteral("broadcast")},
        {QStringLiteral("zapret"), QStringLiteral("Zapret (tpws)"),
         pick(english, "DPI bypass via local binary", "Обход DPI через локальный бинарник"), QStringLiteral("hammer")},
    };
}

QList<RoutedServiceEntry> routedServices(bool english) {
    return {
        {QStringLiteral("youtube"), QStringLiteral("YouTube Music")},
        {QStringLiteral("soundCloud"), QStringLiteral("SoundCloud")},
        {QStringLiteral("yandex"), pick(english, "Yandex Music", "Яндекс Музыка")},
        {QStringLiteral("spotify"), QStringLiteral("Spotify")},
    };
}

QString subscriptionUsageLine(const QList<QPair<QString, qint64>>& usage) {
    std::optional<qint64> upload, download, total, expire;
    for (const auto& [key, value] : usage) {
        if (key == QLatin1String("upload")) upload = value;
        else if (key == QLatin1String("download")) download = value;
        else if (key == QLatin1String("total")) total = value;
        else if (key == QLatin1String("expire")) expire = value;
    }
    constexpr double kGiB = 1073741824.0;
    QStringList parts;
    const qint64 used = upload.value_or(0) + download.value_or(0);
    if (used > 0 || total) {
        const QString of = total && *total != 0 ? QString::number(double(*total) / kGiB, 'f', 1) : QString::fromUtf8("∞");
        parts << QString::number(double(used) / kGiB, 'f', 1) + QStringLiteral(" / ") + of + QString::fromUtf8(" ГБ");
    }
    if (expire && *expire > 0)
        parts << QString::fromUtf8("до ") + QDateTime::fromSecsSinceEpoch(*expire).toLocalTime().date().toString(Qt::ISODate);
    return parts.join(QStringLiteral(" · "));
}

QString subscriptionUpdatedLine(const QDateTime& updated) {
    return QString::fromUtf8("Обновлено: ") + updated.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QList<int> refreshIntervals(int current) {
    QList<int> hours{0, 1, 6, 12, 24, 48, 168};
    if (!hours.contains(current)) hours << current;
    return hours;
}

QString refreshIntervalLabel(int hours) {
    return hours == 0 ? QString::fromUtf8("Только вручную") : QString::fromUtf8("Каждые %1 ч").arg(hours);
}

}  // namespace sorvane::settings
