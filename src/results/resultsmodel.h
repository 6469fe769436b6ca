#pragma once

#include <QAbstractListModel>
#include <QStringList>

// The rows of the results list: one display name per converted file, in input order.
class ResultsModel : public QAbstractListModel {
    Q_OBJECT

public:
    explicit ResultsModel(QObject *parent = nullptr);

    void clearRows();
    void addRow(const QString &displayName);
    int count() const { return static_cast<int>(m_names.size()); }
    QString displayName(int row) const { return m_names.at(row); }
    void setHeaderText(const QString &text);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QStringList m_names;
    QString m_header;
};
