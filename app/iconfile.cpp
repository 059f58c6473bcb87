/*
 * Decodes the bitmaps of a Windows icon from raw bytes and builds a QIcon from them. The directory
 * reader checks that each entry lies within the data before it cuts out the slice, and the image
 * decoder checks header and total size before it reads a pixel. One image that cannot be decoded
 * empties the whole list, so the loader turns to Qt's reader rather than show part of an icon.
 */
#include "iconfile.h"

#include <QFile>
#include <QPixmap>
#include <QtEndian>

namespace {

// Reads without a bounds check, as u32 does: callers test the size first.
quint16 u16(QByteArrayView data, qsizetype at)
{
    return qFromLittleEndian<quint16>(data.data() + at);
}

quint32 u32(QByteArrayView data, qsizetype at)
{
    return qFromLittleEndian<quint32>(data.data() + at);
}

// Bytes in one bitmap row: rows are padded to whole 32-bit words.
qsizetype rowBytes(int width, int bits)
{
    // At 1 bit, 17 pixels give 48 / 32 = 1 word, 4 bytes; 33 pixels give 2 words, 8 bytes.
    return (qsizetype(width) * bits + 31) / 32 * 4;
}

// One image: a BITMAPINFOHEADER, its palette, the colour bitmap and the 1-bit mask, both
// stored bottom row first. The header's height covers both bitmaps.
QImage decodeImage(QByteArrayView image)
{
    constexpr qsizetype HeaderSize = 40;
    if (image.size() < HeaderSize || u32(image, 0) != HeaderSize)
        return {};
    const auto width = qint32(u32(image, 4));
    const auto doubleHeight = qint32(u32(image, 8));
    const int bits = u16(image, 14);
    if (u32(image, 16) != 0 /* BI_RGB */ || width <= 0 || width > 256 || doubleHeight <= 0
        || doubleHeight % 2 != 0 || doubleHeight / 2 > 256)
        return {};
    const int height = doubleHeight / 2;

    const bool paletted = bits == 1 || bits == 4 || bits == 8;
    if (!paletted && bits != 24 && bits != 32)
        return {};
    qsizetype colours = paletted ? u32(image, 32) : 0;
    // A count of 0 stands for the full palette, 16 colours at 4 bits. A larger count is cut to
    // that, as pixelsAt is computed from it.
    if (paletted && (colours == 0 || colours > (1 << bits)))
        colours = 1 << bits;
    const qsizetype paletteAt = HeaderSize;
    const qsizetype pixelsAt = paletteAt + colours * 4;
    const qsizetype colourRow = rowBytes(width, bits);
    const qsizetype maskRow = rowBytes(width, 1);
    const qsizetype maskAt = pixelsAt + colourRow * height;
    if (image.size() < maskAt + maskRow * height)
        return {};

    QImage out(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y) {
        // Turns the stored order over: at height 16, y = 0 reads stored row 15, the top one.
        const char *colour = image.data() + pixelsAt + colourRow * (height - 1 - y);
        const char *mask = image.data() + maskAt + maskRow * (height - 1 - y);
        auto *line = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < width; ++x) {
            QRgb argb;
            if (paletted) {
                const int perByte = 8 / bits;
                const auto byte = static_cast<unsigned char>(colour[x / perByte]);
                // The leftmost pixel sits in the highest bits: at 4 bits, x = 1 gives shift 8 - 4
                // * 2 = 0, the low half of the byte.
                const int shift = 8 - bits * (x % perByte + 1);
                const int index = (byte >> shift) & ((1 << bits) - 1);
                // A short palette leaves some indexes without an entry; the bytes there belong to
                // the bitmap.
                if (index >= colours)
                    return {};
                const qsizetype entry = paletteAt + index * 4;
                argb = qRgb(uchar(image[entry + 2]), uchar(image[entry + 1]), uchar(image[entry]));
            } else {
                const char *p = colour + x * (bits / 8);
                argb = bits == 32 ? qRgba(uchar(p[2]), uchar(p[1]), uchar(p[0]), uchar(p[3]))
                                  : qRgb(uchar(p[2]), uchar(p[1]), uchar(p[0]));
            }
            const bool transparent = (uchar(mask[x / 8]) >> (7 - x % 8)) & 1;
            line[x] = transparent ? 0 : argb;
        }
    }
    return out;
}

} // namespace

namespace IconFile {

QList<QImage> decode(QByteArrayView data)
{
    constexpr qsizetype DirSize = 6;
    constexpr qsizetype EntrySize = 16;
    if (data.size() < DirSize || u16(data, 0) != 0 || u16(data, 2) != 1)
        return {};
    const int count = u16(data, 4);
    if (count == 0 || data.size() < DirSize + EntrySize * count)
        return {};
    QList<QImage> images;
    for (int i = 0; i < count; ++i) {
        const qsizetype entry = DirSize + EntrySize * i;
        const quint32 size = u32(data, entry + 8);
        const quint32 offset = u32(data, entry + 12);
        // Testing the offset first keeps the subtraction from wrapping, and no sum can overflow:
        // of 100 bytes, offset 90 leaves 10, so a size of 11 is refused.
        if (offset > quint64(data.size()) || size > quint64(data.size()) - offset)
            return {};
        const QImage image = decodeImage(data.sliced(offset, size));
        if (image.isNull())
            return {};
        images.append(image);
    }
    return images;
}

QIcon load(const QString &fileName)
{
    QFile file(fileName);
    const QList<QImage> images =
        file.open(QIODevice::ReadOnly) ? decode(file.readAll()) : QList<QImage>();
    // A file that cannot be opened ends up here too, with the same empty list.
    if (images.isEmpty())
        return QIcon(fileName);
    // One image a size, the first, as Qt's reader keeps: a later one of the same size would
    // take its place (the icon's 16-colour image over its 256-colour one).
    QIcon icon;
    QList<QSize> sizes;
    for (const QImage &image : images) {
        if (sizes.contains(image.size()))
            continue;
        sizes.append(image.size());
        icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

} // namespace IconFile
