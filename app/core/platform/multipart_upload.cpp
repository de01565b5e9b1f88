/*
 * Posts a form of text fields and one file, read from disk as it is sent, and returns the outcome
 * as a value. Ownership forms a chain: the reply owns the multipart, which owns the file, so
 * releasing the reply frees all three. The chain has to hold until collectReply has finished,
 * since the transport reads from the file during the upload.
 */
#include "core/platform/multipart_upload.h"

#include <QCoroNetworkReply>
#include <QFile>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

#include <memory>

namespace sorvane {

// Cuts at both separators, whatever the platform: "C:\x\song.mp3" gives "song.mp3", and a path
// ending in "/" gives an empty name. A quote becomes "%22", so it cannot end the quoted filename
// early.
QString multipartFileName(const QString& path) {
    QString name = path.section(QLatin1Char('/'), -1).section(QLatin1Char('\\'), -1);
    name.replace(QLatin1Char('"'), QStringLiteral("%22")).remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
    return name;
}

QCoro::Task<HttpResponse> postMultipart(QNetworkAccessManager* client, QUrl url, MultipartUpload upload) {
    HttpResponse response;
    auto file = std::make_unique<QFile>(upload.filePath);
    if (!file->open(QIODevice::ReadOnly)) {
        response.error = QNetworkReply::ContentNotFoundError;
        response.errorString = file->errorString();
        co_return response;
    }
    // A name given by the caller is cleaned the same way, so "a/b.mp3" is sent as "b.mp3".
    const QString name = upload.fileName.isEmpty() ? multipartFileName(upload.filePath)
                                                   : multipartFileName(upload.fileName);

    auto* multipart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    for (const auto& [field, value] : upload.fields) {
        QHttpPart part;
        part.setHeader(QNetworkRequest::ContentDispositionHeader,
                       QByteArray("form-data; name=\"") + field + QByteArray("\""));
        part.setBody(value);
        multipart->append(part);
    }
    QHttpPart filePart;
    // Both values go into one arg() call, so a "%1" or "%2" inside the file name is not taken for
    // a placeholder.
    filePart.setHeader(QNetworkRequest::ContentDispositionHeader,
                       QStringLiteral("form-data; name=\"%1\"; filename=\"%2\"")
                           .arg(QString::fromLatin1(upload.fileField), name)
                           .toUtf8());
    filePart.setHeader(QNetworkRequest::ContentTypeHeader, upload.fileContentType);
    filePart.setHeader(QNetworkRequest::ContentLengthHeader, file->size());
    filePart.setBodyDevice(file.get());
    // The part keeps only a pointer to the device, so the file must outlive this scope; the
    // multipart takes it over.
    file.release()->setParent(multipart);  // streams from disk while the request is sent
    multipart->append(filePart);

    QNetworkRequest request(url);
    for (const auto& [header, value] : upload.headers) request.setRawHeader(header, value);
    // Uses deleteLater() because a reply must not be deleted directly from within its own signals.
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> reply(client->post(request, multipart),
                                                                   [](QNetworkReply* r) { r->deleteLater(); });
    multipart->setParent(reply.get());
    QNetworkReply* raw = reply.get();

    if (upload.onProgress) {
        QObject::connect(raw, &QNetworkReply::uploadProgress, raw, [progress = upload.onProgress](qint64 sent, qint64 total) {
            // Skips reports with no usable total, such as the -1 Qt gives when the size is
            // unknown, so a callback can divide by it.
            if (total > 0) progress(sent, total);
        });
    }
    ReplyLimits limits;
    limits.timeoutMs = upload.headTimeoutMs;
    limits.bodyTimeoutMs = upload.bodyTimeoutMs;
    limits.maxBodyBytes = upload.maxBodyBytes;
    // Named, not a temporary in the co_await expression (g++ 12 destroys those twice).
    const QByteArray method = "POST";
    response = co_await collectReply(raw, limits, method);
    // A timeout can strike after the status line came; clearing the status keeps a half-received
    // answer from looking like a success.
    if (response.timedOut) response.status = 0;
    co_return response;
}

}  // namespace sorvane
