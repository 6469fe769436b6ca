#pragma once

#include <QAbstractListModel>
#include <QStringList>

// The ordered list of source files the next run converts. A row holds only its text, the full
// path as the adder built it; duplicates are allowed and nothing is checked.
class InputList : public QAbstractListModel {
    Q_OBJECT

public:
    explicit InputList(QObject *parent = nullptr);

    // Appends one row at the current end.
    void AddInputFile(const QString &path);
    // Removes row `row` (0-based); an index out of range does nothing.
    void removeInputRow(int row);
    void clear();

    int count() const { return static_cast<int>(m_paths.size()); }
    // Text of row `row` (0-based).
    QString text(int row) const { return m_paths.at(row); }
    const QStringList &paths() const { return m_paths; }

    void setHeaderText(const QString &text);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QStringList m_paths;
    QString m_header;
};
