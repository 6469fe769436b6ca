#pragma once

#include "util/conversionstate.h"

#include <QAbstractListModel>
#include <QIcon>
#include <QList>
#include <QStringList>
#include <array>

// The ordered list of source files the next run converts. A row's value is its text, the full
// path as the adder built it; duplicates are allowed and nothing is checked. Beside the text a
// row shows where it stands in the latest run (an icon, and the same in words as its tooltip and
// accessible description) until the list is cleared or the next run takes it.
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
    // `percent` of a file converting (-1 while unknown); `note`: the cause of a file not
    // converted, or what was converted of one converted only in part.
    void setRowState(int row, ConversionState state, int percent = -1,
                     const QString &note = QString());
    ConversionState rowState(int row) const { return m_states.at(row).state; }
    // The row's state in words, as its tooltip and accessible description give it.
    QString stateText(int row) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    struct RowState {
        ConversionState state = ConversionState::None;
        int percent = -1;
        QString note;
    };
    QStringList m_paths;
    QList<RowState> m_states;             // in step with m_paths
    mutable std::array<QIcon, 6> m_icons; // by state
    QString m_header;
};
