#include "results/resultsmodel.h"

#include <QApplication>
#include <QIcon>
#include <QStyle>

ResultsModel::ResultsModel(QObject *parent) : QAbstractListModel(parent) {}

void ResultsModel::clear()
{
    beginResetModel();
    m_results.clear();
    endResetModel();
}

void ResultsModel::addResult(const QString &displayName, const QString &workPath,
                             const QString &shortfall)
{
    const int row = count();
    beginInsertRows(QModelIndex(), row, row);
    m_results.append(Result{displayName, workPath, shortfall});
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
    if (!index.isValid() || index.row() >= count())
        return {};
    const Result &result = m_results.at(index.row());
    if (role == Qt::DisplayRole)
        return result.displayName;
    if (result.shortfall.isEmpty())
        return {};
    if (role == Qt::DecorationRole)
        return QIcon::fromTheme(QStringLiteral("dialog-warning"),
                                QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning));
    if (role == Qt::ToolTipRole || role == Qt::AccessibleDescriptionRole)
        return tr("Converted only in part: %1").arg(result.shortfall);
    return {};
}

QVariant ResultsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && section == 0 && role == Qt::DisplayRole)
        return m_header;
    return QAbstractListModel::headerData(section, orientation, role);
}
