#pragma once

// The presence services as QML singletons, for the settings window's switches.
#include "core/discord/discord_rpc_service.h"
#include "core/platform/qml_singleton.h"
#include "ui/shell/shell_types.h"

#include <QJSEngine>
#include <QQmlEngine>

namespace sorvane::qml {

struct DiscordRpcServiceForeign {
    Q_GADGET
    QML_FOREIGN(sorvane::DiscordRpcService)
    QML_NAMED_ELEMENT(DiscordRpcService)
    QML_SINGLETON
public:
    static DiscordRpcService* create(QQmlEngine*, QJSEngine*) { return qmlSingleton(&DiscordRpcService::instance()); }
};

}  // namespace sorvane::qml
