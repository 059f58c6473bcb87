#include "iconfile.h"

#include "../support/scratchfiles.h"

#include <QBuffer>
#include <QImageReader>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// The memo's own icon, from the program's resources.
static QByteArray memoIcon()
{
    return ScratchFiles::readBytes(u":/icons/memo.ico"_s);
}

class TestIconFile : public QObject
{
    Q_OBJECT

private slots:
    void readsEveryImageAsQtsReaderDoes();
    void loadGivesAnIconOfTheImages();
    void refusesWhatIsNoIcon_data();
    void refusesWhatIsNoIcon();
};

// Qt's ico plugin is the reference: every image, every pixel, transparency included.
void TestIconFile::readsEveryImageAsQtsReaderDoes()
{
    const QByteArray data = memoIcon();
    QVERIFY(!data.isEmpty());
    const QList<QImage> ours = IconFile::decode(data);

    QBuffer buffer;
    buffer.setData(data);
    QImageReader reader(&buffer, "ico");
    QList<QImage> qts;
    for (int i = 0; i < reader.imageCount() && reader.jumpToImage(i); ++i)
        qts.append(reader.read().convertToFormat(QImage::Format_ARGB32));

    // Two 16 x 16 images: 256 colours and 16 colours.
    QCOMPARE(ours.size(), 2);
    QCOMPARE(qts.size(), ours.size());
    for (qsizetype i = 0; i < ours.size(); ++i) {
        QCOMPARE(ours[i].size(), QSize(16, 16));
        QCOMPARE(ours[i], qts[i]);
    }
    // The corners lie outside the note: transparent.
    QCOMPARE(qAlpha(ours[0].pixel(0, 0)), 0);
    QCOMPARE(qAlpha(ours[0].pixel(8, 8)), 255);
}

void TestIconFile::loadGivesAnIconOfTheImages()
{
    const QIcon icon = IconFile::load(u":/icons/memo.ico"_s);
    // As the icon Qt's own reader makes of the file: the same sizes, the same picture drawn.
    const QIcon qts(u":/icons/memo.ico"_s);
    QCOMPARE(icon.availableSizes(), qts.availableSizes());
    for (int size : {16, 22, 32})
        QCOMPARE(icon.pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32),
                 qts.pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32));
    // A picture this reader does not know is left to Qt's.
    QTemporaryDir dir;
    QImage png(24, 24, QImage::Format_ARGB32);
    png.fill(qRgba(10, 20, 30, 255));
    const QString pngPath = dir.filePath(u"icon.png"_s);
    QVERIFY(png.save(pngPath));
    QCOMPARE(IconFile::load(pngPath).pixmap(24).toImage().convertToFormat(QImage::Format_ARGB32),
             png);
}

void TestIconFile::refusesWhatIsNoIcon_data()
{
    const QByteArray icon = memoIcon();
    QTest::addColumn<QByteArray>("data");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("a cursor file, not an icon") << QByteArray(icon).replace(2, 1, "\x02");
    QTest::newRow("no images") << QByteArray("\0\0\1\0\0\0", 6);
    QTest::newRow("directory cut short") << icon.left(20);
    QTest::newRow("image cut short") << icon.left(icon.size() - 1);
    QByteArray offset = icon;
    offset.replace(18, 4, "\xFF\xFF\xFF\x7F");
    QTest::newRow("image beyond the file") << offset;
    QByteArray header = icon;
    header.replace(qsizetype(quint8(icon[18])) | qsizetype(quint8(icon[19])) << 8, 1, "\x0C");
    QTest::newRow("an old-style bitmap header") << header;
}

void TestIconFile::refusesWhatIsNoIcon()
{
    QFETCH(QByteArray, data);
    QVERIFY(IconFile::decode(data).isEmpty());
}

QTEST_MAIN(TestIconFile)
#include "tst_iconfile.moc"
