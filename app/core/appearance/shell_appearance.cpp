/*
 * Gathers the backdrop look and theme pushed in by other services and emits changed on each push,
 * so bound views read again. Font families are not held here but asked of AppTheme, and developer
 * handles are read from the settings on every call. The notifier at the end only relays a signal.
 */
#include "shell_appearance.h"

#include "core/platform/settings_store.h"

#include <QVariantMap>

namespace sorvane {

ShellAppearance& ShellAppearance::instance() {
    static ShellAppearance appearance;
    return appearance;
}

// Builds a theme without overrides, so the getters have one before the first setTheme.
ShellAppearance::ShellAppearance() : m_theme(AppTheme::createTheme()) {}

// The parent owns the result; with a null parent the caller must delete it.
ShellAppearance* ShellAppearance::createDetached(QObject* parent) {
    auto* appearance = new ShellAppearance;
    appearance->setParent(parent);
    return appearance;
}

QStringList ShellAppearance::developerHandles() const {
    QStringList handles;
    // Entries are trimmed and lower-cased, and blank ones dropped: "  Dev_One " becomes "dev_one".
    for (const QString& handle :
         SettingsStore::instance().getStringList(QString::fromLatin1(kDeveloperHandlesKey)).value_or(QStringList{}))
        if (!handle.trimmed().isEmpty()) handles << handle.trimmed().toLower();
    return handles;
}

void ShellAppearance::setBackground(const shell::BackgroundLook& look, bool backdropBright) {
    m_look = look;
    m_backdropBright = backdropBright;
    // Stays true from the first push until resetForTests.
    m_hasBackgroundService = true;
    Q_EMIT changed();
}

void ShellAppearance::setTheme(std::optional<QColor> buttonColor, std::optional<ColorScheme> scheme) {
    m_theme = AppTheme::createTheme(buttonColor, scheme);
    Q_EMIT changed();
}

QVariantMap ShellAppearance::glassFill(const QColor& color, const QColor& glassColor) const {
    const auto fill = shell::glassPanelFill(m_look, color, glassColor);
    return {{QStringLiteral("blur"), fill.blur}, {QStringLiteral("fill"), fill.fill}};
}

bool ShellAppearance::isDev(const QVariant& username, const QVariant& displayName) const {
    // A null or invalid value becomes nullopt, so an absent name stays distinct from an empty
    // string.
    auto text = [](const QVariant& v) -> std::optional<QString> {
        if (v.isNull() || !v.isValid()) return std::nullopt;
        return v.toString();
    };
    return shell::isDevHandle(text(username), text(displayName), developerHandles());
}

void ShellAppearance::resetForTests() {
    m_look = {};
    m_hasBackgroundService = false;
    m_backdropBright = false;
    m_theme = AppTheme::createTheme();
    Q_EMIT changed();
}

}  // namespace sorvane

namespace sorvane {

DownloadQueueNotifier& DownloadQueueNotifier::instance() {
    static DownloadQueueNotifier notifier;
    return notifier;
}

}  // namespace sorvane
