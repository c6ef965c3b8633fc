// A user whose folder is named outside ASCII and outside the code page, on Windows: with the
// local application data under "Zoé Ωμέγα 東京" (Greek and Japanese, which Western code page
// 1252 cannot write), the folder made, the settings written and read, and the icons cached
// and shown are all in that one folder, which admits the user alone.
#include "support/access_list_win.h"
#include "support/client_fixture.h"
#include "support/eligibility_answer.h"
#include "support/temp_config_dir.h"

#include <QtTest>
#include <cstdlib>

using namespace kestal::test;

namespace {

const QString FolderName = QString::fromUtf8("Zo\xC3\xA9 \xCE\xA9\xCE\xBC\xCE\xAD\xCE\xB3\xCE\xB1 "
                                             "\xE6\x9D\xB1\xE4\xBA\xAC");

QByteArray contentsOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestSettingsFolderWin : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { QVERIFY(waitForWorkers()); }

    void folderNamedOutsideTheCodePage() {
        FakeServices services;
        services.account = [](const RecordedRequest&) {
            return acceptedLogin("1234", "M", "Exemple");
        };
        services.eligibilityAnswer = eligibleAnswer(
            {topicLine("FACT", services.callbackUrl("/icons/facture"), "Ma facture", 0)}, "06");
        const TempConfigDir guard; // gives the variable back afterwards
        QTemporaryDir base;
        QVERIFY(QDir(base.path()).mkdir(FolderName));
        const QString home = base.filePath(FolderName);
        // The wide environment, as the program reads it and Windows keeps it.
        _wputenv_s(QString::fromLatin1(SettingsBaseVariable).toStdWString().c_str(),
                   QDir::toNativeSeparators(home).toStdWString().c_str());
        const QString folder = home + "/Application Kestal Orvane/";
        {
            TForm1 form;
            form.show();
            QCOMPARE(QString::fromStdString(form.configDirPath()), folder);
            submitLogin(form, "client@exemple.fr", "secret");
            QVERIFY(waitForWorkers());
            QCOMPARE(form.Competences.size(), 1);
            QVERIFY(!form.Competences[0].IconImage->picture().isNull());
        }
        QCOMPARE(QDir(base.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
                 QStringList{FolderName});
        QVERIFY(contentsOf(folder + "config").contains("ID=1234"));
        // The icon is cached beside the settings, in the same folder.
        QVERIFY(QDir(folder).entryList({"*.png"}, QDir::Files).size() >= 1);
        for (const QString& account : win::accessListOf(folder).admitted())
            QVERIFY2(account == win::currentUser() || account == win::System ||
                         account == win::Administrators,
                     qPrintable(account));
        // The next start reads them back from the same folder.
        TForm1 again;
        QCOMPARE(again.Label2->text(), QString("Bonjour M. Exemple"));
    }
};

QTEST_MAIN(TestSettingsFolderWin)
#include "test_settings_folder_win.moc"
