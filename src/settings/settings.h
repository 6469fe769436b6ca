#pragma once

#include <QString>
#include <QVariant>

// Per-user preferences, kept as text under application "Tallowick", section "Quenlide".
// The store is $XDG_CONFIG_HOME/Tallowick.conf (INI), looked up anew on every access.

inline const QString kSettingsApplication = QStringLiteral("Tallowick");
inline const QString kSettingsSection = QStringLiteral("Quenlide");

// The stored text of the key; the default (as text) only when the key was never written.
QString ReadSetting(const QString &key, const QVariant &defaultValue);
// Stores the text and flushes it to disk at once; throws QuenlideError when it cannot.
void WriteSetting(const QString &key, const QString &value);

QString settingsFilePath();
