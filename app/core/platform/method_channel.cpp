/*
 * Passes method calls between the two sides of a named channel through one process-wide table of
 * handlers. A MethodChannel registers its handler under its own side and sends to the opposite
 * one. The messenger queues the call, looks up the handler on delivery and hands it a reply that
 * works once. The awaitable invoke() is built on the callback form.
 */
#include "method_channel.h"

#include <QCoroSignal>
#include <QTimer>

namespace sorvane {
namespace {

// Both sides share one table, so the side is part of the key: channel "x" has its runner handler
// under "x#runner" and its application handler under "x#app".
QString handlerKey(const QString& channel, ChannelSide side) {
    return channel + (side == ChannelSide::Runner ? QStringLiteral("#runner") : QStringLiteral("#app"));
}

ChannelSide otherSide(ChannelSide side) {
    return side == ChannelSide::Runner ? ChannelSide::Application : ChannelSide::Runner;
}

// Emits its result once, for code that awaits a reply delivered through a callback.
class ReplyWaiter : public QObject {
    Q_OBJECT
public:
    MethodResult result;
    bool answered = false;
Q_SIGNALS:
    void done();
};

}  // namespace

ChannelMessenger& ChannelMessenger::instance() {
    static ChannelMessenger messenger;
    return messenger;
}

void ChannelMessenger::setHandler(const QString& channel, ChannelSide side, MethodCallHandler handler) {
    if (handler)
        m_handlers.insert(handlerKey(channel, side), std::move(handler));
    else
        m_handlers.remove(handlerKey(channel, side));
}

void ChannelMessenger::clearHandler(const QString& channel, ChannelSide side) {
    m_handlers.remove(handlerKey(channel, side));
}

bool ChannelMessenger::hasHandler(const QString& channel, ChannelSide side) const {
    return m_handlers.contains(handlerKey(channel, side));
}

void ChannelMessenger::send(const QString& channel, ChannelSide from, MethodCall call, MethodReply reply) {
    const QString key = handlerKey(channel, otherSide(from));
    QTimer::singleShot(0, this, [this, key, call = std::move(call), reply = std::move(reply)]() mutable {
        // Copies of `answer` share this one callback, so whichever copy answers first uses it up
        // for all of them.
        auto once = std::make_shared<MethodReply>(std::move(reply));
        MethodReply answer = [once](MethodResult result) {
            if (!*once) return;
            // Emptied before the callback runs, so a second answer made from inside it returns at
            // the check above.
            MethodReply callback = std::move(*once);
            *once = nullptr;
            callback(std::move(result));
        };
        // Looked up on delivery, not when sent: a handler registered in between still gets the
        // call, and one removed in between leads to notImplemented().
        const auto it = m_handlers.constFind(key);
        if (it == m_handlers.constEnd()) {
            answer(MethodResult::notImplemented());
            return;
        }
        MethodCallHandler handler = *it;  // the handler may replace itself while it runs
        handler(call, answer);
    });
}

MethodChannel::MethodChannel(QString name, ChannelSide side) : m_name(std::move(name)), m_side(side) {}

MethodChannel::~MethodChannel() {
    // A channel object that only sends calls must not remove a handler that another object set for
    // the same name and side.
    if (m_ownsHandler) ChannelMessenger::instance().clearHandler(m_name, m_side);
}

void MethodChannel::setMethodCallHandler(MethodCallHandler handler) {
    // Read before the handler is moved away below.
    m_ownsHandler = static_cast<bool>(handler);
    ChannelMessenger::instance().setHandler(m_name, m_side, std::move(handler));
}

void MethodChannel::invokeMethod(const QString& method, const QVariant& arguments, MethodReply reply) {
    ChannelMessenger::instance().send(m_name, m_side, MethodCall{method, arguments},
                                      reply ? std::move(reply) : MethodReply([](MethodResult) {}));
}

QCoro::Task<MethodResult> MethodChannel::invoke(const QString& method, const QVariant& arguments) {
    // Held by both the callback and the coroutine, so it lives until the later of the two is done
    // with it.
    auto waiter = std::make_shared<ReplyWaiter>();
    invokeMethod(method, arguments, [waiter](MethodResult result) {
        waiter->result = std::move(result);
        waiter->answered = true;
        Q_EMIT waiter->done();
    });
    if (!waiter->answered) co_await qCoro(waiter.get(), &ReplyWaiter::done);
    co_return waiter->result;
}

}  // namespace sorvane

#include "method_channel.moc"
