#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

// The text encoding of a settings file. The Windows program reads and writes CP932 alone, and
// any CP932 text may also happen to be valid UTF-8 ("ﾃｽ" is C3 BD, "ý" in UTF-8), so a file is
// CP932 unless it says otherwise:
//  - a file that starts with a UTF-8 byte-order mark is UTF-8;
//  - a file without one is UTF-8 when it is valid UTF-8 as a whole and either holds bytes that
//    CP932 cannot decode or holds sequences of three or four bytes (each kana and kanji is one,
//    so a Japanese value typed in a UTF-8 editor reads as typed);
//  - otherwise each line is CP932, but for a line that is UTF-8 by the same rule (a value an
//    older memo wrote as UTF-8 into a CP932 file); a file with such a line is read as the
//    UTF-8 text its lines make together;
//  - every other file is CP932, byte for byte (a byte CP932 cannot decode is kept as it is).
// A write keeps a CP932 file CP932 where CP932 holds every value written; otherwise the file
// becomes UTF-8 with a byte-order mark, and so does a UTF-8 file whose next read would not
// know it from CP932 without one.
namespace ProfileEncoding {

enum class Encoding { Cp932, Utf8 };

// A settings file's bytes as the profile rules take them, in one encoding throughout.
struct Content
{
    QByteArray bytes;
    Encoding encoding = Encoding::Cp932;
};

// How a file of these bytes is read. The bytes stay as they are, but for a file of CP932 and
// UTF-8 lines: its text, UTF-8 with a byte-order mark.
Content read(const QByteArray &raw);

// A text in the content's encoding; none where CP932 cannot hold it.
std::optional<QByteArray> encode(Encoding encoding, const QString &text);
QString decode(Encoding encoding, QByteArrayView bytes);

// The same text as UTF-8 with a byte-order mark.
Content toUtf8(const Content &content);

// What a write of `written` (made in `encoding`) stores so that the next read takes it as
// that encoding: the bytes as they are, or a UTF-8 text with a byte-order mark put in front;
// none for CP932 bytes that would read as another text (then the write is made in UTF-8).
std::optional<QByteArray> storable(const QByteArray &written, Encoding encoding);

} // namespace ProfileEncoding
