/*
 * Picks the first wanted language the program has a translation for and installs that translation
 * together with Qt's matching ones. The translators are kept in a function-static list so that a
 * later call can remove them and install others in their place.
 */
#include "app/translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <memory>
#include <vector>

QString installTranslations(const QStringList &languages, const QString &folder)
{
    // Keeps the translators alive while they are installed; the application holds only their
    // pointers.
    static std::vector<std::unique_ptr<QTranslator>> installed;
    for (const auto &translator : installed)
        QCoreApplication::removeTranslator(translator.get());
    installed.clear();

    // Each language tried with its region and without.
    auto own = std::make_unique<QTranslator>();
    QString language;
    for (const QString &name : languages) {
        const QLocale preferred(name);
        // English preferred before any translated language means the untranslated texts, so the
        // search ends here.
        if (preferred.language() == QLocale::English)
            break;
        // For "de-AT", full is "de_AT" and bare is "de", so quenlide_de_AT is tried first and then
        // quenlide_de.
        const QString full = QString(name).replace(QLatin1Char('-'), QLatin1Char('_'));
        const QString bare = full.section(QLatin1Char('_'), 0, 0);
        for (const QString &candidate : {full, bare}) {
            if (own->load(QStringLiteral("quenlide_") + candidate, folder)) {
                language = candidate;
                break;
            }
        }
        if (!language.isEmpty())
            break;
    }
    // The earlier translators are already removed, so the program is left in English.
    if (language.isEmpty())
        return QString();

    QCoreApplication::installTranslator(own.get());
    installed.push_back(std::move(own));
    // Qt's own texts, as far as Qt has them in this language.
    const QString qtFolder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    for (const char *module : {"qtbase_", "qtmultimedia_"}) {
        auto qt = std::make_unique<QTranslator>();
        // Qt's file is tried with the full language and then with its bare part; a module found
        // under neither is skipped.
        if (qt->load(QLatin1String(module) + language, qtFolder) ||
            qt->load(QLatin1String(module) + language.section(QLatin1Char('_'), 0, 0), qtFolder)) {
            QCoreApplication::installTranslator(qt.get());
            installed.push_back(std::move(qt));
        }
    }
    return language;
}
