#include "fakeservices.h"

#include <QCoreApplication>
#include <QWidget>

void FakeAnswers::later(QWidget *parent, std::function<void()> answer)
{
    m_waiting.enqueue({parent != nullptr, parent, std::move(answer)});
    if (!m_answering) {
        m_answering = true;
        QMetaObject::invokeMethod(
            &m_context, [this] { answerNext(); }, Qt::QueuedConnection);
    }
}

void FakeAnswers::answerNext()
{
    const Waiting next = m_waiting.dequeue();
    if (!next.hadParent || next.parent)
        next.answer();
    if (m_waiting.isEmpty())
        m_answering = false;
    else
        QMetaObject::invokeMethod(
            &m_context, [this] { answerNext(); }, Qt::QueuedConnection);
}

void FakeMessageBoxes::open(const MessageRequest &request,
                            std::function<void(MessageAnswer)> answered)
{
    shown.append(request);
    if (onShow)
        onShow(request);
    MessageAnswer answer =
        request.buttons == MessageButtons::YesNo ? request.defaultButton : MessageAnswer::Ok;
    if (!answers.isEmpty())
        answer = answers.takeFirst();
    m_answers.later(request.parent, [answer, answered = std::move(answered)] {
        if (answered)
            answered(answer);
    });
}

QStringList FakeMessageBoxes::texts() const
{
    QStringList result;
    for (const MessageRequest &request : shown)
        result.append(request.text);
    return result;
}

void FakeTextPrompt::ask(QWidget *parent, const QString &prompt, const QString &title,
                         const QString &defaultText, std::function<void(const QString &)> answered)
{
    calls.append({prompt, title, defaultText});
    m_answers.later(parent, [answer = answers.isEmpty() ? QString() : answers.takeFirst(),
                             answered = std::move(answered)] { answered(answer); });
}

void FakeFileDialog::openFiles(QWidget *parent, const QString &title, const QString &filter,
                               std::function<void(const QStringList &)> chosen)
{
    calls.append({title, filter});
    m_answers.later(parent, [answer = answers.isEmpty() ? QStringList() : answers.takeFirst(),
                             chosen = std::move(chosen)] { chosen(answer); });
}

void FakeFolderPicker::pickFolder(QWidget *parent, const QString &title,
                                  std::function<void(const QString &)> picked)
{
    titles.append(title);
    if (onPick)
        onPick();
    m_answers.later(parent, [this, answer = answers.isEmpty() ? QString() : answers.takeFirst(),
                             picked = std::move(picked)] {
        picked(answer);
        if (onPicked)
            onPicked();
    });
}

double FakeRandom::next()
{
    return values.isEmpty() ? fallback : values.takeFirst();
}

qint64 FakeClock::monotonicMs()
{
    const qint64 value = now;
    now += advancePerRead;
    return value;
}
