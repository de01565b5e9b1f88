// Renders the network page and its subscriptions panel to PNG for review: every mode's controls,
// the mode menu open, a running engine with its badge, a failed import, and the panel with a
// downloaded subscription (traffic, expiry, update time), one whose refresh failed, pasted servers
// with warnings and a server that turns certificate checks off, over a loopback subscription server
// in a temporary home.
//   settings_network_screenshots [output-folder]
// Run under a display (xvfb-run -a).
#include "loopback_http_server.h"
#include "screenshot_util.h"
#include "settings_shot_window.h"
#include "temp_home.h"

#include "core/localization/locale_service.h"
#include "core/network_routing/network_routing_service.h"
#include "core/network_routing/sing_box_engine.h"
#include "core/subscription_manager/subscription_manager.h"
#include "ui/screens/settings_dialog/network_page_controller.h"
#include "ui/screens/settings_dialog/network_subscriptions_controller.h"
#include "ui/theme/shell_language.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>
#include <QTextStream>

#include <QCoroTask>

using namespace sorvane;
using namespace sorvane::network;
using namespace sorvane::test;
using sorvane::test::saveShot;
using sorvane::test::settle;

namespace {

template <typename T>
T wait(QCoro::Task<T> task) {
    return QCoro::waitFor(std::move(task));
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    test::TempHome home;
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(SORVANE_SCREENSHOT_DIR);
    QDir().mkpath(out);
    QTextStream log(stdout);
    SingBoxEngine::setLibraryDirectory(QStringLiteral(SORVANE_TEST_ENGINE_DIR));
    NetworkRoutingService::instance().setHelperProgram(QStringLiteral(SORVANE_HELPER_STANDIN));

    LoopbackHttpServer server;
    if (!server.listen()) return 1;
    bool failing = false;
    const qint64 expire = QDateTime::currentSecsSinceEpoch() + 30 * 86400;
    server.route("GET", QStringLiteral("/good"), [&](const RecordedRequest&) {
        FakeResponse r = FakeResponse::text("trojan://a@nl1.example:443#Amsterdam\n"
                                            "trojan://b@fi1.example:443#Helsinki\n"
                                            "trojan://c@de1.example:443#Frankfurt%20%E2%80%94%20a%20very%20long%20server%20name%20for%20the%20menu");
        r.headers.append(qMakePair(QByteArray("subscription-userinfo"),
                                    "upload=2147483648; download=5368709120; total=107374182400; expire=" + QByteArray::number(expire)));
        r.headers.append(qMakePair(QByteArray("profile-title"), QByteArray("Nordlicht VPN")));
        return r;
    });
    server.route("GET", QStringLiteral("/flaky"), [&](const RecordedRequest&) {
        if (failing) return FakeResponse::withStatus(502);
        return FakeResponse::text("trojan://d@us1.example:443#New%20York");
    });

    NetworkRoutingService& routing = NetworkRoutingService::instance();
    routing.setSubscriptions(SubscriptionManager::shared());
    wait(routing.init());
    SubscriptionManager& store = SubscriptionManager::instance();
    wait(store.init());
    wait(store.importText(server.url(QStringLiteral("/good")).toString()));
    const auto flaky = wait(store.importText(server.url(QStringLiteral("/flaky")).toString()));
    wait(store.setInterval(flaky->id, 72));
    failing = true;
    // The refresh fails; waited for inside a coroutine, where its failure is caught.
    QCoro::waitFor([&]() -> QCoro::Task<> {
        try {
            co_await store.refresh(flaky->id);
        } catch (const std::exception&) {
        }
    }());
    wait(store.importText(QStringLiteral("trojan://e@sg1.example:443?allowInsecure=1#Singapore\n"
                                         "foo://broken-line\nvless://missing-host")));
    // The first subscription's first server stays selected.
    wait(store.select(store.groups().first()->id, store.groups().first()->profiles.first().id));

    test::SettingsShotWindow shots;
    if (!shots.build(log)) return 1;
    QQuickView& view = shots.view;
    QObject* window = shots.window;
    auto dialog = [&shots] { return shots.dialog(); };
    // Each time a new page: another page first, so the network page is made again in the language shown.
    auto show = [&] {
        QMetaObject::invokeMethod(window, "show", Q_ARG(QVariant, QStringLiteral("storage")));
        settle(200);
        QMetaObject::invokeMethod(window, "close");
        settle(200);
        QMetaObject::invokeMethod(window, "show", Q_ARG(QVariant, QStringLiteral("network")));
        settle(600);
    };
    auto close = [&] {
        QMetaObject::invokeMethod(window, "close");
        settle(250);
    };
    auto scrollTo = [&](double share) {
        auto* flick = dialog()->findChild<QQuickItem*>(QStringLiteral("settingsPageScroll"));
        if (!flick) return;
        flick->setProperty("contentY", share * std::max(0.0, flick->property("contentHeight").toDouble() - flick->height()));
        settle(300);
    };
    // The page shown now (a page left may still wait for its deletion).
    auto pageItem = [&] {
        auto* loader = dialog()->findChild<QQuickItem*>(QStringLiteral("settingsPageLoader"));
        return loader ? loader->property("item").value<QQuickItem*>() : nullptr;
    };
    auto page = [&] {
        QQuickItem* item = pageItem();
        return item ? item->property("controller").value<NetworkPageController*>() : nullptr;
    };
    auto panel = [&] {
        QQuickItem* item = pageItem();
        auto* found = item ? item->findChild<QQuickItem*>(QStringLiteral("networkSubscriptions")) : nullptr;
        return found ? found->property("controller").value<NetworkSubscriptionsController*>() : nullptr;
    };
    view.resize(1280, 800);
    view.show();
    settle(600);

    bool ok = true;
    auto shot = [&](const QByteArray& name) { ok = saveShot(view, out, name.constData(), log) && ok; };
    for (const char* lang : {"ru", "en"}) {
        ShellLanguage::instance().setOverride(QString::fromLatin1(lang));
        QCoro::waitFor(LocaleService::instance().setLanguage(QByteArray(lang) == "en" ? AppLanguage::en : AppLanguage::ru));
        const QByteArray prefix = QByteArray(lang) + "_";
        for (const char* mode : {"system", "http", "socks", "zapret", "vpn"}) {
            routing.setMode(QString::fromLatin1(mode));
            show();
            shot(prefix + mode);
            close();
        }
        // The mode menu open.
        routing.setMode(QStringLiteral("direct"));
        show();
        if (auto* field = dialog()->findChild<QQuickItem*>(QStringLiteral("networkModeDropdownField"))) {
            const QPointF at = field->mapToScene(QPointF(field->width() / 2, field->height() / 2));
            QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, at.toPoint());
            settle(400);
        }
        shot(prefix + "mode_menu");
        close();

        // A failed import stays on the page in place of the status.
        routing.setMode(QStringLiteral("vpn"));
        show();
        if (NetworkPageController* ctl = page()) {
            const QString bad = QDir::home().filePath(QStringLiteral("broken.conf"));
            QFile file(bad);
            if (file.open(QIODevice::WriteOnly)) file.write("[Peer]\ninvalid key\n");
            file.close();
            wait(ctl->importFrom(bad));
            settle(300);
        }
        shot(prefix + "vpn_import_failed");
        close();

        // The engine mode: the panel with its groups, then running.
        routing.setMode(QStringLiteral("singbox"));
        show();
        shot(prefix + "singbox_top");
        scrollTo(0.5);
        shot(prefix + "singbox_middle");
        // The pasted group's server that turns certificate checks off, and the panel's error line.
        const auto pasted = store.groups().last();
        wait(store.select(pasted->id, pasted->profiles.first().id));
        if (NetworkSubscriptionsController* ctl = panel()) wait(ctl->add(QStringLiteral("vmess://not-base64")));
        settle(300);
        scrollTo(0.3);
        shot(prefix + "singbox_panel_error");
        scrollTo(1.0);
        shot(prefix + "singbox_end");
        wait(store.select(store.groups().first()->id, store.groups().first()->profiles.first().id));
        scrollTo(0.0);
        wait(routing.start());
        settle(400);
        shot(prefix + "singbox_running");
        wait(routing.stop());
        close();
    }
    // Narrow: the page alone.
    ShellLanguage::instance().setOverride(QStringLiteral("ru"));
    QCoro::waitFor(LocaleService::instance().setLanguage(AppLanguage::ru));
    view.resize(480, 860);
    settle(400);
    show();
    // Narrow, the window opens on its rail; the page is chosen from it.
    if (QObject* ctl = dialog()->property("controller").value<QObject*>())
        QMetaObject::invokeMethod(ctl, "openSection", Q_ARG(QString, QStringLiteral("network")), Q_ARG(bool, true));
    settle(600);
    shot("narrow_ru_singbox");
    scrollTo(0.6);
    shot("narrow_ru_singbox_cards");
    close();
    return ok ? 0 : 1;
}
