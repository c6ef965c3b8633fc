// Reading the topic list of an eligibility answer: which lines are topics and which groups,
// where each entry hangs in the tree, the icon file names, and the lines that stop the read.
#include "service/callback/topic_list.h"
#include "service/unreadable_answer.h"

#include <QtTest>

using namespace kestal;

namespace {

// MD5 digests worked out apart from the program (md5sum of the icon names).
const QString PhoneIcon = "b1d8337a65112af0c72267958a83a4b0.png";     // phone_33x30.png
const QString CompteIcon = "6a33bc32cbd41b45e071f53b18a18aba.png";    // compte_33x30.png
// The name left when a stem ends in /: nothing stands before the suffix.
const QString BareIcon = "db1dc5a6427da80f1c5a34d28e0cd137.png";      // _33x30.png
const QString BIcon = "9d8bad26c7cb52ae69317b45ed9d4699.png";         // b_33x30.png
// The word null is still hashed as a stem, in the case it came in, so null and NULL give two
// digests.
const QString NullIcon = "b2e565b6e7b6371d1cbe44743e565f1d.png";      // null_33x30.png
const QString UpperNullIcon = "077bdfea8764a0bbba3def8d08d37621.png"; // NULL_33x30.png

// "parent|level|code|title|icon file"
QString entry(int parent, int level, const QString& code, const QString& title,
              const QString& iconFile = PhoneIcon) {
    // The three strings go in through one arg call, which replaces %3, %4 and %5 in a single pass:
    // a % marker inside a title stays plain text.
    return QStringLiteral("%1|%2|%3|%4|%5").arg(parent).arg(level).arg(code, title, iconFile);
}

KeyValueIndex answerOf(const QByteArray& text) {
    return KeyValueIndex(text.toStdString());
}

// An answer of `count` topics of level 0.
QByteArray topics(int count) {
    QByteArray text = "Statut:OK\n";
    for (int n = 1; n <= count; ++n)
        text += "Comp" + QByteArray::number(n) + ":C" + QByteArray::number(n) + ";phone;T;0\n";
    return text;
}

// The entries read, or {"unreadable"} when the read stops.
QStringList read(const QByteArray& text, LevelGroups& groups) {
    // Only UnreadableAnswer becomes {"unreadable"}; another exception reaches QtTest and fails the
    // test. The marker cannot be mistaken for an entry, since an entry string holds four | signs.
    // iconUrl is left out here and has a test of its own.
    try {
        QStringList out;
        for (const TopicEntry& e : readTopicList(answerOf(text), groups))
            out << entry(e.ParentIndex, e.Level, QString::fromStdString(e.Code),
                         QString::fromStdString(e.Title), QString::fromStdString(e.IconFile));
        return out;
    } catch (const UnreadableAnswer&) {
        return {"unreadable"};
    }
}

} // namespace

// QtTest runs the private slots as tests. A slot with a _data twin runs once for each row that the
// twin adds.
class TestTopicList : public QObject {
    Q_OBJECT

private slots:
    void readingRules_data();
    void readingRules();
    void iconUrlOfEachLine();
    void entryLimit_data();
    void entryLimit();
    void failedReadLeavesGroupsAlone();
};

