#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QString>

namespace sorvane {

// The interface language as the shell's views read it: the language service's choice, followed
// live. Russian while no language service is part of the build. Views reach it through the QML
// singleton ShellLanguage (ShellLanguage.qml), whose pick() a binding follows when the language changes.
class ShellLanguage : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(ShellLanguageCore)
    QML_SINGLETON
    Q_PROPERTY(bool isEn READ isEn NOTIFY changed)

public:
    static ShellLanguage* create(QQmlEngine*, QJSEngine*);
    static ShellLanguage& instance();

    bool isEn() const;
    Q_INVOKABLE QString pick(const QString& russian, const QString& english) const {
        return isEn() ? english : russian;
    }
    // Used where no language service exists (screenshots of both languages, tests).
    Q_INVOKABLE void setOverride(const QString& languageName);

Q_SIGNALS:
    void changed();

private:
    ShellLanguage();
    int m_override = -1;  // -1 none, 0 Russian, 1 English
};

}  // namespace sorvane
