#include "platform/qtservices.h"

#include "platform/overridepointer.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QGuiApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QTime>

// Texts use carriage returns as line breaks; the widgets break lines on line feeds.
static QString displayText(QString text)
{
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
        .replace(QLatin1Char('\r'), QLatin1Char('\n'));
}

// Shows `dialog` application-modal, as the dialogs' own exec() would, but returns at once;
// `finished` runs with its result. The dialog deletes itself once closed, or goes with its
// parent, and then no longer counts as a box for the pointer.
static void openDialog(QDialog *dialog, std::function<void(int)> finished)
{
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::ApplicationModal);
    OverridePointer::boxOpened();
    QObject::connect(dialog, &QObject::destroyed, [] { OverridePointer::boxClosed(); });
    QObject::connect(dialog, &QDialog::finished, dialog, std::move(finished));
    dialog->show();
}

static QMessageBox::Icon boxIcon(MessageIcon icon)
{
    switch (icon) {
    case MessageIcon::Information:
        return QMessageBox::Information;
    case MessageIcon::Warning:
        return QMessageBox::Warning;
    case MessageIcon::Critical:
        return QMessageBox::Critical;
    case MessageIcon::Question:
        return QMessageBox::Question;
    case MessageIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

static QMessageBox *makeBox(const MessageRequest &request, QWidget *parent)
{
    auto *box = new QMessageBox(parent);
    box->setWindowTitle(request.title);
    box->setTextFormat(Qt::PlainText);
    box->setText(displayText(request.text));
    if (!request.details.isEmpty())
        box->setDetailedText(request.details);
    box->setIcon(boxIcon(request.icon));
    if (request.buttons == MessageButtons::YesNo) {
        box->setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box->setDefaultButton(request.defaultButton == MessageAnswer::No ? QMessageBox::No
                                                                         : QMessageBox::Yes);
    } else {
        box->setStandardButtons(QMessageBox::Ok);
    }
    return box;
}

void QtMessageBoxes::open(const MessageRequest &request,
                          std::function<void(MessageAnswer)> answered)
{
    m_waiting.enqueue({request, request.parent, std::move(answered)});
    showNext();
}

void QtMessageBoxes::showNext()
{
    while (!m_boxOpen && !m_waiting.isEmpty()) {
        Waiting next = m_waiting.dequeue();
        if (next.request.parent && !next.parent)
            continue;
        QMessageBox *box = makeBox(next.request, next.parent);
        m_boxOpen = true;
        // Once it has gone, answered or with its parent, the next box may show; not from
        // within the deletion of a window whose other boxes are yet to go.
        QObject::connect(box, &QObject::destroyed, [this] {
            m_boxOpen = false;
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [this] { showNext(); }, Qt::QueuedConnection);
        });
        const bool yesNo = next.request.buttons == MessageButtons::YesNo;
        openDialog(box, [box, yesNo, answered = std::move(next.answered)](int) {
            const QMessageBox::StandardButton pressed = box->standardButton(box->clickedButton());
            const MessageAnswer answer = pressed == QMessageBox::Yes  ? MessageAnswer::Yes
                                         : pressed == QMessageBox::No ? MessageAnswer::No
                                         : yesNo                      ? MessageAnswer::No
                                                                      : MessageAnswer::Ok;
            if (answered)
                answered(answer);
        });
    }
}

void QtTextPrompt::ask(QWidget *parent, const QString &prompt, const QString &title,
                       const QString &defaultText, std::function<void(const QString &)> answered)
{
    auto *dialog = new QInputDialog(parent);
    dialog->setWindowTitle(title);
    dialog->setLabelText(displayText(prompt));
    dialog->setTextEchoMode(QLineEdit::Normal);
    dialog->setTextValue(defaultText);
    openDialog(dialog, [dialog, answered = std::move(answered)](int result) {
        answered(result == QDialog::Accepted ? dialog->textValue() : QString());
    });
}

void QtFileDialog::openFiles(QWidget *parent, const QString &title, const QString &filter,
                             std::function<void(const QStringList &)> chosen)
{
    auto *dialog = new QFileDialog(parent, title, QString(), filter);
    dialog->setFileMode(QFileDialog::ExistingFiles);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    // Qt's own dialog matches "*.wmv" without regard to case, so CLIP.WMV is offered too.
    dialog->setOption(QFileDialog::DontUseNativeDialog, true);
    dialog->setFilter(dialog->filter() & ~QDir::CaseSensitive);
    openDialog(dialog, [dialog, chosen = std::move(chosen)](int result) {
        chosen(result == QDialog::Accepted ? dialog->selectedFiles() : QStringList());
    });
}

void QtFolderPicker::pickFolder(QWidget *parent, const QString &title,
                                std::function<void(const QString &)> picked)
{
    auto *dialog = new QFileDialog(parent, title);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOptions(QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
    openDialog(dialog, [dialog, picked = std::move(picked)](int result) {
        picked(result == QDialog::Accepted ? dialog->selectedFiles().value(0) : QString());
    });
}

void QtDesktopOpener::open(const QUrl &url)
{
    QDesktopServices::openUrl(url);
}

void TimeSeededRandom::seedFromTimeOfDay()
{
    const QTime now = QTime::currentTime();
    const double seconds = now.msecsSinceStartOfDay() / 1000.0;
    // Mixing the seed into the running state keeps digits drawn within one clock tick distinct.
    std::seed_seq seq{static_cast<std::uint64_t>(m_engine()),
                      static_cast<std::uint64_t>(seconds * 1000.0)};
    m_engine.seed(seq);
}

double TimeSeededRandom::next()
{
    return std::generate_canonical<double, 53>(m_engine);
}
