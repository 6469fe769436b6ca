#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QStringList>

// The results of a run, in input order: each converted file's display name (the row's text and
// the name it is saved under) together with its work path, so the two can never drift apart.
class ResultsModel : public QAbstractListModel {
    Q_OBJECT

public:
    explicit ResultsModel(QObject *parent = nullptr);

    void clear();
    // `shortfall`: for a result converted only in part, what it holds of its source; shown as
    // an icon beside its name and in words as its tooltip.
    void addResult(const QString &displayName, const QString &workPath,
                   const QString &shortfall = QString());
    int count() const { return static_cast<int>(m_results.size()); }
    QString displayName(int row) const { return m_results.at(row).displayName; }
    QString workPath(int row) const { return m_results.at(row).workPath; }
    QStringList workPaths() const;
    void setHeaderText(const QString &text);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    struct Result {
        QString displayName;
        QString workPath;
        QString shortfall;
    };
    QList<Result> m_results;
    QString m_header;
};
