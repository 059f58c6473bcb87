#pragma once

#include "filestamp.h"

#include <QByteArray>
#include <QString>

#include <optional>

// memo.txt as this program last loaded, saved or took it in: the memo's text, the bytes a
// save of that text writes (none in the snapshot, where memo.txt holds them), the stamp.
// Every write of memo.txt first makes sure the file is
// still this; a text the memo has not seen is never written over.
struct MemoBase
{
    QString text;
    QByteArray bytes;
    FileStamp stamp;
    // memo.txt holds just the bytes a save of the text writes, not only the same text (in other line breaks, say, or with
    // a zero byte and more after it), so that saving the text again would change nothing.
    bool exact = true;
    // memo.txt's name is on the disk. False after a save whose file took the name but whose
    // folder could not be synced: the next save writes the text again, and leaves backup.txt
    // (which took the file before that save) as it is.
    bool synced = true;
};

// What memo.txt holds when someone else changed it since `base`. Nothing when it is still the
// base: the same stamp (no read at all), or, with a new stamp, the same bytes or the same text
// (a rewrite, a touch); `base` then takes the new stamp so the next check reads nothing. Nothing
// either when memo.txt is gone or cannot be read: it holds no text to lose, and a save puts
// the memo's back.
std::optional<MemoBase> OutsideChange(const QString &path, MemoBase &base);
