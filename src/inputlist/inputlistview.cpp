#include "inputlist/inputlistview.h"

#include <QDragEnterEvent>
#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMimeData>
#include <QUrl>

InputListView::InputListView(QWidget *parent) : FocusFramedTreeView(parent)
{
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true); // keeps 100,000 rows cheap
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTextElideMode(Qt::ElideNone);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(QHeaderView::Interactive);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DropOnly);
    setDropIndicatorShown(false);
}

int InputListView::selectedRow() const
{
    if (!selectionModel())
        return -1;
    const QModelIndexList rows = selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

QStringList InputListView::localFiles(const QMimeData *data, int *leftOut)
{
    QStringList paths;
    if (leftOut)
        *leftOut = 0;
    if (!data || !data->hasUrls())
        return paths;
    const QList<QUrl> urls = data->urls();
    for (const QUrl &url : urls) {
        const QString path = url.toLocalFile();
        if (!url.isLocalFile() || path.isEmpty())
            continue;
        // The address carries the name's bytes; decoded, those that are not text are lost.
        const QByteArray bytes =
            QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
        if (QFile::encodeName(url.path(QUrl::FullyDecoded)) == bytes)
            paths.append(path);
        else if (leftOut)
            ++*leftOut;
    }
    return paths;
}

void InputListView::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Delete) {
        emit removeSelectedRequested();
        event->accept();
        return;
    }
    FocusFramedTreeView::keyPressEvent(event);
}

void InputListView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The press before the double-click already selected the row under the pointer. Only the
    // primary button removes: a right or middle double-click is never meant that way.
    if (event->button() == Qt::LeftButton)
        emit removeSelectedRequested();
    event->accept();
}

void InputListView::dragEnterEvent(QDragEnterEvent *event)
{
    int leftOut = 0;
    m_dragAcceptable = !localFiles(event->mimeData(), &leftOut).isEmpty() || leftOut > 0;
    if (!m_dragAcceptable) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
}

void InputListView::dragMoveEvent(QDragMoveEvent *event)
{
    // The view's own handling scrolls a long list while the drag nears its edge; whether the
    // drop is taken is decided here, not by the model.
    FocusFramedTreeView::dragMoveEvent(event);
    if (!m_dragAcceptable) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
}

void InputListView::dropEvent(QDropEvent *event)
{
    // What the source offers at the drop is what is added.
    stopAutoScroll();
    int leftOut = 0;
    const QStringList paths = localFiles(event->mimeData(), &leftOut);
    if (paths.isEmpty() && leftOut == 0) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    emit filesDropped(paths, leftOut);
}
