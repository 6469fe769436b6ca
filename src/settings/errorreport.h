#pragma once

#include "platform/services.h"
#include "settings/quenlideerror.h"

#include <QString>
#include <exception>
#include <utility>

inline const QString kSupportAddress = QStringLiteral("support@quenlide.example.com");

// The text of the error report box.
QString errorReportText(const QString &locationLabel, int lineNumber, const QString &description);

// Opens the error report box; the caller goes on at once.
void ReportError(MessageBoxes &messages, QWidget *parent, const QString &locationLabel,
                 int lineNumber, const QString &description);

// "in Lorvanet11/7/2013.<window>.<handler> "
QString handlerLabel(const QString &window, const QString &handler);

// A button handler written as numbered steps: a step that fails shows the error report box with
// the handler's label and the step's number, and the handler goes on with its next step.
class TrappingHandler {
public:
    TrappingHandler(MessageBoxes &messages, QWidget *parent, QString locationLabel)
        : m_messages(messages), m_parent(parent), m_label(std::move(locationLabel))
    {
    }

    // Runs one step; returns true when it completed.
    template <typename Step> bool step(int lineNumber, Step &&run)
    {
        try {
            std::forward<Step>(run)();
            return true;
        } catch (const QuenlideError &error) {
            report(lineNumber, error.description());
        } catch (const std::exception &error) {
            report(lineNumber, QString::fromLocal8Bit(error.what()));
        } catch (...) {
            report(lineNumber, QString());
        }
        return false;
    }

    // A test step: a failure counts as "true", i.e. execution goes into the guarded branch,
    // which is the step after the failed one.
    template <typename Test> bool test(int lineNumber, Test &&check)
    {
        bool result = true;
        step(lineNumber, [&] { result = std::forward<Test>(check)(); });
        return result;
    }

    int failures() const { return m_failures; }
    const QString &label() const { return m_label; }

private:
    void report(int lineNumber, const QString &description);

    MessageBoxes &m_messages;
    QWidget *m_parent;
    QString m_label;
    int m_failures = 0;
};
