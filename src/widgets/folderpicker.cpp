#include "widgets/folderpicker.h"

QString BrowseForFolder(FolderPicker &picker, QWidget *owner, const QString &title)
{
    return picker.pickFolder(owner, title);
}