void TestTopicList::readingRules_data() {
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<int>("earlierLevel1Group"); // LevelGroups[1] left by an earlier list
    QTest::addColumn<QStringList>("expected");
    const QStringList unreadable{"unreadable"};

    // The read follows the numbers up from Comp1, so a lone Comp2 is not reached.
    QTest::newRow("no Comp1: empty list")
        << QByteArray("Statut:OK\nComp2:C;phone;T;0") << 0 << QStringList{};
    QTest::newRow("Comp3 missing ends the list")
        << QByteArray("Comp1:C1;phone;Factures;0\nComp2:C2;phone;Livraison;0\n"
                      "Comp4:C4;phone;Perdu;0")
        << 0 << QStringList{entry(-1, 0, "C1", "Factures"), entry(-1, 0, "C2", "Livraison")};
    // Four words are code, icon stem, title and level. The parent of a level-1 entry is slot 0,
    // which must be 0 here although the test leaves 5 in it.
    QTest::newRow("four words: topic") << QByteArray("Comp1:C1;phone;Mot de passe;1") << 0
                                       << QStringList{entry(0, 1, "C1", "Mot de passe")};
    // Empty words are dropped before counting: phone, Mon compte and 0 remain, the stem, title and
    // level of a group. A group has no code.
    QTest::newRow("three words with a doubled ;: group")
        << QByteArray("Comp1:phone;;Mon compte;0") << 0
        << QStringList{entry(-1, 0, "", "Mon compte")};
    QTest::newRow("leading and trailing ; add no word")
        << QByteArray("Comp1:;;phone;Mon compte;;0;") << 0
        << QStringList{entry(-1, 0, "", "Mon compte")};
    // Only exactly four words, or null as the second word, make a topic. Here the fifth word makes
    // it a group, and C7 and 9 are ignored.
    QTest::newRow("five words: group of the first three")
        << QByteArray("Comp1:phone;Mon compte;0;C7;9") << 0
        << QStringList{entry(-1, 0, "", "Mon compte")};
    QTest::newRow("null second word: topic") << QByteArray("Comp1:C9;null;Autre;0;x") << 0
                                             << QStringList{entry(-1, 0, "C9", "Autre", NullIcon)};
    QTest::newRow("NULL in upper case: topic")
        << QByteArray("Comp1:C9;NULL;Autre;0;x") << 0
        << QStringList{entry(-1, 0, "C9", "Autre", UpperNullIcon)};
    // Read as a topic, the line has no fourth word to give a level; read as a group, its level
    // would be Autre. It is unreadable either way.
    QTest::newRow("NULL with an empty level")
        << QByteArray("Comp1:C9;NULL;Autre") << 0 << unreadable;
    // Parents are zero-based positions in the list. A group of level n puts its position in slot
    // n, and an entry of level n takes its parent from slot n-1, or -1 at level 0. Commandes, at
    // position 2, fills slot 1, so Retard gets parent 2. Magasin at level 0 does not clear that
    // slot, so Suivi, after it, still gets 2.
    QTest::newRow("tree") << QByteArray("Comp1:phone;Compte;0\n"
                                        "Comp2:C2;phone;Mot de passe;1\n"
                                        "Comp3:phone;Commandes;1\n"
                                        "Comp4:C4;phone;Retard;2\n"
                                        "Comp5:phone;Magasin;0\n"
                                        "Comp6:C6;phone;Horaires;1\n"
                                        "Comp7:C7;phone;Autre;0\n"
                                        "Comp8:C8;phone;Suivi;2")
                          << 0
                          << QStringList{
                                 entry(-1, 0, "", "Compte"),   entry(0, 1, "C2", "Mot de passe"),
                                 entry(0, 1, "", "Commandes"), entry(2, 2, "C4", "Retard"),
                                 entry(-1, 0, "", "Magasin"),  entry(4, 1, "C6", "Horaires"),
                                 entry(-1, 0, "C7", "Autre"),  entry(2, 2, "C8", "Suivi")};
    // Aide fills slot 0 only. Level 2 looks in slot 1, which still holds the 7 of the earlier
    // list.
    QTest::newRow("level 2 under a level-0 group: earlier list's level-1 group")
        << QByteArray("Comp1:phone;Aide;0\nComp2:C2;phone;Question;2") << 7
        << QStringList{entry(-1, 0, "", "Aide"), entry(7, 2, "C2", "Question")};
    QTest::newRow("level 2 under a level-0 group: no earlier list")
        << QByteArray("Comp1:phone;Aide;0\nComp2:C2;phone;Question;2") << 0
        << QStringList{entry(-1, 0, "", "Aide"), entry(0, 2, "C2", "Question")};
    // The parent comes from slot 9, still 0 from the zeroed groups.
    QTest::newRow("level 10 is the deepest")
        << QByteArray("Comp1:C1;phone;T;10") << 0 << QStringList{entry(0, 10, "C1", "T")};
    // One bad level spoils the whole list: the good Comp1 is not returned either.
    QTest::newRow("level 11") << QByteArray("Comp1:C1;phone;T;0\nComp2:C2;phone;T;11") << 0
                              << unreadable;
    QTest::newRow("level -1") << QByteArray("Comp1:C1;phone;T;-1") << 0 << unreadable;
    QTest::newRow("level x") << QByteArray("Comp1:phone;T;x") << 0 << unreadable;
    QTest::newRow("level 1.5") << QByteArray("Comp1:phone;T;1.5") << 0 << unreadable;
    QTest::newRow("group of two words") << QByteArray("Comp1:phone;T") << 0 << unreadable;
    // Colons after the first one stay in the value, and the file name is built from what follows
    // the last /, here phone.
    QTest::newRow("icon stem a URL with a port")
        << QByteArray("Comp1:C1;http://127.0.0.1:81/icons/phone;T;0") << 0
        << QStringList{entry(-1, 0, "C1", "T")};
    QTest::newRow("icon stem without /") << QByteArray("Comp1:C1;compte;T;0") << 0
                                         << QStringList{entry(-1, 0, "C1", "T", CompteIcon)};
    QTest::newRow("icon stem ending in /") << QByteArray("Comp1:C1;http://h/icons/;T;0") << 0
                                           << QStringList{entry(-1, 0, "C1", "T", BareIcon)};
    QTest::newRow("doubled / in the stem")
        << QByteArray("Comp1:C1;a//b;T;0") << 0 << QStringList{entry(-1, 0, "C1", "T", BIcon)};
}

