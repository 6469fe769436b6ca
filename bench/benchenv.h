#pragma once

#include <QFile>
#include <QTemporaryDir>

// A benchmark's windows draw offscreen unless a platform is named, and what they store goes to a
// private folder for as long as this object lives, away from the user's own settings.
class BenchmarkEnvironment {
public:
    BenchmarkEnvironment()
    {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config.path()));
    }

private:
    QTemporaryDir m_config;
};
