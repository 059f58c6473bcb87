// The names in the memo's folder that the program takes for its own: the temporaries a killed
// save leaves (removed at start-up), and the sync engines' conflict copies of memo.txt (merged
// into the memo). A name taken wrongly is a user's file removed or merged.
#include "conflictcopy.h"
#include "leftovers.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestFolderNames : public QObject
{
    Q_OBJECT

private slots:
    void leftovers_data();
    void leftovers();
    void conflictCopies_data();
    void conflictCopies();
};

// Accepted rows are of two kinds: the backup's link name followed by digits, or one of three file
// names followed by a dot and six letters or digits in mixed case. The refused rows mostly change
// one thing in an accepted name, so a failing row points to the rule that broke.
void TestFolderNames::leftovers_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("leftover");

    QTest::newRow("the backup's link") << u"backup.txt.link-12345"_s << true;
    QTest::newRow("a link with no process id") << u"backup.txt.link-"_s << false;
    QTest::newRow("a link with a letter in it") << u"backup.txt.link-12a"_s << false;
    QTest::newRow("memo.txt's temporary") << u"memo.txt.aB3xYz"_s << true;
    QTest::newRow("backup.txt's temporary") << u"backup.txt.xY1234"_s << true;
    QTest::newRow("setting.ini's temporary") << u"setting.ini.qW1e2R"_s << true;
    // In "ab3xyZ" the final Z is the sole capital, so a check that stopped one character early
    // would miss it.
    QTest::newRow("its capital last") << u"memo.txt.ab3xyZ"_s << true;
    QTest::newRow("no capital") << u"memo.txt.backup"_s << false;
    // "Backup" has six letters, but its one capital comes first, as in a word a user might type,
    // so it must be kept.
    QTest::newRow("a capital only first") << u"memo.txt.Backup"_s << false;
    QTest::newRow("capitals only") << u"memo.txt.OLD123"_s << false;
    // "aB3xY" and, in the next row, "aB3xYzz" differ from the accepted "aB3xYz" only in length.
    QTest::newRow("five characters") << u"memo.txt.aB3xY"_s << false;
    QTest::newRow("seven characters") << u"memo.txt.aB3xYzz"_s << false;
    QTest::newRow("not a letter or digit") << u"memo.txt.aB-xYz"_s << false;
    QTest::newRow("another file's") << u"notes.txt.aB3xYz"_s << false;
    // Case counts here, while the conflict copies below are matched in any case.
    QTest::newRow("another case") << u"Memo.txt.aB3xYz"_s << false;
    QTest::newRow("memo.txt itself") << u"memo.txt"_s << false;
}

void TestFolderNames::leftovers()
{
    QFETCH(QString, name);
    QFETCH(bool, leftover);
    QCOMPARE(Leftovers::isLeftover(name), leftover);
}

void TestFolderNames::conflictCopies_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("copy");

    QTest::newRow("Syncthing's")
        << u"memo.sync-conflict-20261214-101010-ABCDEFG.txt"_s << true;
    QTest::newRow("Syncthing's, another case") << u"MEMO.SYNC-CONFLICT-X.TXT"_s << true;
    // Nothing is needed between the last hyphen and ".txt", but the hyphen itself is:
    // "memo.sync-conflict.txt" is refused below.
    QTest::newRow("Syncthing's, shortest") << u"memo.sync-conflict-.txt"_s << true;
    QTest::newRow("Nextcloud's") << u"memo (conflicted copy 2026-12-14 101010).txt"_s << true;
    QTest::newRow("Dropbox's") << u"memo (pc's conflicted copy 2026-12-14).txt"_s << true;
    QTest::newRow("another case") << u"memo (Conflicted Copy).txt"_s << true;
    QTest::newRow("memo.txt itself") << u"memo.txt"_s << false;
    QTest::newRow("no conflict") << u"memo.sync-conflict.txt"_s << false;
    QTest::newRow("a copy, not a conflict") << u"memo (copy).txt"_s << false;
    // The name must end in ".txt", so a copy renamed with ".merged" is not taken for a conflict
    // copy again.
    QTest::newRow("moved aside") << u"memo.sync-conflict-x.txt.merged"_s << false;
    QTest::newRow("another file's") << u"notes (conflicted copy).txt"_s << false;
    QTest::newRow("no closing bracket") << u"memo (conflicted copy.txt"_s << false;
    // Both the brackets and the words are present, so looking for each separately would wrongly
    // accept this name; the words have to stand inside.
    QTest::newRow("the words outside the brackets") << u"memo () conflicted copy.txt"_s << false;
}

void TestFolderNames::conflictCopies()
{
    QFETCH(QString, name);
    QFETCH(bool, copy);
    QCOMPARE(ConflictCopy::IsCopyOfMemo(name), copy);
}

// Both functions are given plain names and no files are created, so the tests run without an
// application object.
QTEST_APPLESS_MAIN(TestFolderNames)
#include "tst_foldernames.moc"
