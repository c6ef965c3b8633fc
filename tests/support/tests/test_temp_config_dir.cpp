/*
 * Checks how a TempConfigDir treats the environment and its settings file. One test runs twice,
 * with the settings base variable set and unset beforehand, and compares the state before the
 * object with the state after it. The other reads the file before it was written, then after each
 * of two writes.
 */
#include "support/temp_config_dir.h"

#include <QDir>
#include <QtTest>

using namespace kestal::test;

class TestTempConfigDir : public QObject {
    Q_OBJECT

private slots:
    void pointsXdgConfigHomeAtItselfAndRestores_data();
    void pointsXdgConfigHomeAtItselfAndRestores();
    void writesAndReadsTheSettingsFile();
};

void TestTempConfigDir::pointsXdgConfigHomeAtItselfAndRestores_data() {
    QTest::addColumn<bool>("wasSet");
    QTest::newRow("previously set") << true;
    QTest::newRow("previously unset") << false;
}

void TestTempConfigDir::pointsXdgConfigHomeAtItselfAndRestores() {
    QFETCH(bool, wasSet);
    if (wasSet)
        qputenv(SettingsBaseVariable, "/somewhere/else");
    else
        qunsetenv(SettingsBaseVariable);
    {
        // The inner block destroys the object before the checks below, which look at what its
        // destructor left behind.
        TempConfigDir dir;
        const QString base = qEnvironmentVariable(SettingsBaseVariable);
        QVERIFY(QDir(base).exists());
        QCOMPARE(dir.configDir(), base + "/Application Kestal Orvane/");
        QCOMPARE(dir.configFile(), dir.configDir() + "config");
    }
    QCOMPARE(qEnvironmentVariableIsSet(SettingsBaseVariable), wasSet);
    if (wasSet)
        QCOMPARE(qEnvironmentVariable(SettingsBaseVariable), QString("/somewhere/else"));
}

void TestTempConfigDir::writesAndReadsTheSettingsFile() {
    TempConfigDir dir;
    QCOMPARE(dir.readConfig(), QString());
    // A letter outside ASCII shows a lossy conversion.
    const QString text = QString::fromUtf8("[Config]\nName=M. Lef\xC3\xA8vre\n");
    dir.writeConfig(text);
    QCOMPARE(dir.readConfig(), text);
    // Shorter than the first text, so appending or a leftover tail would fail.
    dir.writeConfig("[Config]\n");
    QCOMPARE(dir.readConfig(), QString("[Config]\n"));
}

QTEST_GUILESS_MAIN(TestTempConfigDir)
#include "test_temp_config_dir.moc"
