#include "settings/errorreport.h"

#include <QCoreApplication>

QString errorReportText(const QString &locationLabel, int lineNumber, const QString &description)
{
    // The label stays as it is in every language: a reported label leads to its code.
    return description + QStringLiteral("\r\n") + locationLabel +
           QCoreApplication::translate("ErrorReport", "at line %1").arg(lineNumber) +
           QStringLiteral("\r\r") +
           QCoreApplication::translate("ErrorReport",
                                       "Please email screenshot of this message to %1")
               .arg(kSupportAddress);
}

void ReportError(MessageBoxes &messages, QWidget *parent, const QString &locationLabel,
                 int lineNumber, const QString &description)
{
    MessageRequest request;
    request.parent = parent;
    request.title = QCoreApplication::translate("ErrorReport", "Application Error");
    request.text = errorReportText(locationLabel, lineNumber, description);
    request.buttons = MessageButtons::Ok;
    request.icon = MessageIcon::Warning;
    messages.open(request);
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
