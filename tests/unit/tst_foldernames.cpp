// The names in the memo's folder that the program takes for its own: the temporaries a killed
// save leaves (removed at start-up), and the sync engines' conflict copies of memo.txt and
// setting.ini (taken in, then removed). A name taken wrongly is a user's file removed.
#include "conflictcopy.h"
#include "leftovers.h"

#include <QTest>

using namespace Qt::StringLiterals;

// Checks the name tests of Leftovers and ConflictCopy on plain strings; no file is made or
// touched. Each table pairs a name with the expected answer, and most of the refused names miss an
// accepted one by a single detail. The conflict-copy rows serve twice: conflictCopies() asks about
// the memo name as given, then rewrites it into the matching settings name and expects the same
// answer.
class TestFolderNames : public QObject
{
    Q_OBJECT

private slots:
    void leftovers_data();
    void leftovers();
    void conflictCopies_data();
    void conflictCopies();
};

void TestFolderNames::leftovers_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("leftover");

    QTest::newRow("memo.txt's temporary") << u"memo.txt.velmora-aB3xYz"_s << true;
    QTest::newRow("backup.txt's temporary") << u"backup.txt.velmora-xy1234"_s << true;
    QTest::newRow("setting.ini's temporary") << u"setting.ini.velmora-QW1E2R"_s << true;
    // Exactly six letters or digits must follow the marker: five and seven are refused, and so is
    // aB-xYz, which has six characters but one is a hyphen.
    QTest::newRow("five characters") << u"memo.txt.velmora-aB3xY"_s << false;
    QTest::newRow("seven characters") << u"memo.txt.velmora-aB3xYzz"_s << false;
    QTest::newRow("not a letter or digit") << u"memo.txt.velmora-aB-xYz"_s << false;
    QTest::newRow("another file's") << u"notes.txt.velmora-aB3xYz"_s << false;
    // Leftover names are matched by exact case, unlike the conflict copies below, which are
    // accepted in any case.
    QTest::newRow("another case") << u"Memo.txt.velmora-aB3xYz"_s << false;
    QTest::newRow("memo.txt itself") << u"memo.txt"_s << false;
    // A user's own copies, named as people name them.
    QTest::newRow("a user's copy") << u"memo.txt.myCopy"_s << false;
    // iPhone, like myCopy above and winXP1 below, is itself six letters or digits, so the velmora-
    // marker has to be what tells a leftover from a user's copy.
    QTest::newRow("a phone's copy") << u"memo.txt.iPhone"_s << false;
    QTest::newRow("an old machine's settings") << u"setting.ini.winXP1"_s << false;
    QTest::newRow("a backup named with a year") << u"backup.txt.link-2024"_s << false;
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
    // Nothing need follow the last hyphen, but that hyphen must be there: "memo.sync-conflict.txt"
    // below is refused.
    QTest::newRow("Syncthing's, shortest") << u"memo.sync-conflict-.txt"_s << true;
    QTest::newRow("Nextcloud's") << u"memo (conflicted copy 2026-12-14 101010).txt"_s << true;
    QTest::newRow("Dropbox's") << u"memo (pc's conflicted copy 2026-12-14).txt"_s << true;
    QTest::newRow("another case") << u"memo (Conflicted Copy).txt"_s << true;
    QTest::newRow("memo.txt itself") << u"memo.txt"_s << false;
    QTest::newRow("no conflict") << u"memo.sync-conflict.txt"_s << false;
    QTest::newRow("a copy, not a conflict") << u"memo (copy).txt"_s << false;
    QTest::newRow("moved aside by an older version") << u"memo.sync-conflict-x.txt.merged"_s
                                                     << false;
    QTest::newRow("another file's") << u"notes (conflicted copy).txt"_s << false;
    QTest::newRow("no closing bracket") << u"memo (conflicted copy.txt"_s << false;
    QTest::newRow("the words outside the brackets") << u"memo () conflicted copy.txt"_s << false;
}

void TestFolderNames::conflictCopies()
{
    QFETCH(QString, name);
    QFETCH(bool, copy);
    QCOMPARE(ConflictCopy::IsCopyOfMemo(name), copy);
    // The same names with the settings file's stem and extension are its copies.
    QString settings = name;
    // Names that do not both start with memo and end with .txt, such as the notes and .merged
    // rows, have no settings twin and skip this step.
    if (settings.startsWith(u"memo"_s, Qt::CaseInsensitive)
        && settings.endsWith(u".txt"_s, Qt::CaseInsensitive)) {
        // Swaps the four letters of the stem and cuts the four of the extension: "memo (Conflicted
        // Copy).txt" becomes "setting (Conflicted Copy)", and .ini is added in the call below.
        settings.replace(0, 4, u"setting"_s).chop(4);
        QCOMPARE(ConflictCopy::IsCopyOfSettings(settings + u".ini"_s), copy);
    }
    // Uses the untouched name: a copy of the memo must not pass for one of the settings.
    QVERIFY(!ConflictCopy::IsCopyOfSettings(name));
}

QTEST_APPLESS_MAIN(TestFolderNames)
#include "tst_foldernames.moc"
