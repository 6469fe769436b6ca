#include "settings/settings.h"

#include "settings/quenlideerror.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

QString settingsFilePath()
{
    // Asked every time so a changed XDG_CONFIG_HOME (tests, sandboxes) is honoured.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QLatin1Char('/') + kSettingsApplication + QStringLiteral(".conf");
}

QString ReadSetting(const QString &key, const QVariant &defaultValue)
{
    QSettings store(settingsFilePath(), QSettings::IniFormat);
    store.beginGroup(kSettingsSection);
    if (!store.contains(key))
        return defaultValue.toString();
    return store.value(key).toString();
}

void WriteSetting(const QString &key, const QString &value)
{
    const QString path = settingsFilePath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSettings store(path, QSettings::IniFormat);
    store.beginGroup(kSettingsSection);
    store.setValue(key, value);
    store.endGroup();
    store.sync();
    if (store.status() != QSettings::NoError)
        throw QuenlideError(
            QCoreApplication::translate("Settings", "Cannot save the setting \"%1\" to %2.")
                .arg(key, path));
}
