#pragma once

#include "core/platform/http_client.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QString>
#include <QUrl>

#include <functional>

class QNetworkAccessManager;

namespace sorvane {

struct MultipartUpload {
    // Text fields before the file part, in order.
    QList<QPair<QByteArray, QByteArray>> fields;
    QByteArray fileField = "file";
    QString filePath;
    // The name the server sees; the file's own name when empty.
    QString fileName;
    QByteArray fileContentType = "application/octet-stream";
    HttpHeaders headers;
    // Covers sending the file and the arrival of the status line.
    int headTimeoutMs = 180000;
    // The answer's body after its status: within this time and at most this size, as every answer.
    int bodyTimeoutMs = 20000;
    qint64 maxBodyBytes = httplimits::kApiAnswer;
    // Bytes sent so far and the total (the whole form), as the transport reports them.
    std::function<void(qint64 sent, qint64 total)> onProgress;
};

// A multipart/form-data POST whose file part streams from disk. The answer comes as a value (status 0
// with the reason when none arrived); an unreadable file sends nothing.
QCoro::Task<HttpResponse> postMultipart(QNetworkAccessManager* client, QUrl url, MultipartUpload upload);

// The name a path's file goes by in a form: its last component after "/" or "\", with quotes and line
// breaks made harmless for the Content-Disposition header.
QString multipartFileName(const QString& path);

}  // namespace sorvane
