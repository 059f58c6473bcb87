// The backup copy as the memo makes it: CopyFileA with the platform's hard link.
#include "filecopy.h"
#include "hardlink.h"
#include "memofile.h"

#include "../support/scratchfiles.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

#include <optional>

using namespace Qt::StringLiterals;
using ScratchFiles::FileSizeLimit;
using ScratchFiles::readBytes;
using ScratchFiles::setReadOnly;
using ScratchFiles::writeBytes;

// Runs one data-driven test of CopyFileA with HardLinkOver passed in, over the ways a backup can
// succeed or fail. The row's kind decides how copy() sets up the memo, the old backup and the size
// limit before its single call. The result, the bytes of both files and the number of files in the
// folder are then checked, so a failed copy must leave the old backup whole.
class TestBackupCopy : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void copy_data();
    void copy();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_memo;
    QString m_backup;
};

// Qt Test calls this before each row, so every row starts in a new folder. The paths are set again
// because the "full" row moves m_memo elsewhere.
void TestBackupCopy::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_memo = m_dir->filePath(u"memo.txt"_s);
    m_backup = m_dir->filePath(u"backup.txt"_s);
}

void TestBackupCopy::copy_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("copied");

    QTest::newRow("replaces the backup") << u"replace"_s << true;
    QTest::newRow("creates the backup") << u"create"_s << true;
    QTest::newRow("empty memo") << u"empty"_s << true;
    QTest::newRow("no memo file") << u"no source"_s << false;
    QTest::newRow("memo.txt is a folder") << u"source folder"_s << false;
    QTest::newRow("read-only backup") << u"read-only"_s << false;
    QTest::newRow("fail if it exists") << u"fail if exists"_s << false;
    // A hard link needs no room for the data; a copy from another file system does.
    QTest::newRow("disk full, same folder") << u"full link"_s << true;
    QTest::newRow("disk full, copy from another file system") << u"full"_s << false;
}

void TestBackupCopy::copy()
{
    QFETCH(QString, kind);
    QFETCH(bool, copied);

    // 11 bytes times 20000 is 220000, well over the 65536-byte limit of the disk-full rows.
    const QByteArray memo = kind == u"empty" ? QByteArray()
                                             : QByteArray("memo line\r\n").repeated(20000);
    const QByteArray oldBackup("old backup");
    QTemporaryDir otherFileSystem(u"/dev/shm/velmora-test-XXXXXX"_s);
    // An exact match, so "full link" keeps its memo beside the backup. A hard link cannot cross
    // file systems, so the device numbers must differ for this row to need a real copy.
    if (kind == u"full") {
        struct stat here = {}, there = {};
        if (!otherFileSystem.isValid() || ::stat(QFile::encodeName(m_dir->path()), &here) != 0
            || ::stat(QFile::encodeName(otherFileSystem.path()), &there) != 0
            || here.st_dev == there.st_dev)
            QSKIP("no second file system to copy from");
        m_memo = otherFileSystem.filePath(u"memo.txt"_s);
    }
    if (kind == u"source folder")
        QVERIFY(QDir(m_dir->path()).mkdir(u"memo.txt"_s));
    else if (kind != u"no source")
        writeBytes(m_memo, memo);
    if (kind != u"create")
        writeBytes(m_backup, oldBackup);
    if (kind == u"read-only")
        setReadOnly(m_backup, true);

    bool result = false;
    {
        std::optional<FileSizeLimit> limit;
        if (kind.startsWith(u"full"))
            limit.emplace(64 * 1024);
        result = CopyFileA(m_memo, m_backup, kind == u"fail if exists", HardLinkOver);
    }
    QCOMPARE(result, copied);
    QCOMPARE(readBytes(m_backup), copied ? memo : oldBackup);
    if (kind != u"source folder" && kind != u"no source")
        QCOMPARE(readBytes(m_memo), memo);
    // A stray temporary would raise the count. Only backup.txt counts when the memo is missing, is
    // a folder (QDir::Files passes over it) or lies on the other file system.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden).size(),
             kind == u"source folder" || kind == u"no source" || kind == u"full" ? 1 : 2);
    // The next save replaces the memo; the backup keeps what it had.
    if (copied) {
        // Hard-linked names share one file, so a save that wrote into memo.txt in place would
        // change the backup too.
        MemoFile::save(m_memo, QByteArray("saved again"));
        // A missing file reads as no bytes, as an empty memo's backup does.
        QVERIFY(QFileInfo::exists(m_backup));
        QCOMPARE(readBytes(m_backup), memo);
    }
}

QTEST_GUILESS_MAIN(TestBackupCopy)

#include "tst_backupcopy.moc"
