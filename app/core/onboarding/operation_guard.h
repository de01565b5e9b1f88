#pragma once

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

namespace sorvane {

// Lets one operation per name run at a time: a second tap on a sign-in or import button while its
// first operation runs is ignored instead of starting a second one.
class OperationGuard : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Releases the name when it goes out of scope (also when the operation throws).
    class Token {
    public:
        Token() = default;
        Token(OperationGuard* guard, QString name) : m_guard(guard), m_name(std::move(name)), m_active(true) {}
        Token(Token&& other) noexcept
            : m_guard(other.m_guard), m_name(std::move(other.m_name)), m_active(other.m_active) {
            other.m_active = false;
        }
        Token& operator=(Token&& other) noexcept;
        Token(const Token&) = delete;
        Token& operator=(const Token&) = delete;
        ~Token() { release(); }
        explicit operator bool() const { return m_active; }
        void release();

    private:
        // The guard may go before an operation that outlives its view.
        QPointer<OperationGuard> m_guard;
        QString m_name;
        bool m_active = false;
    };

    // An empty token while `name` runs.
    Token begin(const QString& name);
    Q_INVOKABLE bool isRunning(const QString& name) const { return m_running.contains(name); }

Q_SIGNALS:
    void runningChanged(const QString& name);

private:
    void end(const QString& name);
    QSet<QString> m_running;
};

}  // namespace sorvane
