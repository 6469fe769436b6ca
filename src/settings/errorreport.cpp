#include "settings/errorreport.h"

QString errorReportText(const QString &locationLabel, int lineNumber, const QString &description)
{
    return description + QStringLiteral("\r\n") + locationLabel + QStringLiteral("at line ") +
           QString::number(lineNumber) + QStringLiteral("\r\r") +
           QStringLiteral("Please email screenshot of this message to ") + kSupportAddress;
}

void ReportError(MessageBoxes &messages, QWidget *parent, const QString &locationLabel,
                 int lineNumber, const QString &description)
{
    MessageRequest request;
    request.parent = parent;
    request.title = QStringLiteral("Application Error");
    request.text = errorReportText(locationLabel, lineNumber, description);
    request.buttons = MessageButtons::Ok;
    request.icon = MessageIcon::Warning;
    messages.show(request);
}

QString handlerLabel(const QString &window, const QString &handler)
{
    return QStringLiteral("in Lorvanet11/7/2013.") + window + QLatin1Char('.') + handler +
           QLatin1Char(' ');
}

void TrappingHandler::report(int lineNumber, const QString &description)
{
    ++m_failures;
    ReportError(m_messages, m_parent, m_label, lineNumber, description);
}
