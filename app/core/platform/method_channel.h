#pragma once

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

namespace sorvane {

struct MethodCall {
    QString method;
    QVariant arguments;
};

struct MethodResult {
    enum class Kind { Success, Error, NotImplemented };
    Kind kind = Kind::NotImplemented;
    QVariant value;
    QString errorCode;
    QString errorMessage;

    static MethodResult success(QVariant value = {}) { return {Kind::Success, std::move(value), {}, {}}; }
    static MethodResult error(QString code, QString message = {}) {
        return {Kind::Error, {}, std::move(code), std::move(message)};
    }
    static MethodResult notImplemented() { return {}; }
    bool isSuccess() const { return kind == Kind::Success; }
};

// The two ends of a named channel between the runner and the application.
enum class ChannelSide { Runner, Application };

using MethodReply = std::function<void(MethodResult)>;
// A handler answers through `reply`, at once or later; a call it does not know it answers notImplemented().
using MethodCallHandler = std::function<void(const MethodCall&, MethodReply reply)>;

// Carries calls between the two sides of each channel inside the process. A call is delivered on the
// next turn of the event loop, as a platform channel would, so a handler never runs inside its caller.
class ChannelMessenger : public QObject {
    Q_OBJECT
public:
    static ChannelMessenger& instance();

    void setHandler(const QString& channel, ChannelSide side, MethodCallHandler handler);
    void clearHandler(const QString& channel, ChannelSide side);
    bool hasHandler(const QString& channel, ChannelSide side) const;

    // Sends `call` from `from` to the other side of `channel`; `reply` runs exactly once.
    void send(const QString& channel, ChannelSide from, MethodCall call, MethodReply reply);

private:
    QHash<QString, MethodCallHandler> m_handlers;
};

// One side of one channel, as the code on that side sees it.
class MethodChannel {
public:
    MethodChannel(QString name, ChannelSide side);
    ~MethodChannel();
    MethodChannel(const MethodChannel&) = delete;
    MethodChannel& operator=(const MethodChannel&) = delete;

    const QString& name() const { return m_name; }
    // Handles calls that arrive from the other side; an empty handler removes it.
    void setMethodCallHandler(MethodCallHandler handler);
    void invokeMethod(const QString& method, const QVariant& arguments, MethodReply reply = {});
    QCoro::Task<MethodResult> invoke(const QString& method, const QVariant& arguments = {});

private:
    QString m_name;
    ChannelSide m_side;
    bool m_ownsHandler = false;
};

inline constexpr const char* kNowPlayingChannel = "com.sorvane.sorvane/now_playing";
inline constexpr const char* kAudioSpectrumChannel = "com.sorvane.sorvane/audio_spectrum";

}  // namespace sorvane
