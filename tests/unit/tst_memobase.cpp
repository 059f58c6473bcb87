// The base check before every save: memo.txt is still what the memo last loaded or saved,
// or someone else's text, which is handed over. Generations of memo.txt in the state folder.
#include "memobase.h"
#include "memofile.h"
#include "filewrite.h"
#include "memogenerations.h"

#include "../support/scratchfiles.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

using namespace Qt::StringLiterals;
using ScratchFiles::writeBytes;

class TestMemoBase : public QObject
{
    Q_OBJECT

private slots:
    void outsideChange_data();
    void outsideChange();
    void generations();
    void generationsFromTheFuture_data();
    void generationsFromTheFuture();
    void generationsFolder();
};

// memo.txt loaded as "a\r\nb\r\n", then changed by a step; the text handed over, or none.
void TestMemoBase::outsideChange_data()
{
    QTest::addColumn<QByteArray>("written"); // null: removed; "=": untouched
    QTest::addColumn<bool>("newFile");       // renamed over it, as a sync engine does
    QTest::addColumn<QString>("handedOver"); // null: still the base

    QTest::newRow("untouched") << QByteArray("=") << false << QString();
    QTest::newRow("the same bytes written again") << QByteArray("a\r\nb\r\n") << false << QString();
    QTest::newRow("the same text with LF breaks") << QByteArray("a\nb\n") << true << QString();
    QTest::newRow("removed: nothing in it to lose") << QByteArray() << false << QString();
    QTest::newRow("rewritten in place") << QByteArray("a\r\nB\r\n") << false << u"a\nB\n"_s;
    QTest::newRow("renamed over, same size") << QByteArray("a\r\nc\r\n") << true << u"a\nc\n"_s;
}

void TestMemoBase::outsideChange()
{
    QFETCH(QByteArray, written);
    QFETCH(bool, newFile);
    QFETCH(QString, handedOver);

    QTemporaryDir dir;
    const QString memo = dir.filePath(u"memo.txt"_s);
    writeBytes(memo, "a\r\nb\r\n");
    MemoBase base{u"a\nb\n"_s, "a\r\nb\r\n", FileStamp::Of(memo)};
    QVERIFY(base.stamp.exists);

    if (written.isNull()) {
        QVERIFY(QFile::remove(memo));
    } else if (written != "=") {
        const QString target = newFile ? dir.filePath(u"new.tmp"_s) : memo;
        writeBytes(target, written);
        // A later time than the base's, whatever the file system's clock resolution.
        QFile touch(target);
        QVERIFY(touch.open(QIODevice::ReadWrite));
        QVERIFY(touch.setFileTime(QDateTime::currentDateTime().addSecs(5),
                                  QFileDevice::FileModificationTime));
        touch.close();
        if (newFile)
            QVERIFY(QFile::rename(target, memo) || (QFile::remove(memo) && QFile::rename(target, memo)));
    }

    const std::optional<MemoBase> change = OutsideChange(memo, base);
    QCOMPARE(change ? change->text : QString(), handedOver);
    if (change) {
        QCOMPARE(change->bytes, MemoFile::toBytes(handedOver));
        QCOMPARE(change->stamp, FileStamp::Of(memo));
    } else if (!written.isNull()) {
        // Seen to be the base: the next check reads nothing.
        QCOMPARE(base.stamp, FileStamp::Of(memo));
    }
}

