#include "results/resultsmodel.h"

ResultsModel::ResultsModel(QObject *parent) : QAbstractListModel(parent) {}

void ResultsModel::clear()
{
    beginResetModel();
    m_results.clear();
    endResetModel();
}

void ResultsModel::addResult(const QString &displayName, const QString &workPath)
{
    const int row = count();
    beginInsertRows(QModelIndex(), row, row);
    m_results.append(Result{displayName, workPath});
    endInsertRows();
}

QStringList ResultsModel::workPaths() const
{
    QStringList paths;
    paths.reserve(m_results.size());
    for (const Result &result : m_results)
        paths.append(result.workPath);
    return paths;
}

void ResultsModel::setHeaderText(const QString &text)
{
    m_header = text;
    emit headerDataChanged(Qt::Horizontal, 0, 0);
}

int ResultsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant ResultsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= count() || role != Qt::DisplayRole)
        return {};
    return m_results.at(index.row()).displayName;
}

QVariant ResultsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && section == 0 && role == Qt::DisplayRole)
        return m_header;
    return QAbstractListModel::headerData(section, orientation, role);
}
