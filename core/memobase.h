#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// What stat tells of a file: enough to see, without reading it, that a program wrote it or
// replaced it (a sync engine renames a new file over it, which gives a new inode).
struct FileStamp
{
    bool exists = false;
    qint64 size = 0;
    qint64 mtimeNs = 0;
    quint64 inode = 0;

    bool operator==(const FileStamp &) const = default;

    static FileStamp Of(const QString &path);
};

// memo.txt as this program last loaded or saved it: the memo's text, the bytes, the stamp.
// Every write of memo.txt first makes sure the file is still this; a text the memo has not
// seen is never written over.
struct MemoBase
{
    QString text;
    QByteArray bytes;
    FileStamp stamp;
};

// What memo.txt holds when someone else changed it since `base`. Nothing when it is still the
// base: the same stamp (no read at all), or, with a new stamp, the same bytes or the same text
// (a rewrite, a touch); `base` then takes the new stamp so the next check reads nothing. Nothing
// either when memo.txt is gone or cannot be read: it holds no text to lose, and a save puts
// the memo's back.
std::optional<MemoBase> OutsideChange(const QString &path, MemoBase &base);
