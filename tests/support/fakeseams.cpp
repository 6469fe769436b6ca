#include "fakeseams.h"

MessageAnswer FakeMessageBoxes::show(const MessageRequest &request)
{
    shown.append(request);
    if (onShow)
        onShow(request);
    if (!answers.isEmpty())
        return answers.takeFirst();
    return request.buttons == MessageButtons::YesNo ? request.defaultButton : MessageAnswer::Ok;
}

QStringList FakeMessageBoxes::texts() const
{
    QStringList result;
    for (const MessageRequest &request : shown)
        result.append(request.text);
    return result;
}

QString FakeTextPrompt::ask(QWidget *, const QString &prompt, const QString &title,
                            const QString &defaultText)
{
    calls.append({prompt, title, defaultText});
    return answers.isEmpty() ? QString() : answers.takeFirst();
}

QStringList FakeFileDialog::openFiles(QWidget *, const QString &title, const QString &filter)
{
    calls.append({title, filter});
    return answers.isEmpty() ? QStringList() : answers.takeFirst();
}

QString FakeFolderPicker::pickFolder(QWidget *, const QString &title)
{
    titles.append(title);
    if (onPick)
        onPick();
    return answers.isEmpty() ? QString() : answers.takeFirst();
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
