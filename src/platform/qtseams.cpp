/*
 * Implements the blocking seams on Qt widgets: the message box, text prompt, file dialog and
 * folder picker each run a nested exec() and return its answer, with an ArrowOverBox alive for the
 * whole run so the program's pointer shows the arrow rather than the hourglass. Message and prompt
 * texts pass through displayText so carriage-return line breaks display. The desktop opener hands
 * the URL to QDesktopServices, and the random source reseeds a 64-bit Mersenne Twister by mixing
 * the time of day into its current output.
 */
#include "platform/qtseams.h"

#include "platform/programpointer.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QGuiApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QTime>

// Texts use carriage returns as line breaks; the widgets break lines on line feeds.
static QString displayText(QString text)
{
    // Pairs are replaced first, so "a\r\nb" becomes "a\nb" and not "a\n\nb".
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
        .replace(QLatin1Char('\r'), QLatin1Char('\n'));
}

MessageAnswer QtMessageBoxes::show(const MessageRequest &request)
{
    QMessageBox box(request.parent);
    box.setWindowModality(Qt::ApplicationModal);
    box.setWindowTitle(request.title);
    box.setTextFormat(Qt::PlainText);
    box.setText(displayText(request.text));
    if (!request.details.isEmpty())
        box.setDetailedText(request.details);
    switch (request.icon) {
    case MessageIcon::None:
        box.setIcon(QMessageBox::NoIcon);
        break;
    case MessageIcon::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case MessageIcon::Warning:
        box.setIcon(QMessageBox::Warning);
        break;
    case MessageIcon::Critical:
        box.setIcon(QMessageBox::Critical);
        break;
    case MessageIcon::Question:
        box.setIcon(QMessageBox::Question);
        break;
    }
    if (request.buttons == MessageButtons::YesNo) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        // Any default other than No, including the struct's Ok default, makes Yes the default
        // button.
        box.setDefaultButton(request.defaultButton == MessageAnswer::No ? QMessageBox::No
                                                                        : QMessageBox::Yes);
    } else {
        box.setStandardButtons(QMessageBox::Ok);
    }
    // A long operation's hourglass shows over every window; over the box the user must answer
    // the ordinary arrow shows instead, as over the dialogs below.
    const ArrowOverBox arrow;
    const int answer = box.exec();
    switch (answer) {
    case QMessageBox::Yes:
        return MessageAnswer::Yes;
    case QMessageBox::No:
        return MessageAnswer::No;
    default:
        // Any other result, such as the box closed without pressing a button, counts as No for a
        // Yes/No box and Ok otherwise.
        return request.buttons == MessageButtons::YesNo ? MessageAnswer::No : MessageAnswer::Ok;
    }
}

QString QtTextPrompt::ask(QWidget *parent, const QString &prompt, const QString &title,
                          const QString &defaultText)
{
    bool ok = false;
    const ArrowOverBox arrow;
    const QString answer = QInputDialog::getText(parent, title, displayText(prompt),
                                                 QLineEdit::Normal, defaultText, &ok);
    // getText leaves ok false on cancel, so a cancel returns the same empty string as an accepted
    // empty entry.
    return ok ? answer : QString();
}

QStringList QtFileDialog::openFiles(QWidget *parent, const QString &title, const QString &filter)
{
    QFileDialog dialog(parent, title, QString(), filter);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // Qt's own dialog matches "*.wmv" without regard to case, so CLIP.WMV is offered too.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setFilter(dialog.filter() & ~QDir::CaseSensitive);
    const ArrowOverBox arrow;
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles();
}

QString QtFolderPicker::pickFolder(QWidget *parent, const QString &title)
{
    const ArrowOverBox arrow;
    // An empty string comes back when the user cancels.
    return QFileDialog::getExistingDirectory(
        parent, title, QString(), QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
}

void QtDesktopOpener::open(const QUrl &url)
{
    QDesktopServices::openUrl(url);
}

void TimeSeededRandom::seedFromTimeOfDay()
{
    const QTime now = QTime::currentTime();
    // For example, 12:00:00.250 gives 43200.25 seconds, which the seed below turns back into
    // 43200250 ms.
    const double seconds = now.msecsSinceStartOfDay() / 1000.0;
    // Mixing the seed into the running state keeps digits drawn within one clock tick distinct.
    std::seed_seq seq{static_cast<std::uint64_t>(m_engine()),
                      static_cast<std::uint64_t>(seconds * 1000.0)};
    m_engine.seed(seq);
}

double TimeSeededRandom::next()
{
    // 53 bits fill a double's mantissa, giving a value in [0, 1) built from the engine's 64-bit
    // outputs.
    return std::generate_canonical<double, 53>(m_engine);
}
