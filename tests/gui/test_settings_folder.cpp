// The settings folder is named by the bytes its environment gives, whatever they encode:
// with a home folder whose name is not UTF-8, under a locale that is not UTF-8 either, the
// folder made, the settings written and read, and the icons cached and shown are all in
// that one folder.
#include "support/client_fixture.h"
#include "support/eligibility_answer.h"

#include <QtTest>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

using namespace kestal::test;

namespace {

// "café été" with the first "é" in Latin-1 (not UTF-8) and the second in UTF-8.
const std::string FolderName = "caf\xE9 \xC3\xA9t\xC3\xA9";

std::vector<std::string> entriesOf(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* entry = ::readdir(dir))
            if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..")
                names.emplace_back(entry->d_name);
        ::closedir(dir);
    }
    return names;
}

std::string contentsOf(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

} // namespace

class TestSettingsFolder : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { QVERIFY(waitForWorkers()); }

    void bytesOfTheFolderNameAreKept() {
        FakeServices services;
        services.account = [](const RecordedRequest&) {
            return acceptedLogin("1234", "M", "Exemple");
        };
        services.eligibilityAnswer = eligibleAnswer(
            {topicLine("FACT", services.callbackUrl("/icons/facture"), "Ma facture", 0)}, "06");
        QTemporaryDir base;
        const std::string baseBytes = QFile::encodeName(base.path()).toStdString();
        const std::string home = baseBytes + "/" + FolderName;
        QCOMPARE(::mkdir(home.c_str(), 0700), 0);
        qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(home));
        const std::string folder = home + "/Application Kestal Orvane/";
        {
            TForm1 form;
            form.show();
            QCOMPARE(form.configDirPath(), folder);
            submitLogin(form, "client@exemple.fr", "secret");
            QVERIFY(waitForWorkers());
            QCOMPARE(form.Competences.size(), 1);
            QVERIFY(!form.Competences[0].IconImage->picture().isNull());
        }
        QCOMPARE(entriesOf(baseBytes), std::vector<std::string>{FolderName});
        const std::string settings = contentsOf(folder + "config");
        QVERIFY(settings.find("ID=1234") != std::string::npos);
        struct stat st {};
        QCOMPARE(::stat(folder.c_str(), &st), 0);
        QCOMPARE(st.st_mode & 0777, 0700u);
        // The next start reads them back from the same folder.
        TForm1 again;
        QCOMPARE(again.Label2->text(), QString("Bonjour M. Exemple"));
    }
};

QTEST_MAIN(TestSettingsFolder)
#include "test_settings_folder.moc"
