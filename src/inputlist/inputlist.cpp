#include "inputlist/inputlist.h"

#include <QApplication>
#include <QIcon>
#include <QStyle>

InputList::InputList(QObject *parent) : QAbstractListModel(parent) {}

void InputList::AddInputFile(const QString &path)
{
    const int row = count();
    beginInsertRows(QModelIndex(), row, row);
    m_paths.append(path);
    m_states.append(RowState());
    endInsertRows();
}

void InputList::removeInputRow(int row)
{
    if (row < 0 || row >= count())
        return;
    beginRemoveRows(QModelIndex(), row, row);
    m_paths.removeAt(row);
    m_states.removeAt(row);
    endRemoveRows();
}

void InputList::clear()
{
    if (m_paths.isEmpty())
        return;
    beginResetModel();
    m_paths.clear();
    m_states.clear();
    endResetModel();
}

void InputList::setHeaderText(const QString &text)
{
    m_header = text;
    emit headerDataChanged(Qt::Horizontal, 0, 0);
}

void InputList::setRowState(int row, ConversionState state, int percent, const QString &note)
{
    if (row < 0 || row >= count())
        return;
    m_states[row] = RowState{state, percent, note};
    const QModelIndex changed = index(row, 0);
    emit dataChanged(changed, changed,
                     {Qt::DecorationRole, Qt::ToolTipRole, Qt::AccessibleDescriptionRole});
}

QString InputList::stateText(int row) const
{
    const RowState &state = m_states.at(row);
    switch (state.state) {
    case ConversionState::None:
        return QString();
    case ConversionState::Waiting:
        return tr("Waiting to be converted");
    case ConversionState::Converting:
        return state.percent < 0 ? tr("Converting") : tr("Converting: %1 %").arg(state.percent);
    case ConversionState::Converted:
        return tr("Converted");
    case ConversionState::ConvertedInPart:
        return tr("Converted only in part: %1").arg(state.note);
    case ConversionState::NotConverted:
        return tr("Not converted: %1").arg(state.note);
    }
    return QString();
}

namespace {

// The theme's icon where the desktop has one, else the style's own.
QIcon stateIcon(ConversionState state)
{
    QStyle *style = QApplication::style();
    switch (state) {
    case ConversionState::None:
        return QIcon();
    case ConversionState::Waiting:
        return QIcon::fromTheme(QStringLiteral("appointment-soon"),
                                style->standardIcon(QStyle::SP_ArrowRight));
    case ConversionState::Converting:
        return QIcon::fromTheme(QStringLiteral("media-playback-start"),
                                style->standardIcon(QStyle::SP_MediaPlay));
    case ConversionState::Converted:
        return QIcon::fromTheme(QStringLiteral("emblem-ok"),
                                style->standardIcon(QStyle::SP_DialogApplyButton));
    case ConversionState::ConvertedInPart:
        return QIcon::fromTheme(QStringLiteral("dialog-warning"),
                                style->standardIcon(QStyle::SP_MessageBoxWarning));
    case ConversionState::NotConverted:
        return QIcon::fromTheme(QStringLiteral("dialog-error"),
                                style->standardIcon(QStyle::SP_MessageBoxCritical));
    }
    return QIcon();
}

} // namespace

int InputList::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant InputList::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= count())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return m_paths.at(index.row());
    case Qt::DecorationRole: {
        // Looked up once: a theme look-up on every paint of every row would cost.
        const ConversionState state = m_states.at(index.row()).state;
        if (state == ConversionState::None)
            return {};
        QIcon &icon = m_icons[size_t(state)];
        if (icon.isNull())
            icon = stateIcon(state);
        return icon;
    }
    case Qt::ToolTipRole:
    case Qt::AccessibleDescriptionRole:
        if (const QString text = stateText(index.row()); !text.isEmpty())
            return text;
        return {};
    default:
        return {};
    }
}

QVariant InputList::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && section == 0 && role == Qt::DisplayRole)
        return m_header;
    return QAbstractListModel::headerData(section, orientation, role);
}
