// The windows in each shipped language: what they say, and that every text fits its control.
#include "app/mainwindow.h"
#include "app/startup.h"
#include "app/translations.h"
#include "fakeservices.h"
#include "results/playercontrols.h"
#include "results/playerwidget.h"
#include "results/resultswindow.h"
#include "splash/splashwindow.h"
#include "testenv.h"
#include "widgets/textprogressbar.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QStyleOption>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Each text of a fixed-size control in `window` that its control cannot show whole, measured
// with the control's own font against the room its style gives the text.
QStringList textsCutShort(QWidget *window)
{
    QStringList problems;
    // An unnamed control is reported under its parent's object name.
    const auto check = [&](QWidget *control, const QString &text, int needed, int room) {
        if (!text.isEmpty() && needed > room)
            problems << QStringLiteral("%1 \"%2\": %3 px, room for %4")
                            .arg(control->objectName().isEmpty()
                                     ? control->parentWidget()->objectName()
                                     : control->objectName(),
                                 text)
                            .arg(needed)
                            .arg(room);
    };
    // findChildren searches every descendant, so controls inside frames and group boxes are
    // measured too.
    for (QWidget *control : window->findChildren<QWidget *>()) {
        // isVisibleTo checks against the window itself, so the window need not be shown; controls
        // hidden within it are skipped.
        if (!control->isVisibleTo(window))
            continue;
        const QFontMetrics metrics = control->fontMetrics();
        QStyle *style = control->style();
        if (auto *button = qobject_cast<QAbstractButton *>(control)) {
            QStyleOptionButton option;
            option.initFrom(button);
            const auto *push = qobject_cast<QPushButton *>(button);
            // The style may take room for the default-button frame from an auto-default button's
            // contents, so the option carries that feature, as it does when the button is painted.
            if (push && push->autoDefault())
                option.features |= QStyleOptionButton::AutoDefaultButton;
            const bool isCheck = qobject_cast<QCheckBox *>(button) != nullptr;
            const QRect room = style->subElementRect(isCheck ? QStyle::SE_CheckBoxContents
                                                             : QStyle::SE_PushButtonContents,
                                                     &option, button);
            // A push button's text also needs the style's button margin; a check box's contents
            // rect already lies beside its indicator, so it gets no margin.
            const int margin = isCheck ? 0 : style->pixelMetric(QStyle::PM_ButtonMargin, &option);
            check(button, button->text(),
                  metrics.horizontalAdvance(button->text(), Qt::TextShowMnemonic) + margin,
                  room.width());
        } else if (auto *group = qobject_cast<QGroupBox *>(control)) {
            QStyleOptionGroupBox option;
            option.initFrom(group);
            option.text = group->title();
            option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
            const QRect label = style->subControlRect(QStyle::CC_GroupBox, &option,
                                                      QStyle::SC_GroupBoxLabel, group);
            // The right edge of the title's label rect plus one is the width the title reaches,
            // and it must end within the group box.
            check(group, group->title(), label.right() + 1, group->width());
        } else if (auto *bar = qobject_cast<QProgressBar *>(control)) {
            const int frame = style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, bar);
            // The bar's text has the bar's width less the frame on each side.
            check(bar, bar->text(), metrics.horizontalAdvance(bar->text()),
                  bar->width() - 2 * frame);
        } else if (auto *label = qobject_cast<QLabel *>(control); label && !label->wordWrap()) {
            check(label, label->text(), metrics.horizontalAdvance(label->text()),
                  label->contentsRect().width());
        } else if (auto *header = qobject_cast<QHeaderView *>(control)) {
            const int margin = style->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
            // Each section needs its text plus the header margin on both sides, within that
            // section's width.
            for (int section = 0; section < header->count(); ++section) {
                const QString text =
                    header->model()->headerData(section, header->orientation()).toString();
                check(header, text, metrics.horizontalAdvance(text) + 2 * margin,
                      header->sectionSize(section));
            }
        }
    }
    return problems;
}

} // namespace

class TestTranslations : public QObject {
    Q_OBJECT

private slots:
    void windowsSpeakTheLanguage_data();
    void windowsSpeakTheLanguage();
    void startsInTheDesktopsLanguage();
    void everyTextFits_data();
    void everyTextFits();

private:
    IsolatedUserDirs m_dirs;
    // An empty temporary folder, passed as the program's folder to the services' context.
    QTemporaryDir m_program;
};