// At most one generation per spacing, never the same bytes twice, at most Kept of them; a
// text the exit could not save stays beside them.
void TestMemoBase::generations()
{
    QTemporaryDir state;
    const QString dir = state.filePath(u"gen"_s);
    const QDateTime start(QDate(2026, 1, 2), QTime(3, 4, 5), QTimeZone::utc());
    const auto list = [&] {
        return QDir(dir).entryList({u"memo-*.txt"_s}, QDir::Files, QDir::Name);
    };

    const QString unsaved = MemoGenerations::KeepUnsaved(dir, "typed", start.addSecs(-1));
    QCOMPARE(unsaved, QDir(dir).filePath(u"unsaved-20260102-030404.txt"_s));
    QCOMPARE(ScratchFiles::readBytes(unsaved), QByteArray("typed"));

    QVERIFY(MemoGenerations::Keep(dir, "one", start));
    QVERIFY(!MemoGenerations::Keep(dir, "two", start.addSecs(10)));
    QVERIFY(!MemoGenerations::Keep(dir, "one", start.addSecs(MemoGenerations::SpacingSeconds)));
    QVERIFY(MemoGenerations::Keep(dir, "two", start.addSecs(MemoGenerations::SpacingSeconds)));
    QCOMPARE(list(), (QStringList{u"memo-000001-20260102-030405.txt"_s,
                                  u"memo-000002-20260102-030905.txt"_s}));

    for (int i = 2; i < MemoGenerations::Kept + 3; ++i)
        QVERIFY(MemoGenerations::Keep(dir, QByteArray::number(i),
                                      start.addSecs(i * MemoGenerations::SpacingSeconds)));
    const QStringList kept = list();
    QCOMPARE(kept.size(), MemoGenerations::Kept);
    QCOMPARE(ScratchFiles::readBytes(QDir(dir).filePath(kept.last())),
             QByteArray::number(MemoGenerations::Kept + 2));
    QVERIFY(!kept.contains(u"memo-000001-20260102-030405.txt"_s));
    QCOMPARE(ScratchFiles::readBytes(unsaved), QByteArray("typed"));
    // Where nothing can be written, nothing is said to be kept.
    QVERIFY(MemoGenerations::KeepUnsaved(u"/proc/velmora"_s, "typed", start).isEmpty());
}

// A clock set back once: versions named in the future, by an older release (no number) or by
// this one, are older than what is kept now, and are the first pruned.
void TestMemoBase::generationsFromTheFuture_data()
{
    QTest::addColumn<QString>("futureName");
    QTest::newRow("names of an older release") << u"memo-209901%1-000000.txt"_s;
    QTest::newRow("numbered names") << u"memo-0000%1-20990101-000000.txt"_s;
}

void TestMemoBase::generationsFromTheFuture()
{
    QFETCH(QString, futureName);
    QTemporaryDir state;
    const QString dir = state.filePath(u"gen"_s);
    QVERIFY(QDir().mkpath(dir));
    QStringList future;
    for (int i = 10; i < 10 + MemoGenerations::Kept; ++i) {
        future << QDir(dir).filePath(futureName.arg(i));
        QVERIFY(FileWrite::replace(future.last(), "future " + QByteArray::number(i)).ok());
    }
    const QDateTime now(QDate(2027, 1, 1), QTime(5, 0, 0), QTimeZone::utc());
    for (int i = 0; i < MemoGenerations::Kept; ++i) {
        QVERIFY2(MemoGenerations::Keep(dir, "now " + QByteArray::number(i),
                                       now.addSecs(i * MemoGenerations::SpacingSeconds)),
                 qPrintable(QString::number(i)));
        const QStringList files = MemoGenerations::Files(dir);
        QCOMPARE(files.size(), MemoGenerations::Kept);
        QCOMPARE(ScratchFiles::readBytes(files.first()), "now " + QByteArray::number(i));
        // The first made of the future ones went first.
        QVERIFY(!QFileInfo::exists(future[i]));
    }
    // The spacing counts from the last one made, as ever.
    QVERIFY(!MemoGenerations::Keep(dir, "soon after", now.addSecs(
        (MemoGenerations::Kept - 1) * MemoGenerations::SpacingSeconds + 10)));
    const QStringList files = MemoGenerations::Files(dir);
    for (int i = 0; i < MemoGenerations::Kept; ++i)
        QCOMPARE(ScratchFiles::readBytes(files[i]),
                 "now " + QByteArray::number(MemoGenerations::Kept - 1 - i));
}

void TestMemoBase::generationsFolder()
{
    const QString a = MemoGenerations::DirFor(u"/m/a/"_s, u"/state"_s, u"/home/u"_s);
    QVERIFY(a.startsWith(u"/state/velmora/"_s));
    QCOMPARE(MemoGenerations::DirFor(u"/m/a"_s, u"/state"_s, u"/home/u"_s), a);
    QVERIFY(MemoGenerations::DirFor(u"/m/b/"_s, u"/state"_s, u"/home/u"_s) != a);
    QVERIFY(MemoGenerations::DirFor(u"/m/a/"_s, u"relative"_s, u"/home/u"_s)
                .startsWith(u"/home/u/.local/state/velmora/"_s));
    // Without a home and a state home: no folder, never one at the root of the file system.
    QCOMPARE(MemoGenerations::DirFor(u"/m/a/"_s, QString(), QString()), QString());
    QCOMPARE(MemoGenerations::DirFor(u"/m/a/"_s, u"relative"_s, u"relative"_s), QString());
}

QTEST_APPLESS_MAIN(TestMemoBase)
#include "tst_memobase.moc"
