/*
 * Updates a keyed list in place by comparing its leading keys with the new ones, so views get
 * narrow change signals instead of a reset.
 */
#include "search_results_model.h"

namespace sorvane {

// Only the common prefix of keys survives. Old keys A, B, C against new A, B, D, E give common =
// 2: C is removed, then D and E are inserted. A key that moved is therefore made anew.
void SearchResultsModel::replace(const QList<Row>& rows) {
    const int before = count();
    qsizetype common = 0;
    while (common < m_rows.size() && common < rows.size() && m_rows[common].key == rows[common].key) ++common;
    // Rows with the same key keep their delegate; a changed value is announced in place.
    for (qsizetype i = 0; i < common; ++i) {
        if (m_rows[i].value != rows[i].value) {
            m_rows[i].value = rows[i].value;
            Q_EMIT dataChanged(index(static_cast<int>(i)), index(static_cast<int>(i)), {ValueRole});
        }
    }
    if (common < m_rows.size()) {
        beginRemoveRows({}, static_cast<int>(common), static_cast<int>(m_rows.size() - 1));
        m_rows.resize(common);
        endRemoveRows();
    }
    if (common < rows.size()) {
        beginInsertRows({}, static_cast<int>(common), static_cast<int>(rows.size() - 1));
        for (qsizetype i = common; i < rows.size(); ++i) m_rows.append(rows[i]);
        endInsertRows();
    }
    if (count() != before) Q_EMIT countChanged();
}

QVariant SearchResultsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_rows.size()) return {};
    if (role == ValueRole) return m_rows[index.row()].value;
    if (role == KeyRole) return m_rows[index.row()].key;
    return {};
}

QHash<int, QByteArray> SearchResultsModel::roleNames() const {
    return {{ValueRole, "value"}, {KeyRole, "key"}};
}

}  // namespace sorvane
