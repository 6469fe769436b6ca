#include "settings/quenlideerror.h"
#include "settings/settings.h"
#include "testenv.h"

#include <QProcess>
#include <QtTest>

// Run as a child with "--write KEY VALUE" it stores one value and exits, so that a test can show
// that what one process writes the next one reads.
class TestSettings : public QObject {
    Q_OBJECT

private slots:
    void init() { m_dirs.resetSettings(); }
    void absentKeyGivesDefault_data();
    void absentKeyGivesDefault();
    void writtenValueReadsBack_data();
    void writtenValueReadsBack();
    void storedUnderApplicationAndSection();
    void valuesSurviveTheProcess();
    void unwritableStoreThrows();

private:
    IsolatedUserDirs m_dirs;
};

void TestSettings::absentKeyGivesDefault_data()
{
    QTest::addColumn<QVariant>("defaultValue");
    QTest::addColumn<QString>("expected");
    QTest::newRow("number") << QVariant(0) << "0";
    QTest::newRow("text") << QVariant(QStringLiteral("/home/u/Desktop/")) << "/home/u/Desktop/";
}

void TestSettings::absentKeyGivesDefault()
{
    QFETCH(QVariant, defaultValue);
    QFETCH(QString, expected);
    QCOMPARE(ReadSetting(QStringLiteral("ShowAgain"), defaultValue), expected);
}

void TestSettings::writtenValueReadsBack_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::newRow("extension") << "Extension"
                               << "wmv";
    QTest::newRow("empty stays empty") << "Output Folder"
                                       << "";
    QTest::newRow("blanks and unicode") << "Output Folder"
                                        << "/home/ü s/Vidéos/";
    QTest::newRow("ini special characters") << "Output Folder"
                                            << "/a;b=c,d\"e#f[g]/";
    QTest::newRow("flag") << "ShowAgain"
                          << "1";
}

void TestSettings::writtenValueReadsBack()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    WriteSetting(key, QStringLiteral("earlier")); // a later write replaces it
    WriteSetting(key, value);
    QCOMPARE(ReadSetting(key, QStringLiteral("default")), value);
}

void TestSettings::storedUnderApplicationAndSection()
{
    WriteSetting(QStringLiteral("Extension"), QStringLiteral("mp4"));
    QCOMPARE(settingsFilePath(), m_dirs.configHome() + QStringLiteral("/Tallowick.conf"));
    QFile file(settingsFilePath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    QVERIFY2(text.contains("[Quenlide]"), text.constData());
    QVERIFY2(text.contains("Extension=mp4"), text.constData());
}

void TestSettings::valuesSurviveTheProcess()
{
    QProcess child;
    child.start(
        QCoreApplication::applicationFilePath(),
        {QStringLiteral("--write"), QStringLiteral("Output Folder"), QStringLiteral("/x/")});
    QVERIFY(child.waitForFinished(30000));
    QCOMPARE(child.exitCode(), 0);
    QCOMPARE(ReadSetting(QStringLiteral("Output Folder"), QString()), QStringLiteral("/x/"));
}

void TestSettings::unwritableStoreThrows()
{
    // A config home below an ordinary file cannot be created, even by root.
    const QString blocker = m_dirs.home() + QStringLiteral("/blocker");
    QVERIFY(writeFile(blocker, "x"));
    const QByteArray old = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(blocker + QStringLiteral("/config")));
    bool threw = false;
    try {
        WriteSetting(QStringLiteral("Extension"), QStringLiteral("wmv"));
    } catch (const QuenlideError &error) {
        threw = true;
        QVERIFY(error.description().contains(QStringLiteral("Extension")));
    }
    qputenv("XDG_CONFIG_HOME", old);
    QVERIFY(threw);
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc == 4 && qstrcmp(argv[1], "--write") == 0) {
        WriteSetting(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
        return 0;
    }
    TestSettings test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_settings.moc"
