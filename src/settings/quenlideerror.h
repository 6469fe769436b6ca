#pragma once

#include <QString>
#include <stdexcept>

// A failing step throws this with a description the user can read in the error report box.
class QuenlideError : public std::runtime_error {
public:
    explicit QuenlideError(const QString &description)
        : std::runtime_error(description.toStdString()), m_description(description)
    {
    }
    QString description() const { return m_description; }

private:
    QString m_description;
};
