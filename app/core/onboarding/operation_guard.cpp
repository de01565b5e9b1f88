#include "operation_guard.h"

namespace sorvane {

OperationGuard::Token& OperationGuard::Token::operator=(Token&& other) noexcept {
    if (this != &other) {
        release();
        m_guard = other.m_guard;
        m_name = std::move(other.m_name);
        m_active = other.m_active;
        other.m_active = false;
    }
    return *this;
}

void OperationGuard::Token::release() {
    if (!m_active) return;
    m_active = false;
    if (m_guard) m_guard->end(m_name);
}

OperationGuard::Token OperationGuard::begin(const QString& name) {
    if (m_running.contains(name)) return {};
    m_running.insert(name);
    Q_EMIT runningChanged(name);
    return Token(this, name);
}

void OperationGuard::end(const QString& name) {
    if (m_running.remove(name)) Q_EMIT runningChanged(name);
}

}  // namespace sorvane
