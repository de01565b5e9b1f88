#pragma once

#include <QString>
#include <QUrl>

class QNetworkAccessManager;
class QObject;
class QQmlEngine;

namespace sorvane {

// The process-wide HTTP override: every client that HttpClientFactory makes moves each request aimed
// at one of the product's own hosts to SorvaneApiConfig's active host when the request is opened, so
// addresses built before a host change, and absolute addresses the server handed out, still reach the
// host in use. Requests to any other host pass untouched. Network routing keeps its own proxy-choice
// hook on the factory; the factory consults it with the address after the rewrite.
class SorvaneHttpOverrides {
public:
    // Installs the rewrite on HttpClientFactory, once for the process (later calls do nothing). The
    // application entry calls it right after the media engine, before any service makes a client.
    static void install();
    // Also hands the QML engine clients from HttpClientFactory, so images and other network loads
    // of the views get the rewrite and the routing. Installs the rewrite if that has not happened.
    static void install(QQmlEngine& engine);
    static bool isInstalled();

    // A client of the process-wide kind (HttpClientFactory::create).
    static QNetworkAccessManager* createHttpClient(QObject* parent = nullptr);

    // The address a request to `url` is sent to: an own-host address other than the active host gets
    // the active host (scheme, port, user information, path, query and fragment kept). When the
    // active host carries a port (a custom host), the port goes with it and the scheme follows the
    // active host's (http/ws for a local or custom host). The probe of the direct host is left alone.
    static QUrl mapUri(const QUrl& url);
    // The active host's name for an own host name (proxy credentials); any other host unchanged.
    static QString mapHost(const QString& host);
};

}  // namespace sorvane
