#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>

namespace sorvane {

// The one text scale of a whole window (interface scale × font scale), the heavier headings and a
// custom font that covers only headings or only the rest:
// applied to every text item under `root`, those made later included. Each text keeps the size its
// view gives it as its base; the item shows the base times the scale, and a text whose view gives it
// a new size takes that as its new base. Does nothing until one of these first leaves its default,
// so a window at the defaults pays nothing.
class WindowTextStyle : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem* root READ root WRITE setRoot NOTIFY rootChanged)
    Q_PROPERTY(double scale READ scale WRITE setScale NOTIFY scaleChanged)
    Q_PROPERTY(bool boldHeadings READ boldHeadings WRITE setBoldHeadings NOTIFY boldHeadingsChanged)
    // A custom font covering only the headings, or only the rest of the interface's text (empty: none).
    // Text in `keepFamily` (the timestamps' monospace family) keeps it.
    Q_PROPERTY(QString headingFamily READ headingFamily WRITE setHeadingFamily NOTIFY familiesChanged)
    Q_PROPERTY(QString bodyFamily READ bodyFamily WRITE setBodyFamily NOTIFY familiesChanged)
    Q_PROPERTY(QString keepFamily READ keepFamily WRITE setKeepFamily NOTIFY familiesChanged)

public:
    // Texts whose base size is at least this are headings (the title, headline and display sizes).
    static constexpr double kHeadingPixelSize = 20.0;
    static constexpr int kHeadingWeight = 800;

    explicit WindowTextStyle(QObject* parent = nullptr);

    QQuickItem* root() const { return m_root; }
    void setRoot(QQuickItem* root);
    double scale() const { return m_scale; }
    void setScale(double scale);
    bool boldHeadings() const { return m_bold; }
    void setBoldHeadings(bool bold);
    QString headingFamily() const { return m_headingFamily; }
    void setHeadingFamily(const QString& family);
    QString bodyFamily() const { return m_bodyFamily; }
    void setBodyFamily(const QString& family);
    QString keepFamily() const { return m_keepFamily; }
    void setKeepFamily(const QString& family);

Q_SIGNALS:
    void rootChanged();
    void scaleChanged();
    void boldHeadingsChanged();
    void familiesChanged();

private Q_SLOTS:
    void onChildrenChanged();
    void onFontChanged();

private:
    void start();
    void restyle();
    void visit(QQuickItem* item);
    void applyTo(QObject* text, bool rebase);

    QPointer<QQuickItem> m_root;
    double m_scale = 1.0;
    bool m_bold = false;
    QString m_headingFamily, m_bodyFamily, m_keepFamily;
    bool m_started = false;
    bool m_writing = false;
};

}  // namespace sorvane
