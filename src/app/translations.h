#pragma once

#include <QString>
#include <QStringList>

// The language of the program's texts and of Qt's own (the buttons of its boxes, its dialogs):
// the first of the user's `languages` ("de-AT", "fr"; most wanted first, as
// QLocale::uiLanguages() gives them) that the program has a translation for, provided no
// language before it is English; English otherwise. Installs the program's translation from
// `folder` ("quenlide_<language>.qm") and Qt's for the same language, in place of what an
// earlier call installed, and returns the language ("de"), or "" for English.
QString installTranslations(const QStringList &languages, const QString &folder);
