#include "onboarding_actions.h"

#include "core/appearance/font_service.h"
#include "core/file_picker/file_picker.h"
#include "core/localization/app_strings.h"
#include "core/localization/locale_service.h"
#include "core/onboarding/onboarding_texts.h"
#include "core/onboarding/service_sign_in.h"
#include "core/storage/local_library_manager.h"

#include <QDebug>

namespace sorvane {
namespace {

QList<FilePicker::Filter> audioFilters(bool en) {
    QStringList patterns;
    for (const QString& extension : LocalLibraryManager::supportedExtensions()) patterns << QLatin1Char('*') + extension;
    return {{en ? QStringLiteral("Audio files") : QStringLiteral("Аудиофайлы"), patterns}};
}

// A pick that showed no picker at all is the user's click failing: say so, not only in the log.
bool reportPickerFailure(OnboardingActions* self) {
    if (FilePicker::lastFailure().isEmpty()) return false;
    Q_EMIT self->snackBar(LocaleService::instance().isEn() ? QStringLiteral("Could not open the file picker")
                                                           : QStringLiteral("Не удалось открыть окно выбора файлов"),
                          OnboardingActions::kResultSnackMs);
    return true;
}

}  // namespace

OnboardingActions::OnboardingActions(QObject* parent) : QObject(parent), m_guard(this) {}

void OnboardingActions::setSignIns(QList<ServiceSignIn*> signIns) {
    for (const auto& old : std::as_const(m_signIns))
        if (old) disconnect(old, nullptr, this, nullptr);
    m_signIns.clear();
    for (ServiceSignIn* s : signIns) {
        m_signIns << QPointer<ServiceSignIn>(s);
        if (s) connect(s, &ServiceSignIn::changed, this, &OnboardingActions::signInsChanged);
    }
    Q_EMIT signInsChanged();
}

ServiceSignIn* OnboardingActions::signIn(int card) const {
    return card >= 0 && card < m_signIns.size() ? m_signIns.at(card).data() : nullptr;
}

void OnboardingActions::setLibrary(LocalLibraryManager* library) { m_library = library; }

LocalLibraryManager* OnboardingActions::library() const {
    return m_library ? m_library.data() : &LocalLibraryManager::instance();
}

int OnboardingActions::signedInCount() const {
    int count = 0;
    for (const auto& s : m_signIns)
        if (s && s->isSignedIn()) ++count;
    return count;
}

QString OnboardingActions::guardName(int card) { return QString::fromUtf8("service:%1").arg(card); }

QCoro::Task<bool> OnboardingActions::runServiceAction(int card) {
    QPointer<ServiceSignIn> service = signIn(card);
    if (!service) co_return false;
    OperationGuard::Token token = m_guard.begin(guardName(card));
    if (!token) co_return false;
    if (service->isSignedIn()) {
        co_await service->signOut();
        co_return true;
    }
    // The browser sign-ins run outside the window: the setup says where the user goes on and, when
    // the browser never came back (cancelled, or the wait ran out), that it did not finish; a token
    // host that could not be reached is a network failure, not the browser's.
    QPointer<OnboardingActions> self(this);
    const bool inBrowser = card == YouTubeMusic || card == Spotify;
    const bool en = LocaleService::instance().isEn();
    if (inBrowser)
        Q_EMIT snackBar(en ? QStringLiteral("Continue signing in in your browser") : QStringLiteral("Продолжите вход в браузере"),
                        kBrowserSnackMs);
    co_await service->signIn();
    if (!self || !service || !inBrowser) co_return true;
    if (!service->isSignedIn())
        Q_EMIT self->snackBar(service->lastSignInFailedOnNetwork() ? AppStrings::networkFailure()
                                                                 : AppStrings::browserSignInNotFinished(),
                              kResultSnackMs * 2);
    co_return true;
}

QCoro::Task<bool> OnboardingActions::importFolder() {
    OperationGuard::Token token = m_guard.begin(QString::fromLatin1(kImportGuard));
    if (!token) co_return false;
    QPointer<OnboardingActions> self(this);
    const bool en = LocaleService::instance().isEn();
    const QString title = en ? QString::fromUtf8("Select Music Folder") : QString::fromUtf8("Выберите папку с музыкой");
    const QStringList chosen = co_await FilePicker::instance().pickFolder(title);
    if (!self) co_return true;
    if (chosen.isEmpty() || chosen.first().isEmpty()) {
        reportPickerFailure(self);
        co_return true;
    }
    QPointer<LocalLibraryManager> library = self->library();
    if (!library) co_return true;
    const QString folder = chosen.first();
    const LocalImportSummary summary = co_await library->addFolder(folder);
    if (!self) co_return true;
    Q_EMIT self->snackBar(onboarding::folderImportMessage(summary, LocaleService::instance().isEn()), kResultSnackMs);
    co_return true;
}

QCoro::Task<bool> OnboardingActions::importFiles() {
    OperationGuard::Token token = m_guard.begin(QString::fromLatin1(kImportGuard));
    if (!token) co_return false;
    QPointer<OnboardingActions> self(this);
    const bool en = LocaleService::instance().isEn();
    const QString title = en ? QString::fromUtf8("Select Audio Files") : QString::fromUtf8("Выберите аудиофайлы");
    const QList<FilePicker::Filter> filters = audioFilters(en);
    QStringList chosen = co_await FilePicker::instance().pickFiles(title, filters, true);
    chosen.removeAll(QString());
    if (!self) co_return true;
    if (chosen.isEmpty()) {
        reportPickerFailure(self);
        co_return true;
    }
    QPointer<LocalLibraryManager> library = self->library();
    if (!library) co_return true;
    const LocalImportSummary summary = co_await library->addFiles(chosen);
    if (!self) co_return true;
    Q_EMIT self->snackBar(onboarding::filesImportMessage(summary, LocaleService::instance().isEn()), kResultSnackMs);
    co_return true;
}

QCoro::Task<bool> OnboardingActions::pickCustomFont() {
    OperationGuard::Token token = m_guard.begin(QString::fromLatin1(kFontGuard));
    if (!token) co_return false;
    QPointer<OnboardingActions> self(this);
    const bool loaded = co_await FontService::instance().pickAndLoadCustomFont();
    if (!loaded && self) reportPickerFailure(self);
    if (loaded && self)
        Q_EMIT self->snackBar(LocaleService::instance().isEn() ? QString::fromUtf8("Custom font loaded successfully")
                                                               : QString::fromUtf8("Пользовательский шрифт успешно применен"),
                              kResultSnackMs);
    co_return true;
}

}  // namespace sorvane
