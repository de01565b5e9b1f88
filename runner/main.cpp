#include "app_entry.h"
#include "command_line.h"
#include "engine_window.h"
#include "keychain_warmup.h"
#include "platform/desktop_identity.h"

#include "core/platform/window_manager.h"
#include "core/allocator_policy/allocator_policy.h"
#include "core/software_raster/software_raster.h"
#include "core/web_sign_in/web_sign_in_profile.h"
#include "ui/shell/first_frame_presenter.h"
#include "ui/shell/pipeline_warmup.h"
#include "ui/shell/scene_backend.h"

#include <QGuiApplication>
#include <QQuickView>
#include <QSocketNotifier>

#include <algorithm>
#include <csignal>
#include <dlfcn.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

int signalPipe[2] = {-1, -1};

void onTerminationSignal(int) {
    const char byte = 1;
    [[maybe_unused]] auto written = ::write(signalPipe[1], &byte, 1);
}

// SIGTERM (session end, `kill`) and SIGINT become a close request, so they take the same orderly
// shut-down as the window's close button.
void routeTerminationSignals(QObject* context) {
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0) return;
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, context);
    QObject::connect(notifier, &QSocketNotifier::activated, context, [] {
        char byte = 0;
        [[maybe_unused]] auto got = ::read(signalPipe[0], &byte, 1);
        sorvane::WindowManager::instance().close();
    });
    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

// Fontconfig's first use reads its configuration and font caches (about 10 ms here), and the first
// frame's text waits for it on the GUI thread. Begun at once on a thread of its own, it runs beside
// the application object's set-up instead; fontconfig's set-up is safe from any thread. Looked up
// rather than linked: the toolkit's GUI library has loaded it already.
std::thread startFontconfig() {
    using Init = int (*)();
    auto init = reinterpret_cast<Init>(::dlsym(RTLD_DEFAULT, "FcInit"));
    if (!init) return {};
    return std::thread([init] { init(); });
}

}  // namespace

int main(int argc, char** argv) {
    using namespace sorvane::runner;
    // Before any thread: the bounds are read without a lock. Settled by the start-up sequence.
    sorvane::allocator::holdStartupBlocksApart();
    sorvane::limitSoftwareRasterThreads();
    // The embedded sign-in browser shares the window's graphics context, so it is set up first; with
    // the software scene graph there is no such context to share.
    const bool softwareScene = sorvane::softwareSceneBeforeApplication(QProcessEnvironment::systemEnvironment());
    const bool glIntegrationNamed = !qEnvironmentVariableIsEmpty("QT_XCB_GL_INTEGRATION");
    // The last variables added before any thread begins: adding one while another thread reads the
    // environment (libdbus and fontconfig do) can free the array that thread walks.
    sorvane::websignin::prepareProcess(!softwareScene);
    std::thread fontconfig = startFontconfig();
    const std::unique_ptr<KeychainWarmup> keychain = KeychainWarmup::start();

    auto identity = createDesktopIdentity();
    identity->applyProcessIdentity();

    QGuiApplication application(argc, argv);
    // Read once, as the application object started: the programs this one starts (a browser, the
    // helpers) keep their own OpenGL. Removing moves the entries down in place and frees nothing.
    if (softwareScene && !glIntegrationNamed) qunsetenv("QT_XCB_GL_INTEGRATION");
    QGuiApplication::setApplicationName(QStringLiteral("Sorvane"));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Sorvane"));
    QGuiApplication::setApplicationVersion(QStringLiteral("0.1.0-beta.pre-release"));
    QGuiApplication::setQuitOnLastWindowClosed(false);
    routeTerminationSignals(&application);
    // Before the first window: the scene graph is chosen once per process.
    sorvane::applySceneBackend();

    // Off the GUI thread: a first start writes the entry and its icon, and the writer waits for the
    // disk (each sync took 1-20 ms here) in front of the window. The entry is not needed before it.
    std::thread launcherEntry([&identity, path = QCoreApplication::applicationFilePath()] {
        identity->ensureLauncherEntry(path);
    });

    EngineProject project;
    project.entryArguments = commandLineArguments(argc, argv);
    std::unique_ptr<sorvane::PipelineWarmup> warmup;
    // Fontconfig is awaited only where the start-up first reads the fonts, so that it overlaps the
    // window's set-up too.
    project.entryPoint = [&fontconfig, &warmup](QQuickView& view, const QStringList& arguments) {
        if (fontconfig.joinable()) fontconfig.join();
        // First, so that its compiles run while the views are made. The frame drawn before the window
        // maps does not wait for them: drawn beside them, it compiles what they have not reached yet
        // and finds the rest in the cache (on a cold cache it was shown 90 ms sooner so than after
        // waiting for the warm-up to end). Its contexts and scenes hold tens of MB: they go as soon as
        // it is done.
        warmup = sorvane::PipelineWarmup::startIfCold(*view.engine());
        if (warmup) warmup->whenDone(qApp, [&warmup] { warmup.reset(); });
        return sorvane::appMain(view, arguments);
    };

    int exitCode = 1;
    {
        EngineWindow window(std::move(project));
        if (window.create(QStringLiteral("Sorvane"), QPoint(10, 10), QSize(1280, 720))) {
            window.setQuitOnClose(true);
            application.exec();
            exitCode = 0;
        }
        // Its scene was made by the window's engine.
        warmup.reset();
    }
    if (fontconfig.joinable()) fontconfig.join();
    launcherEntry.join();
    return exitCode;
}
