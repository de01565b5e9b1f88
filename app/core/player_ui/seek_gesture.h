#pragma once

#include <QObject>

#include <optional>

namespace sorvane {

// The pointer handling that the three seek sliders share: a pending fraction that follows the
// pointer during a drag and one seek at its end or on a tap. The slider reports; the caller seeks.
//   studio:  tap = apply + commit; drag start (dragging) / update apply; end commits; cancel drops.
//   wave:    as studio.
//   capsule: tap seeks at once and leaves the drag state alone; drag as above.
class SeekGesture : public QObject {
    Q_OBJECT
    Q_PROPERTY(Kind kind READ kind WRITE setKind NOTIFY kindChanged)
    Q_PROPERTY(bool hasPending READ hasPending NOTIFY pendingChanged)
    Q_PROPERTY(double pendingFraction READ pendingFraction NOTIFY pendingChanged)
    Q_PROPERTY(bool dragging READ dragging NOTIFY draggingChanged)

public:
    enum class Kind { Studio, Capsule, Wave };
    Q_ENUM(Kind)

    explicit SeekGesture(QObject* parent = nullptr) : QObject(parent) {}

    Kind kind() const { return m_kind; }
    void setKind(Kind kind);
    bool hasPending() const { return m_pending.has_value(); }
    double pendingFraction() const { return m_pending.value_or(0.0); }
    bool dragging() const { return m_dragging; }

    // The fraction the slider draws: the pending one while set, else the given progress (0..1).
    Q_INVOKABLE double shown(double progress) const;

    Q_INVOKABLE void tapDown(double x, double width);
    Q_INVOKABLE void dragStart(double x, double width);
    Q_INVOKABLE void dragUpdate(double x, double width);
    Q_INVOKABLE void dragEnd();
    Q_INVOKABLE void dragCancel();

Q_SIGNALS:
    void kindChanged();
    void pendingChanged();
    void draggingChanged();
    // Once per committed seek, with a fraction 0..1.
    void seekRequested(double fraction);

private:
    void handleSeek(double x, double width);
    void commit();
    void setPending(std::optional<double> value);
    void setDragging(bool dragging);

    Kind m_kind = Kind::Studio;
    std::optional<double> m_pending;
    bool m_dragging = false;
};

}  // namespace sorvane
