#pragma once

#include "widgets/accessaids.h"

#include <QStringList>

class InputList;

// The input list shown as a one-column report: removal on double-click and Delete, and drops of
// local files and folders from a file manager.
class InputListView : public FocusFramedTreeView {
    Q_OBJECT

public:
    explicit InputListView(QWidget *parent = nullptr);

    // The selected row (0-based), or -1.
    int selectedRow() const;

    // Local paths offered by a drag, in the source's order; empty when it offers no local file.
    // Files whose names are not text in the file-name encoding have no path; `leftOut`, when
    // given, receives how many there are.
    static QStringList localFiles(const QMimeData *data, int *leftOut = nullptr);

signals:
    void removeSelectedRequested();
    // `leftOut`: dropped files that have no path (see localFiles()).
    void filesDropped(const QStringList &paths, int leftOut);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    // Whether the drag under way offers a local file (one without a path too, so that the drop
    // can say why it was not added), decided as it enters: reading its paths
    // may ask the source program each time, too slow for every move of the pointer.
    bool m_dragAcceptable = false;
};
