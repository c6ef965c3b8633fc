// Where a click in the topic menu leads: the rows shown, the back arrow's target and hint,
// and the menu path afterwards, over one small tree and a few malformed lists.
#include "service/callback/menu_navigation.h"

#include <QtTest>

using namespace kestal;

// Columns added with addColumn are stored through Qt's meta-type system, which has to know these
// two types. The macro must stand outside any namespace.
Q_DECLARE_METATYPE(std::vector<std::int32_t>)
Q_DECLARE_METATYPE(kestal::MenuPath)

namespace {

// 0 group "Ma commande" (top)
//   1 topic "Suivre ma commande"
//   2 group "Retours"
//     3 topic "Retourner un produit"
// 4 topic "Ma facture" (top)
// 5 group "Vide" (top), with nothing below it
const std::vector<MenuPlace> Tree = {{-1, 0}, {0, 1}, {0, 1}, {2, 2}, {-1, 0}, {-1, 0}};

// Fills the path from the top level down; the entries behind the given ones keep what MenuPath{}
// gives them. The copy does not check the length, so the list must not be longer than the path.
MenuPath pathOf(std::initializer_list<std::int32_t> opened) {
    MenuPath path{};
    std::copy(opened.begin(), opened.end(), path.begin());
    return path;
}

} // namespace

class TestMenuNavigation : public QObject {
    Q_OBJECT

private slots:
    // Each place in the tree holds its parent's index, with -1 for none, and its depth. Among the
    // columns, -1 as clicked, opened or backTarget means the top level.
    void moves_data() {
        QTest::addColumn<MenuPath>("before");
        QTest::addColumn<int>("clicked");
        QTest::addColumn<int>("opened");
        QTest::addColumn<std::vector<std::int32_t>>("rows");
        QTest::addColumn<int>("backTarget");
        QTest::addColumn<MenuPath>("after");
        using Rows = std::vector<std::int32_t>;
        QTest::newRow("the top level")
            << pathOf({}) << -1 << -1 << Rows{0, 4, 5} << -1 << pathOf({});
        QTest::newRow("a top-level group")
            << pathOf({}) << 0 << 0 << Rows{1, 2} << -1 << pathOf({0});
        // Place 2 has depth 1, so it goes into the path's second entry. The rows are the places
        // whose parent is 2, which is just 3, and the arrow leads to the entry before, 0.
        QTest::newRow("a group one level down")
            << pathOf({0}) << 2 << 2 << Rows{3} << 0 << pathOf({0, 2});
        QTest::newRow("a topic two levels down: no rows, back to its group")
            << pathOf({0, 2}) << 3 << 3 << Rows{} << 2 << pathOf({0, 2, 3});
        // Place 4 has depth 0 and replaces only the first entry. The old 2 behind it stays: deeper
        // entries are not cleared, so they say nothing about where the menu is now.
        QTest::newRow("a top-level topic")
            << pathOf({0, 2}) << 4 << 4 << Rows{} << -1 << pathOf({4, 2});
        // Going back is an ordinary click on the group. It writes 2 over the same 2, leaves the 3
        // behind it, and finds its own target in the first entry.
        QTest::newRow("the back arrow to a group shows it again")
            << pathOf({0, 2, 3}) << 2 << 2 << Rows{3} << 0 << pathOf({0, 2, 3});
        QTest::newRow("an empty group: its title only")
            << pathOf({}) << 5 << 5 << Rows{} << -1 << pathOf({5});
        // The list has six places, so 42 is treated like -1: the top level is shown and the path
        // stays as it was.
        QTest::newRow("an index past the list leads to the top")
            << pathOf({0}) << 42 << -1 << Rows{0, 4, 5} << -1 << pathOf({0});
        // The target comes from the path, not from the parent in the tree. Topic 3 has depth 2, so
        // the second entry decides; it holds 17 instead of 2, lies past the six places, and gives
        // -1. The wrong entry is not repaired in the path.
        QTest::newRow("a path entry past the list: back to the top")
            << pathOf({0, 17}) << 3 << 3 << Rows{} << -1 << pathOf({0, 17, 3});
    }
    // The rows and the path are compared inside QVERIFY, so a failure there shows the expression
    // but not the differing values.
    void moves() {
        QFETCH(MenuPath, before);
        QFETCH(int, clicked);
        QFETCH(int, opened);
        QFETCH(std::vector<std::int32_t>, rows);
        QFETCH(int, backTarget);
        QFETCH(MenuPath, after);
        const MenuMove move = moveInMenu(Tree, before, clicked);
        QCOMPARE(move.opened, opened);
        QVERIFY(move.rows == rows);
        QCOMPARE(move.backTarget, backTarget);
        QVERIFY(move.path == after);
    }

    // Both parents lie outside this two-place list and neither is -1, so nothing belongs to the
    // top level. The result is an empty menu, not an exception.
    void listWithoutTopLevel() {
        const std::vector<MenuPlace> orphans = {{3, 1}, {7, 2}};
        QVERIFY(moveInMenu(orphans, MenuPath{}, -1).rows.empty());
    }

    // A plain literal put into a row becomes a QString read as UTF-8, just as fromStdString does,
    // so the accented letters compare equal only while this source is saved as UTF-8.
    void texts_data() {
        QTest::addColumn<QString>("actual");
        QTest::addColumn<QString>("expected");
        // With true as first argument the title is not used, which the word "ignored" would reveal
        // if it appeared.
        QTest::newRow("back to the top")
            << QString::fromStdString(backArrowHint(true, "ignored")) << "Revenir à l'accueil";
        QTest::newRow("back to a group")
            << QString::fromStdString(backArrowHint(false, "Ma commande"))
            << "Revenir au menu \"Ma commande\"";
        QTest::newRow("confirmation")
            << QString::fromStdString(confirmationText("612345678"))
            << "Vous allez être recontacté par un conseiller Orvane\nau numéro suivant : "
               "\n\n612345678\n\nSouhaitez-vous lancer le rappel ?";
        // The number is inserted as text without a check, so -1 appears in the question like any
        // other number.
        QTest::newRow("confirmation without a number")
            << QString::fromStdString(confirmationText("-1"))
            << "Vous allez être recontacté par un conseiller Orvane\nau numéro suivant : "
               "\n\n-1\n\nSouhaitez-vous lancer le rappel ?";
    }
    void texts() {
        QFETCH(QString, actual);
        QFETCH(QString, expected);
        QCOMPARE(actual, expected);
    }
};

QTEST_GUILESS_MAIN(TestMenuNavigation)
#include "test_menu_navigation.moc"
