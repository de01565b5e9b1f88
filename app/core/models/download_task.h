#pragma once

#include "core/models/track.h"

#include <QMetaType>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

namespace sorvane {

namespace DownloadTaskMeta {
Q_NAMESPACE
enum class DownloadTaskStatus { queued, downloading, completed, failed, cancelled };
Q_ENUM_NS(DownloadTaskStatus)
}  // namespace DownloadTaskMeta

using DownloadTaskStatus = DownloadTaskMeta::DownloadTaskStatus;

// Shared between a task and the transfer it runs: cancelling the token aborts the transfer.
class DownloadCancelToken {
public:
    void cancel()
    {
        if (m_cancelled)
            return;
        m_cancelled = true;
        if (m_onCancel)
            m_onCancel();
    }
    bool isCancelled() const { return m_cancelled; }
    // Called at once when the token is already cancelled.
    void onCancel(std::function<void()> handler)
    {
        m_onCancel = std::move(handler);
        if (m_cancelled && m_onCancel)
            m_onCancel();
    }

private:
    bool m_cancelled = false;
    std::function<void()> m_onCancel;
};

// One offline download job as the download queue shows it.
struct DownloadTask {
    Q_GADGET
    Q_PROPERTY(sorvane::Track track MEMBER track)
    Q_PROPERTY(QString trackId MEMBER trackId)
    Q_PROPERTY(double progress MEMBER progress)
    Q_PROPERTY(sorvane::DownloadTaskStatus status MEMBER status)
    Q_PROPERTY(QString error MEMBER error)

public:
    Track track;
    QString trackId;  // the id the task is filed under
    double progress = 0;
    DownloadTaskStatus status = DownloadTaskStatus::queued;
    QString error;  // null unless failed
    std::shared_ptr<DownloadCancelToken> cancelToken = std::make_shared<DownloadCancelToken>();
};

}  // namespace sorvane

Q_DECLARE_METATYPE(sorvane::DownloadTask)
