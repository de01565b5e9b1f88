#pragma once

#include <QAbstractListModel>
#include <QQmlEngine>
#include <QString>
#include <QVariantList>

namespace sorvane {

// One result row of the search screen as a list model. Answers arrive one by one and are appended;
// replace() keeps the rows whose keys did not change, so their cards (and the artwork they loaded)
// stay and only the new ones are made.
class SearchResultsModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the search screen's controller")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { ValueRole = Qt::UserRole + 1, KeyRole };

    explicit SearchResultsModel(QObject* parent = nullptr) : QAbstractListModel(parent) {}

    struct Row {
        QString key;
        QVariant value;
    };
    void replace(const QList<Row>& rows);

    int count() const { return static_cast<int>(m_rows.size()); }
    Q_INVOKABLE QVariant valueAt(int row) const { return row >= 0 && row < m_rows.size() ? m_rows[row].value : QVariant(); }

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : count(); }
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void countChanged();

private:
    QList<Row> m_rows;
};

}  // namespace sorvane
