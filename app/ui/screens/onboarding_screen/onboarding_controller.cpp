/*
 * Gives the first-run setup one object to read and command, while the values themselves stay in
 * the theme, font, player-interface, locale and library services. Getters compute their answers
 * from those services, and the constructor joins the services' notifications into one changed()
 * signal that makes QML read again. Commands go the other way: to the flow, to the step actions,
 * or straight to a service through a coroutine nobody waits for, whose effect comes back through
 * changed(). A card number ties together a card's texts, its sign-in object and its guard name, so
 * these must keep the same order.
 */
#include "onboarding_controller.h"

#include "core/auth/browser_launcher.h"

#include "core/appearance/font_service.h"
#include "core/appearance/player_ui_service.h"
#include "core/appearance/theme_service.h"
#include "core/service_tree/service_tree.h"
#include "core/localization/locale_service.h"
#include "core/onboarding/onboarding_texts.h"
#include "core/onboarding/service_sign_in.h"
#include "core/platform/settings_store.h"
#include "core/storage/local_library_manager.h"
#include "core/theme/color_scheme.h"
#include "ui/shell/navigation_service.h"

#include <QDebug>
#include <QDesktopServices>
#include <QUrl>

namespace sorvane {
namespace {

// Texts of one sign-in card as UTF-8 literals; several hold Cyrillic letters, so readers must
// convert them with fromUtf8. fallbackAccount is shown when a signed-in service reports no account
// line.
struct CardText {
    const char* name;
    const char* logo;
    const char* tag;
    const char* descEn;
    const char* descRu;
    const char* fallbackAccount;
    const char* signInEn;
    const char* signInRu;
};

// Indexed by card number, so the rows must stand in the order of the OnboardingActions card
// values. A row moved alone would show one service's name beside another's sign-in state.
const CardText kCards[OnboardingActions::kCardCount] = {
    {"YouTube Music", "qrc:/sorvane/icons/youtube.svg", "INNERTUBE • 0 КВОТ", "Playlist synchronization (set and forget)",
     "Синхронизация плейлистов («Вошёл и забыл»)", "Аккаунт подключен", "Sign in", "Войти в окно"},
    {"Spotify", "qrc:/sorvane/icons/spotify.svg", "SPOTIFY WEB", "Catalog, synchronized lyrics, and playlist sync",
     "Каталог, тексты песен и синхронизация плейлистов", "Spotify подключен", "Sign in to Spotify", "Войти в Spotify"},
    {"Яндекс Музыка", "qrc:/sorvane/icons/yandex-music.svg", "МОЯ ВОЛНА", "Playlists, My Wave personal stream, and HQ audio",
     "Плейлисты, персональная волна и аудиопоток HQ", "Яндекс Музыка подключена", "Sign in to Yandex", "Войти в Яндекс"},
    {"SoundCloud", "qrc:/sorvane/icons/soundcloud.svg", "SOUNDCLOUD", "Mixes, liked songs, indie releases, and tracks",
     "Миксы, лайки, инди-релизы и авторские стримы", "SoundCloud подключен", "Sign in to SoundCloud",
     "Войти в SoundCloud"},
};

bool isEn() { return LocaleService::instance().isEn(); }

// A card without a case of its own maps to SoundCloud, so a newly added card needs a case here or
// it would open the SoundCloud dialog.
NavigationService::SignInService cardService(int card) {
    switch (card) {
    case OnboardingActions::YouTubeMusic: return NavigationService::YouTubeSignIn;
    case OnboardingActions::Spotify: return NavigationService::SpotifySignIn;
    case OnboardingActions::YandexMusic: return NavigationService::YandexSignIn;
    default: return NavigationService::SoundCloudSignIn;
    }
}

// Until the SoundCloud sign-in dialog is part of the build (it installs its own hook at start-up,
// after this one), its card asks the shell for that dialog.
void routeSoundCloudDialog() {
    // Registered during static initialisation, but the navigation service is touched only when the
    // hook is called. The hook answers nullopt without waiting for the shell's dialog, so its
    // caller receives no sign-in data by this route.
    SoundCloudSignIn::setDialogHook([]() -> QCoro::Task<std::optional<QVariantMap>> {
        NavigationService::instance().showServiceSignIn(NavigationService::SoundCloudSignIn);
        co_return std::nullopt;
    });
}
Q_CONSTRUCTOR_FUNCTION(routeSoundCloudDialog)

}  // namespace

OnboardingController::OnboardingController(QObject* parent) : QObject(parent), m_flow(this), m_preview(this), m_actions(this) {
    QList<ServiceSignIn*> signIns;
    // The position in this list is the card number by which signIn(card) is later looked up, so
    // the loop must fill it in order and leave no gap.
    for (int card = 0; card < OnboardingActions::kCardCount; ++card) signIns << service_sign_ins::make(card, this);
    m_actions.setSignIns(signIns);

    // A lambda without parameters can serve signals with different arguments. Passing this as the
    // context object ends each connection together with the controller, so a service singleton
    // that lives on never calls into a destroyed one.
    auto notify = [this] { Q_EMIT changed(); };
    connect(&ThemeService::instance(), &ThemeService::changed, this, notify);
    connect(&FontService::instance(), &FontService::changed, this, notify);
    connect(&PlayerUiService::instance(), &PlayerUiService::changed, this, notify);
    connect(&LocaleService::instance(), &LocaleService::changed, this, notify);
    connect(m_actions.library(), &LocalLibraryManager::changed, this, notify);
    connect(&m_actions, &OnboardingActions::signInsChanged, this, notify);
    // The guard decides the busy entries of services() and importRunning(), so the start and end
    // of an operation must be announced just like a changed value.
    connect(&m_actions.guard(), &OperationGuard::runningChanged, this, notify);
    connect(&m_actions, &OnboardingActions::snackBar, this, &OnboardingController::snackBar);
    connect(&m_flow, &OnboardingFlow::leaveRequested, this, &OnboardingController::leaveRequested);
}

QObject* OnboardingController::playerUi() const { return &PlayerUiService::instance(); }

// Installs or removes the flow's finish callback; no flag is stored, since hasOnFinish() asks the
// flow itself. The callback only emits finishRequested(), leaving the actual finish action to the
// screen. Setting the same value again returns early and emits nothing, which keeps a QML binding
// from being woken for no change.
void OnboardingController::setHasOnFinish(bool has) {
    if (has == hasOnFinish()) return;
    if (has)
        m_flow.setOnFinish([this] { Q_EMIT finishRequested(); });
    else
        m_flow.setOnFinish({});
    Q_EMIT changed();
}

QString OnboardingController::fontFamily() const { return FontService::instance().currentFontFamily(); }
QString OnboardingController::themeMode() const { return ThemeService::instance().themeMode(); }
QColor OnboardingController::accent() const { return ThemeService::instance().primaryColor(); }

// Uses the custom button colour when one is set and otherwise the main accent, so QML gets a
// usable colour in both cases.
QColor OnboardingController::secondaryAccent() const {
    const auto& button = ThemeService::instance().customButtonColor();
    return button ? *button : accent();
}

QColor OnboardingController::buttonColor() const {
    return ThemeService::instance().themeData().extension.effectiveButtonColor();
}

// Picks the text colour by the button's brightness: a white button has luminance 1 and gets black
// text, a black one has 0 and gets white. Exactly 0.5 still gives white.
QColor OnboardingController::buttonTextColor() const {
    return relativeLuminance(buttonColor()) > 0.5 ? QColor(Qt::black) : QColor(Qt::white);
}

// Besides building the list, this loads the bundled family of each option that names one, so the
// first read costs font loading.
QVariantList OnboardingController::fontChips() const {
    QVariantList chips;
    for (const SorvaneFontOption& option : FontService::fontOptions()) {
        // Each chip is drawn in its own family.
        if (option.assetFamily) FontService::loadBundledFamily(*option.assetFamily);
        // Drops a note in brackets from the label: for "Name (note)" the cut is at 4 and the chip
        // reads "Name". Without " (" indexOf gives -1 and the label stays whole.
        const int cut = option.label.indexOf(QLatin1String(" ("));
        chips << QVariantMap{{QStringLiteral("id"), option.id},
                             {QStringLiteral("label"), cut >= 0 ? option.label.left(cut) : option.label},
                             {QStringLiteral("family"), option.family()}};
    }
    return chips;
}

QString OnboardingController::selectedFontId() const {
    return customFontActive() ? QString() : FontService::instance().currentOption().id;
}

bool OnboardingController::customFontActive() const { return FontService::instance().hasCustomFont(); }

int OnboardingController::localTrackCount() const { return m_actions.library()->count(); }

QString OnboardingController::libraryCountLine() const { return onboarding::libraryCountLine(localTrackCount(), isEn()); }

// Builds one map per card in card order, so a row's index in QML is the number to pass to
// serviceAction(). The texts follow the language at the time of the read; a language change
// arrives through changed() and has the list built anew.
QVariantList OnboardingController::services() const {
    QVariantList list;
    const bool en = isEn();
    for (int card = 0; card < OnboardingActions::kCardCount; ++card) {
        const CardText& text = kCards[card];
        ServiceSignIn* signIn = m_actions.signIn(card);
        // A card without a sign-in object counts as signed out, and the null check here also
        // covers the accountLine() call below.
        const bool signedIn = signIn && signIn->isSignedIn();
        QString account = signedIn ? signIn->accountLine() : QString();
        if (signedIn && account.isEmpty()) account = QString::fromUtf8(text.fallbackAccount);
        list << QVariantMap{
            {QStringLiteral("name"), QString::fromUtf8(text.name)},
            {QStringLiteral("logo"), QString::fromUtf8(text.logo)},
            {QStringLiteral("tag"), QString::fromUtf8(text.tag)},
            {QStringLiteral("description"), QString::fromUtf8(en ? text.descEn : text.descRu)},
            {QStringLiteral("signedIn"), signedIn},
            {QStringLiteral("accountLine"), account},
            {QStringLiteral("buttonText"), signedIn ? (en ? QStringLiteral("Sign out") : QStringLiteral("Выйти"))
                                                    : QString::fromUtf8(en ? text.signInEn : text.signInRu)},
            {QStringLiteral("busy"), serviceBusy(card)},
        };
    }
    return list;
}

QString OnboardingController::summaryTheme() const { return onboarding::themeLabel(themeMode(), isEn()); }
QString OnboardingController::summaryServices() const { return onboarding::servicesSummary(signedInCount(), isEn()); }

// The setting holds the handle without "@", which is added here: the default becomes
// "@sorvane_support_bot". The default applies only when the key has no value.
QString OnboardingController::supportHandle() const {
    const QString handle = SettingsStore::instance()
                               .getString(QString::fromLatin1(kSupportHandleKey))
                               .value_or(QString::fromLatin1(kDefaultSupportHandle));
    return QLatin1Char('@') + handle;
}

bool OnboardingController::importRunning() const {
    return m_actions.guard().isRunning(QString::fromLatin1(OnboardingActions::kImportGuard));
}

void OnboardingController::complete() { m_flow.complete(); }

void OnboardingController::setTheme(const QString& mode) {
    // The mode is a parameter, not a capture: parameters are copied into the coroutine frame,
    // while this temporary lambda and its captures would be gone after the first suspension. The
    // returned task is dropped, so the exception has to be caught inside or nobody would learn of
    // it.
    [](QString m) -> QCoro::Task<> {
        try {
            co_await ThemeService::instance().setTheme(m);
        } catch (const std::exception& error) {
            qDebug().noquote() << "[Onboarding] theme change error: " + QString::fromUtf8(error.what());
        }
    }(mode);
}

// Runs detached like setTheme(), with the id passed by value for the same reason. If clearing the
// custom font throws, the new id is not written and the failure is only logged.
void OnboardingController::selectFont(const QString& id) {
    [](QString fontId) -> QCoro::Task<> {
        try {
            FontService& fonts = FontService::instance();
            // Cleared first: the clear resets the option, so the chosen id has to be written after it.
            if (fonts.hasCustomFont()) co_await fonts.clearCustomFont();
            co_await fonts.setFontId(fontId);
        } catch (const std::exception& error) {
            qDebug().noquote() << "[Onboarding] font change error: " + QString::fromUtf8(error.what());
        }
    }(id);
}

void OnboardingController::clearCustomFont() {
    []() -> QCoro::Task<> {
        try {
            co_await FontService::instance().clearCustomFont();
        } catch (const std::exception& error) {
            qDebug().noquote() << "[Onboarding] font change error: " + QString::fromUtf8(error.what());
        }
    }();
}

void OnboardingController::pickCustomFont() { m_actions.pickCustomFont(); }
// Signs in or out depending on the card's state, which runServiceAction() works out. Only a
// signed-out card backed by the UnavailableSignIn placeholder takes the shell's dialog instead; a
// card with no sign-in object at all still goes to runServiceAction().
void OnboardingController::serviceAction(int card) {
    // A card whose service is absent from the tree asks the shell for the service's sign-in dialog.
    ServiceSignIn* signIn = m_actions.signIn(card);
    if (signIn && !signIn->isSignedIn() && qobject_cast<UnavailableSignIn*>(signIn)) {
        NavigationService::instance().showServiceSignIn(cardService(card));
        return;
    }
    m_actions.runServiceAction(card);
}

// Asks for the same guard name that belongs to the card's operation, so a card is busy
// independently of the other cards.
bool OnboardingController::serviceBusy(int card) const {
    return m_actions.guard().isRunning(OnboardingActions::guardName(card));
}

void OnboardingController::importFolder() { m_actions.importFolder(); }
void OnboardingController::importFiles() { m_actions.importFiles(); }

void OnboardingController::setSwitch(const QString& key, bool value) { PlayerUiService::instance().setSwitch(key, value); }

// Takes the address from the settings, or the default when the key has no value, and reports the
// result in a snack bar. The failure note stays 6000 ms instead of 3000, as the user has to read
// the address from it.
void OnboardingController::openSupportLink() {
    const QUrl url(SettingsStore::instance()
                       .getString(QString::fromLatin1(kSupportUrlKey))
                       .value_or(QString::fromLatin1(kDefaultSupportUrl)));
    // Only web addresses are handed to the desktop.
    if (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http")) return;
    const bool en = isEn();
    // The browser opens beside the window; the setup says so, or where to go when none could start.
    if (BrowserLauncher::instance().open(url))
        Q_EMIT snackBar(en ? QStringLiteral("Opened in your browser: ") + url.toString()
                           : QStringLiteral("Открыто в браузере: ") + url.toString(),
                        3000);
    else
        Q_EMIT snackBar(en ? QStringLiteral("Could not open a browser. The address: ") + url.toString()
                           : QStringLiteral("Не удалось открыть браузер. Адрес: ") + url.toString(),
                        6000);
}

void OnboardingController::logFinishError(const QString& error) {
    qDebug().noquote() << "OnboardingScreen onFinish error: " + error;
}

}  // namespace sorvane