void TestTranslations::windowsSpeakTheLanguage_data()
{
    // The desktop's languages in order; what "Start Converting", "Save Results", the splash's
    // check box, the box of an empty list and Qt's own "Yes" then say.
    QTest::addColumn<QString>("languages");
    QTest::addColumn<QStringList>("texts");
    const QStringList english{"Start Converting", "Save Results", "Hide this at next startup",
                              "No files added.", "&Yes"};
    const QStringList spanish{"Iniciar la conversión", "Guardar resultados",
                              "No mostrar en el próximo inicio", "No se ha añadido ningún archivo.",
                              "&Sí"};
    QTest::newRow("English") << "en" << english;
    QTest::newRow("German") << "de-DE"
                            << QStringList{"Konvertierung starten", "Ergebnisse speichern",
                                           "Beim nächsten Start nicht mehr anzeigen",
                                           "Keine Dateien hinzugefügt.", "&Ja"};
    QTest::newRow("French") << "fr-CA"
                            << QStringList{"Lancer la conversion", "Enregistrer les résultats",
                                           "Ne plus afficher au prochain démarrage",
                                           "Aucun fichier ajouté.", "&Oui"};
    QTest::newRow("Spanish") << "es" << spanish;
    // Italian is not shipped, so the next language, Spanish, is used.
    QTest::newRow("none shipped, then Spanish") << "it es" << spanish;
    // Languages are taken in order: English comes first, so German is not used although it is
    // shipped.
    QTest::newRow("English before German") << "en-GB de" << english;
}

void TestTranslations::windowsSpeakTheLanguage()
{
    QFETCH(QString, languages);
    QFETCH(QStringList, texts);
    // The space-separated list gives the desktop's languages in order.
    installTranslations(languages.split(QLatin1Char(' ')),
                        runtimeDir() + QStringLiteral("/translations"));

    FakeServices services;
    const AppContext context = services.context(m_program.path());
    MainWindow form(context);
    form.PushButton2->click(); // the list is empty
    ResultsWindow results(context, &form);
    SplashWindow splash(context);
    QMessageBox box(QMessageBox::Question, QString(), QString(),
                    QMessageBox::Yes | QMessageBox::No);
    // value(0) gives an empty string, so the comparison fails if no message was shown; "&Yes"
    // comes from Qt's own translations.
    QCOMPARE(
        QStringList({form.PushButton2->text(), results.PushButton6->text(), splash.Check1->text(),
                     services.messages.texts().value(0), box.button(QMessageBox::Yes)->text()}),
        texts);
}

void TestTranslations::startsInTheDesktopsLanguage()
{
    // Run by CTest with LANGUAGE=it:es: no Italian is shipped, so Spanish.
    if (qgetenv("LANGUAGE") != "it:es")
        QSKIP("needs LANGUAGE=it:es from the start");
    FakeServices services;
    // The window is built as at startup, so the language comes from the environment and not from
    // installTranslations.
    const auto form = makeMainWindow(services.context(runtimeDir()));
    QCOMPARE(form->PushButton2->text(), QStringLiteral("Iniciar la conversión"));
}

void TestTranslations::everyTextFits_data()
{
    // English and every language shipped.
    QTest::addColumn<QString>("language");
    QTest::newRow("en") << "en";
    const QDir shipped(runtimeDir() + QStringLiteral("/translations"));
    for (const QString &file : shipped.entryList({QStringLiteral("quenlide_*.qm")})) {
        // For example, quenlide_pt_BR.qm gives pt_BR.qm after the first '_', and chopping three
        // characters drops ".qm", leaving pt_BR.
        const QString language = file.section(QLatin1Char('_'), 1).chopped(3);
        QTest::newRow(qPrintable(language)) << language;
    }
}

void TestTranslations::everyTextFits()
{
    QFETCH(QString, language);
    installTranslations({language}, runtimeDir() + QStringLiteral("/translations"));
    FakeServices services;
    const AppContext context = services.context(m_program.path());
    MainWindow form(context);
    form.Form_Load(); // sets the list's column
    ResultsWindow results(context, &form);
    results.Form_Load();
    // The player shows an error, so the texts shown with it are measured too.
    results.WindowsMediaPlayer1->controls()->showError(QStringLiteral("broken"));
    SplashWindow splash(context);

    // All three windows are measured with the bar's first text, and the main window again with its
    // other one.
    QStringList problems = textsCutShort(&form) + textsCutShort(&results) + textsCutShort(&splash);
    // The bar's other text, with the longest count a long conversion reaches.
    form.ProgressBar1->setText(QCoreApplication::translate("ProcessRunner", "Please wait.. ") +
                               QStringLiteral("99999"));
    problems += textsCutShort(&form);
    // The second pass repeats the main window's other problems, so each is kept once.
    problems.removeDuplicates();
    // The failure message lists every text that does not fit.
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QStringLiteral("; "))));
}

QTEST_MAIN(TestTranslations)
#include "tst_translations.moc"
