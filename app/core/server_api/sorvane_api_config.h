#pragma once

#include "core/platform/observable_service.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QUrl>

namespace sorvane {

// Which host of the product's web service the whole process talks to, and every address of its API.
// The builders are static and read the active host at each call, so a host change applies to the next
// address built; addresses built earlier are moved by the HTTP override (sorvane_http_overrides.h).
//
// The product's host names are settings with the real values as defaults:
//   "sorvane_api_direct_host"  the direct API host (default active host, host of the health probe)
//   "sorvane_api_global_host"  the global mirror host
//   "sorvane_api_own_domain"   the registrable domain both API hosts and the web site lie under
// The user's choice: "sorvane_routing_mode" ("auto", "direct", "global", "custom"), "sorvane_custom_host";
// the last probe result: "sorvane_last_active_host".
class SorvaneApiConfig : public sorvane::ObservableService {
    Q_OBJECT
    Q_PROPERTY(QString activeHost READ activeHost NOTIFY changed)
    Q_PROPERTY(bool isUsingGlobal READ isUsingGlobal NOTIFY changed)
    Q_PROPERTY(QString routingMode READ routingMode NOTIFY changed)

public:
    static constexpr int kProbeTimeoutMs = 1500;

    static SorvaneApiConfig& instance();
    // Drops the process-wide instance; the next instance() starts from the defaults (a restart in tests).
    static void resetInstance();

    // Configured constants (read from the settings when the instance is made and again in init()).
    static QString directHost();
    static QString globalHost();
    static QString ownDomain();
    static QString defaultDirectHost();
    static QString defaultGlobalHost();
    static QString defaultOwnDomain();

    // Host name, optionally with ":port", in use now.
    static QString activeHostNow();
    QString activeHost() const { return activeHostNow(); }
    QString customHost() const;
    QString routingMode() const;
    bool isUsingGlobal() const;

    static bool isLocalOrCustom();
    static QString scheme();    // "http" for a local or custom host, else "https"
    static QString wsScheme();  // "ws" / "wss" likewise
    static QString baseUrl();       // <scheme>://<host>/api/v1
    static QString playlistsUrl();  // .../api/v1/playlists
    static QString storageUrl();    // .../api/v1/tracks/storage
    static QString audioBaseUrl();  // .../api/v1/tracks/audio
    static QString workshopUrl();   // .../api/v1/workshop
    static QString wsBaseUrl();     // <wsScheme>://<host>/api/v1/jam/ws
    static QString healthUrl();     // the probe address on the direct host
    // The full server path on the active host; a leading "/" is added when missing.
    static QString url(const QString& path);

    // Media addresses handed out by the server (covers, avatars, cloud audio, previews): a path
    // starting with "/" goes to the active host over https, an address on one of the product's own
    // hosts gets the active host in place of its host; anything else (other hosts, local files, text
    // that is no address) comes back trimmed and otherwise unchanged. A null or blank text is returned
    // as it is.
    static QString resolveUrl(const QString& text);

    // True when `host` (no port) is one of the product's own hosts: the direct or mirror host, or a
    // name ending with the own domain (a plain suffix test).
    static bool isOwnHostName(const QString& host);
    // True when the address is aimed at one of the product's own hosts (the port is compared only
    // where a configured host names one).
    static bool isOwnHost(const QUrl& url);

    // Why `host` cannot serve as a custom API host, or an empty text when it can.
    static QString customHostProblem(const QString& host);

    // For views: the same as the static members.
    Q_INVOKABLE QString resolve(const QString& text) const { return resolveUrl(text); }
    Q_INVOKABLE QString apiUrl(const QString& path) const { return url(path); }

    // Reads the host choice and fixes the active host; in mode "auto" starts the probe without
    // waiting for it. Never fails.
    QCoro::Task<> init();
    // Mode "auto" only: GET the health address (at most kProbeTimeoutMs); 200 selects the direct host,
    // anything else the mirror host.
    QCoro::Task<> detectOptimalEndpoint();
    void fallbackToGlobal();
    void saveActiveHost(const QString& host);

Q_SIGNALS:
    // The probe has ended (either way); emitted after its last change notice.
    void endpointChecked();

private:
    SorvaneApiConfig();
    void setActiveHost(const QString& host);
    void initFromSettings();
    static void readHostSettings();
};

}  // namespace sorvane
