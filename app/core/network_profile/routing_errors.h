#pragma once

#include <stdexcept>
#include <string>

#include <QString>

namespace sorvane::network {

// The three kinds of failure the routing code raises; the network pages show a state error as
// "Bad state: " and its message, a format error as "FormatException: " and its message, and a type
// error with its text alone.
class RoutingError : public std::runtime_error {
public:
    explicit RoutingError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
    virtual QString shownText() const { return message(); }
};

class StateError : public RoutingError {
public:
    using RoutingError::RoutingError;
    QString shownText() const override { return QStringLiteral("Bad state: ") + message(); }
};

class FormatError : public RoutingError {
public:
    using RoutingError::RoutingError;
    QString shownText() const override { return QStringLiteral("FormatException: ") + message(); }
};

class TypeError : public RoutingError {
public:
    using RoutingError::RoutingError;
};

// A failure the platform describes itself (a time-out, a process that cannot start, a library that
// cannot be loaded): shown with the platform's text alone.
class PlatformError : public RoutingError {
public:
    using RoutingError::RoutingError;
};

// The type name the start log line carries.
inline QString errorTypeName(const std::exception& error) {
    if (dynamic_cast<const StateError*>(&error)) return QStringLiteral("StateError");
    if (dynamic_cast<const FormatError*>(&error)) return QStringLiteral("FormatError");
    if (dynamic_cast<const TypeError*>(&error)) return QStringLiteral("TypeError");
    if (dynamic_cast<const PlatformError*>(&error)) return QStringLiteral("PlatformError");
    return QStringLiteral("Error");
}

// The text the user sees for a failure.
inline QString errorText(const std::exception& error) {
    if (const auto* routing = dynamic_cast<const RoutingError*>(&error)) return routing->shownText();
    return QString::fromUtf8(error.what());
}

}  // namespace sorvane::network
