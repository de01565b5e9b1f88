/*
 * Answers what the root view asks while it builds, reading locale and onboarding state live from
 * their services and passing on their change signals as its own. The text scale, the theme and the
 * window-state sink come in as callbacks that are tested before each call, so an unset one gives a
 * default or is skipped. Once attach() has run, a track change leads through
 * onCurrentTrackChanged() to applyArtworkColor(), which gives the theme its colour on a later turn
 * of the event loop. Set the sink before attach(), or the first focus report is lost.
 */
#include "sorvane_app_state.h"

#include "core/onboarding/onboarding_service.h"
#include "core/service_tree/service_tree.h"
#include "core/localization/locale_service.h"
#include "core/models/track.h"
#include "core/platform/window_manager.h"

#include <QDebug>
#include <QFile>
#include <QGuiApplication>
#include <QLocale>
#include <QMetaProperty>
#include <QTimer>


namespace sorvane {

SorvaneAppState& SorvaneAppState::instance() {
    static SorvaneAppState state;
    return state;
}

SorvaneAppState::SorvaneAppState() {
    connect(&LocaleService::instance(), &LocaleService::changed, this, &SorvaneAppState::onLocaleChanged);
    connect(&OnboardingService::instance(), &OnboardingService::changed, this, &SorvaneAppState::homeViewChanged);
}

QString SorvaneAppState::localeName() const { return LocaleService::instance().localeName(); }

QStringList SorvaneAppState::supportedLocales() const { return LocaleService::supportedLocaleNames(); }

double SorvaneAppState::textScale() const { return m_textScale ? m_textScale() : 1.0; }

bool SorvaneAppState::showsMainScreen() const { return OnboardingService::instance().isCompleted(); }

bool SorvaneAppState::mainScreenAvailable() const {
    // QFile knows resources by a leading colon, not by the qrc scheme, so
    // "qrc:/qt/qml/Sorvane/..." is looked up as ":/qt/qml/Sorvane/...".
    return QFile::exists(QStringLiteral(":") + mainScreenUrl().path());
}

bool SorvaneAppState::onboardingScreenAvailable() const {
    return QFile::exists(QStringLiteral(":") + onboardingScreenUrl().path());
}

void SorvaneAppState::setTextScaleSource(std::function<double()> scale, QList<QObject*> notifiers) {
    m_textScale = std::move(scale);
    // The notifiers are plain QObjects, so changed() is looked up by name at run time; null
    // entries and objects without that signal are passed over.
    for (QObject* notifier : notifiers)
        if (notifier && notifier->metaObject()->indexOfSignal("changed()") >= 0)
            connect(notifier, SIGNAL(changed()), this, SIGNAL(textScaleChanged()));
    Q_EMIT textScaleChanged();
}

void SorvaneAppState::setThemeHooks(std::function<QString()> themeMode,
                                    std::function<void(const QColor&)> updateArtworkColor, QObject* themeNotifier) {
    m_themeMode = std::move(themeMode);
    m_updateArtworkColor = std::move(updateArtworkColor);
    // A theme change takes the same slot as a track change: switching to the artwork mode must
    // colour the theme for the track already playing.
    if (themeNotifier && themeNotifier->metaObject()->indexOfSignal("changed()") >= 0)
        connect(themeNotifier, SIGNAL(changed()), this, SLOT(onCurrentTrackChanged()));
}

void SorvaneAppState::onLocaleChanged() {
    const QLocale locale(LocaleService::instance().isEn() ? QLocale(QLocale::English, QLocale::UnitedStates)
                                                           : QLocale(QLocale::Russian, QLocale::Russia));
    // Sets the process-wide default, which later default-constructed QLocale objects pick up, so
    // it has to be in place before localeChanged() makes bindings read again.
    if (QLocale() != locale) QLocale::setDefault(locale);
    Q_EMIT localeChanged();
}

void SorvaneAppState::attach() {
    // The root view may be inserted more than once; a second pass would double the connections
    // below.
    if (m_attached) return;
    m_attached = true;
    onLocaleChanged();
    followPlayer();
    // Signals tell only of changes, so the state at start is reported once by hand. The nullopt
    // says nothing about minimising.
    if (m_sink) m_sink(WindowManager::instance().isFocused(), std::nullopt);
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (m_sink) m_sink(state == Qt::ApplicationActive, std::nullopt);
        });
    }
}

void SorvaneAppState::followPlayer() {
    ServiceTree* tree = ServiceTree::current();
    QObject* player = tree ? tree->object<AudioPlayerService>() : nullptr;
    if (!player) return;
    m_player = player;
    const QMetaObject* meta = player->metaObject();
    const int index = meta->indexOfProperty("currentTrack");
    // The player is reached through its property system, so the notify signal is found from the
    // property and connected by QMetaMethod. That needs onCurrentTrackChanged() to stay a declared
    // slot with this exact signature.
    if (index >= 0 && meta->property(index).hasNotifySignal()) {
        const int slot = metaObject()->indexOfSlot("onCurrentTrackChanged()");
        connect(player, meta->property(index).notifySignal(), this, metaObject()->method(slot));
    }
    // Covers a track that was current before the connection existed.
    onCurrentTrackChanged();
}

void SorvaneAppState::onCurrentTrackChanged() {
    QString id;
    if (m_player) {
        const QVariant hasTrack = m_player->property("hasCurrentTrack");
        const QVariant track = m_player->property("currentTrack");
        // A player without hasCurrentTrack gives an invalid variant and is judged by its track
        // alone. If the property is there and false, the id stays empty and no colour is sent.
        if ((!hasTrack.isValid() || hasTrack.toBool()) && track.canConvert<Track>()) id = track.value<Track>().id;
    }
    applyArtworkColor(id);
}

void SorvaneAppState::applyArtworkColor(const QString& currentTrackId) {
    if (currentTrackId.isEmpty() || !m_themeMode || !m_updateArtworkColor) return;
    if (m_themeMode() != QLatin1String("dynamic_artwork")) return;
    const QColor color = artworkColorForTrackId(currentTrackId);
    // At the end of the current frame: the update notifies, and the build it causes must not run
    // inside this one.
    QTimer::singleShot(0, this, [this, color] {
        // Tested again because setThemeHooks() may have replaced the callback while the timer was
        // pending.
        if (m_updateArtworkColor) m_updateArtworkColor(color);
    });
}

void SorvaneAppState::reportHomeView(const QString& homeView) {
    const QString screen = showsMainScreen() ? QStringLiteral("main screen") : QStringLiteral("first-run setup");
    QString line = QStringLiteral("[SorvaneApp] Home view: ") + screen;
    if (homeView == QLatin1String("pending")) line += QStringLiteral(" (not part of this build)");
    if (homeView == QLatin1String("error")) line += QStringLiteral(" (failed to build)");
    qDebug().noquote() << line;
}

void SorvaneAppState::reportFailedView(const QString& errorText) {
    qDebug().noquote() << "[Sorvane ErrorView]" << errorText;
}

QString SorvaneAppState::failedViewMessage(const QString& errorText) const {
    // Keeps the first line alone: "a\nb" is shown as "a" after the prefix, while
    // reportFailedView() logs the whole text.
    return QStringLiteral("Ошибка отображения: ") + errorText.section(QLatin1Char('\n'), 0, 0);
}

}  // namespace sorvane
