#pragma once

#include <QByteArrayView>
#include <QIcon>
#include <QImage>
#include <QList>
#include <QString>

// Windows icon files (.ico) read without Qt's image plugins. Loading any picture through
// Qt first looks through every image and icon-engine plugin installed, which costs a start
// a few milliseconds for a 16 x 16 icon; these few lines read the icon's bitmaps directly.
namespace IconFile {

// Every image of the icon file held in DATA, as ARGB32, transparent where the icon's mask
// says so; an empty list when the data is not an icon of bitmaps this reader knows
// (1, 4 and 8 bits with a palette, 24 and 32 bits; PNG-compressed images are not read).
QList<QImage> decode(QByteArrayView data);

// The icon in FILENAME (a resource path too), with its first image of each size; through
// Qt's own reader when decode() cannot read it.
QIcon load(const QString &fileName);

} // namespace IconFile