void TestTopicList::readingRules() {
    QFETCH(QByteArray, answer);
    QFETCH(int, earlierLevel1Group);
    QFETCH(QStringList, expected);
    LevelGroups groups{};
    // No row expects 5 as a parent, so a slot 0 that was not reset would show at once.
    groups[0] = 5; // slot 0 starts at 0 for every list
    groups[1] = earlierLevel1Group;
    QCOMPARE(read(answer, groups), expected);
}

void TestTopicList::iconUrlOfEachLine() {
    QStringList urls;
    LevelGroups groups{};
    for (const TopicEntry& e :
         readTopicList(answerOf("Comp1:http://h:81/i/phone;Compte;0\nComp2:C2;compte;T;1"), groups))
        urls << QString::fromStdString(e.iconUrl);
    // The URL keeps the whole stem and only gains the suffix, so a stem without a host stays
    // relative. The inner parentheses keep the macro from splitting its arguments at the comma
    // inside the braces.
    QCOMPARE(urls, (QStringList{"http://h:81/i/phone_33x30.png", "compte_33x30.png"}));
}

void TestTopicList::entryLimit_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("expected"); // entries read, -1: unreadable
    QTest::newRow("at the limit") << MaxTopicEntries << MaxTopicEntries;
    // A list that is too long is refused whole, not cut to the limit.
    QTest::newRow("one over the limit") << MaxTopicEntries + 1 << -1;
    QTest::newRow("thousands") << 5000 << -1;
}

void TestTopicList::entryLimit() {
    QFETCH(int, count);
    QFETCH(int, expected);
    LevelGroups groups{};
    const QStringList entries = read(topics(count), groups);
    // The cast makes both sides int, as QCOMPARE wants one type.
    QCOMPARE(entries == QStringList{"unreadable"} ? -1 : int(entries.size()), expected);
}

// A list that cannot be read changes nothing that a later list builds on.
void TestTopicList::failedReadLeavesGroupsAlone() {
    LevelGroups groups{};
    // Filled with 7, the slots betray any write: resetting slot 0, or storing positions 0 and 1 of
    // the two good groups before the level z stops the read, would change them.
    groups.fill(7);
    const LevelGroups before = groups;
    QCOMPARE(read("Comp1:grp;Groupe;0\nComp2:grp;Sous-groupe;1\nComp3:C;x;T;z", groups),
             QStringList{"unreadable"});
    QVERIFY(groups == before);
}

QTEST_GUILESS_MAIN(TestTopicList)
#include "test_topic_list.moc"
