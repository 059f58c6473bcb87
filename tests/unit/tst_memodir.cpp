// Which folder holds the memo: beside the program for a portable install, the user's data
// folder for a program installed into the system.
#include "exename.h"
#include "memodir.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <pwd.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Readable, writable and searchable by its owner only.
bool isPrivateFolder(const QString &path)
{
    // Masks, not an equality test, because permissions() also reports what the current user may
    // do, in bits of their own that would spoil a plain comparison.
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup
        | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    const QFile::Permissions owner = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    const QFile::Permissions mode = QFileInfo(path).permissions();
    // The owner needs all three bits, while one bit of group or others is enough to fail: 0700
    // passes, 0750 and 0600 do not.
    return QFileInfo(path).isDir() && (mode & owner) == owner && !(mode & others);
}

} // namespace

class TestMemoDir : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void folderFor_data();
    void folderFor();
    void followsTheProgramsOwnFile();
    void makesMissingFoldersPrivate();
    void leavesAnExistingFolderAlone();
    void homeWithoutHOME();
};

// Qt Test calls this after each test function and each data row, also when a check failed and
// returned early. The place and the program's name outlive a test, so they are put back here.
void TestMemoDir::cleanup()
{
    SetMemoPlace(MemoPlace::BesideProgram);
    SetExeName(QString());
}

void TestMemoDir::folderFor_data()
{
    QTest::addColumn<MemoPlace>("place");
    QTest::addColumn<QString>("exeName");
    QTest::addColumn<QString>("xdgDataHome");
    QTest::addColumn<QString>("home");
    QTest::addColumn<QString>("expected");

    const auto beside = MemoPlace::BesideProgram;
    const auto data = MemoPlace::UserDataFolder;
    const QString exe = u"/home/u/memo/velmora"_s;
    // "/x" is there to be passed over: a portable install takes its folder from the program's path
    // alone.
    QTest::newRow("portable: the program's folder") << beside << exe << u"/x"_s << u"/home/u"_s
                                                    << u"/home/u/memo/"_s;
    QTest::newRow("portable, also under /usr/bin")
        << beside << u"/usr/bin/velmora"_s << QString() << u"/home/u"_s << u"/usr/bin/"_s;
    QTest::newRow("system: XDG_DATA_HOME") << data << u"/usr/bin/velmora"_s << u"/d/data"_s
                                           << u"/home/u"_s << u"/d/data/velmora/"_s;
    // The slash already there must not be doubled, as the results are compared as text.
    QTest::newRow("system: XDG_DATA_HOME with a trailing slash")
        << data << exe << u"/d/data/"_s << u"/home/u"_s << u"/d/data/velmora/"_s;
    QTest::newRow("system: unset XDG_DATA_HOME")
        << data << exe << QString() << u"/home/u"_s << u"/home/u/.local/share/velmora/"_s;
    // "data" would otherwise depend on the folder the program was started from, so the result is
    // the same as with the variable unset.
    QTest::newRow("system: relative XDG_DATA_HOME is ignored")
        << data << exe << u"data"_s << u"/home/u"_s << u"/home/u/.local/share/velmora/"_s;
    QTest::newRow("system: root's home") << data << u"/usr/bin/velmora"_s << QString()
                                         << u"/root"_s << u"/root/.local/share/velmora/"_s;
}

void TestMemoDir::folderFor()
{
    QFETCH(MemoPlace, place);
    QFETCH(QString, exeName);
    QFETCH(QString, xdgDataHome);
    QFETCH(QString, home);
    QFETCH(QString, expected);
    QCOMPARE(MemoDirFor(place, exeName, xdgDataHome, home), expected);
}

void TestMemoDir::followsTheProgramsOwnFile()
{
    QTemporaryDir scratch;
    // Symbolic links in the temporary path are resolved first, since the folder is compared as
    // text below.
    const QString data = QFileInfo(scratch.path()).canonicalFilePath();
    qputenv("XDG_DATA_HOME", data.toUtf8());
    SetExeName(u"/opt/memo/velmora"_s);
    // XDG_DATA_HOME is already set here and must not count until the place is switched. The second
    // call then has to follow the switch within the same process.
    QCOMPARE(MemoDir(), u"/opt/memo/"_s);
    SetMemoPlace(MemoPlace::UserDataFolder);
    QCOMPARE(MemoDir(), data + u"/velmora/"_s);
    qunsetenv("XDG_DATA_HOME");
}

void TestMemoDir::makesMissingFoldersPrivate()
{
    QTemporaryDir scratch;
    // Two levels are missing, "share" and "velmora" in it; both have to be created, and both
    // private.
    const QString dir = scratch.path() + u"/share/velmora/"_s;
    QVERIFY(MakeMemoDir(dir));
    QVERIFY(isPrivateFolder(dir));
    QVERIFY(isPrivateFolder(scratch.path() + u"/share"_s));
    // A folder that is already there counts as success, so a repeated call does no harm.
    QVERIFY(MakeMemoDir(dir));
}

void TestMemoDir::leavesAnExistingFolderAlone()
{
    QTemporaryDir scratch;
    // Mode 0705, unlike the 0700 given to new folders: if MakeMemoDir tightened an existing
    // folder, the read bit for others would be gone below.
    QFile::setPermissions(scratch.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                              | QFile::ReadOther | QFile::ExeOther);
    QVERIFY(MakeMemoDir(scratch.path()));
    QVERIFY(QFileInfo(scratch.path()).permissions() & QFile::ReadOther);
    // A file in the way is no folder.
    QFile file(scratch.path() + u"/file"_s);
    // Opening for writing creates the file, so the path asked for next runs through a regular file
    // and cannot be made.
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(!MakeMemoDir(file.fileName() + u"/velmora"_s));
}

// Without HOME, or with a relative one, the home is the user database's, as the C library's
// users find it; never the root folder that QDir::homePath() gives then.
void TestMemoDir::homeWithoutHOME()
{
    const QByteArray saved = qgetenv("HOME");
    // getpwuid() returns storage that a later lookup may overwrite, so the expected home is copied
    // into a string before HomeFolder() is called.
    const passwd *entry = ::getpwuid(::getuid());
    // No entry, no folder in it, or "/" as the folder all mean no home: an empty string is
    // expected.
    const QString expected = entry && entry->pw_dir && QString::fromLocal8Bit(entry->pw_dir) != u"/"_s
        ? QFile::decodeName(entry->pw_dir) : QString();
    qunsetenv("HOME");
    QCOMPARE(HomeFolder(), expected);
    qputenv("HOME", "relative/home");
    QCOMPARE(HomeFolder(), expected);
    // An absolute HOME comes before the user database.
    qputenv("HOME", "/home/someone");
    QCOMPARE(HomeFolder(), u"/home/someone"_s);
    qputenv("HOME", saved);
}

QTEST_GUILESS_MAIN(TestMemoDir)
#include "tst_memodir.moc"
