#pragma once

#include "filestamp.h"
#include "memorybudget.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <limits>
#include <optional>

// The memo file: the memo's whole text, CR LF between lines, nothing added (an empty memo is
// a file of zero bytes), in CP932, or UTF-8 where CP932 cannot hold the text (AnsiText).
namespace MemoFile {

// A memo text as the memo holds it (lines separated by '\n') with the file bytes that stand
// for it. Kept together so that an unchanged text is written back as the very bytes it was
// read from: CP932 has characters with two codes (the NEC and IBM extension rows), and
// decoding then encoding again would pick one of them.
struct Content
{
    QString text;
    QByteArray bytes;
    // The file's bytes were `bytes` already: a save of the text would not change the file.
    bool exact = true;
};

// The most characters the memo takes: the text document counts its positions in int.
inline constexpr qsizetype MemoCapacity = std::numeric_limits<int>::max() - 1;

// A file's bytes as the memo reads them: the text ends at the first zero byte; CR LF, a lone
// CR and a lone LF each become one line break. `bytes` is what a save of the text writes:
// the same bytes with every break as CR LF. A file that begins with a UTF-16 byte-order mark
// is read as UTF-16 (its text ends at the first U+0000), and its `bytes` are the text as
// toBytes writes it.
Content fromBytes(QByteArrayView raw);

// The memo's text from the editor's raw text (QTextDocument::toRawText): block separators, and
// the line separator that Shift+Return inserts, are the memo's line breaks, as the Windows
// edit control has no other kind.
QString fromEditorText(QString raw);

// The bytes a save writes for `text`: encoded, every '\n' as CR LF, nothing added. A U+0000
// is left out: memo.txt never holds a zero byte, which would end its text at the next load.
QByteArray toBytes(const QString &text);
// The same into `out`, whose buffer is reused when no other array shares it (the saving
// thread's own, from the save before).
void toBytes(QStringView text, QByteArray &out);

// The same for a text edited from `oldText`, which memo.txt holds as `oldBytes`: a CP932 file
// keeps its own bytes for the text before and after the part that changed, so that a save
// changes the file only where the user did (bytes CP932 cannot decode, and the second code of a
// character that has two, stay as they were). Otherwise as above.
void toBytes(QStringView text, const QString &oldText, QByteArrayView oldBytes, QByteArray &out);
// The same, where `bytes` holds memo.txt's bytes of `oldText` and takes those of `text` in
// their place: the unchanged parts stay where they are, or move, rather than being copied.
void toBytesOver(QStringView text, const QString &oldText, QByteArray &bytes);

// Whether there is a memo file at `fileName`: a file, not a folder.
bool exists(const QString &fileName);

// Reads the file whole. Throws EPlatformError "ファイル <fileName> は開けません" when it cannot
// be opened or read, "ファイル <fileName> は大きすぎて、…メモリには読み込めません" when the
// memo loaded would take more than `memory` bytes (MemoryBudget; nothing: no limit), and
// "文字列の大きさが メモ の制限を越えました" when its text holds more than `capacity`
// characters.
Content load(const QString &fileName, qsizetype capacity = MemoCapacity,
             std::optional<qint64> memory = MemoryBudget::Available());

// Replaces the file with `bytes`, whole or not at all. Throws EPlatformError
// "ファイル <fileName> を作成できません" when it cannot be created (a read-only file, a
// folder, a folder that may not be written) and "ストリームへの書き込みエラー" when not every
// byte reached the disk (a full disk); the old file is then left as it was.
void save(const QString &fileName, const QByteArray &bytes);

// What a save that took memo.txt's name in one exchange found under it.
struct Replaced
{
    FileStamp stamp; // the new file's
    // What the name held at the moment of the exchange (nothing when it was free, or when
    // the file system has no exchange: see FileWrite::exchange).
    std::optional<QByteArray> displaced;
};

// As save, with the old file and the new one exchanging their names, so that whatever
// another program renamed into place after the last look comes to light. When it throws
// although the name took the new file (the folder could not be synced after a plain rename:
// see FileWrite::replace), `unsynced` gets that file's stamp. A displaced file of the stamp
// `known` is the one last looked at, and not read.
Replaced saveExchanging(const QString &fileName, const QByteArray &bytes,
                        FileStamp *unsynced = nullptr, const FileStamp &known = {});

} // namespace MemoFile
