#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// Text in the files of the Windows program: CP932 (Windows-31J), read and written through
// iconv. A byte that CP932 cannot decode is kept as the private-use character U+F700 + byte,
// so that any file reads and writes back unchanged.
namespace AnsiText {

// Decodes CP932 bytes.
QString fromCp932(QByteArrayView bytes);

// Encodes to CP932; false (and `out` untouched) when a character has no CP932 form, or when
// the kept bytes of the text would not read back as it.
bool toCp932(const QString &text, QByteArray &out);

// As toCp932, with every line break (LF, CR, CR LF) as CR LF and no zero byte (a U+0000 is
// left out), written in one pass into `out`, whose buffer is reused when no other array shares
// it and it is large enough. False (and `out` of no use) when toCp932 of the text without its
// U+0000 would fail.
bool toCp932Lines(QStringView text, QByteArray &out);

// The same as UTF-8 (a text that begins with U+FEFF with a byte-order mark before it, as
// `encode` writes it), into `out` as above.
void toUtf8Lines(QStringView text, QByteArray &out);

// The character that fromCp932 reads at `at` of `bytes` (a kept byte's private-use character
// for a byte it cannot decode), and how many bytes it takes there: 1 or 2.
struct Cp932Char
{
    char16_t c;
    int length;
};
Cp932Char cp932CharAt(QByteArrayView bytes, qsizetype at);

// Whether `c` is the private-use character that keeps an undecodable byte.
bool isKeptByte(QChar c);

// Whether a kept byte `lead` followed by the byte `next` would read back as one character
// rather than as the kept byte.
bool joinsKeptByte(char lead, char next);

// True for bytes that are valid UTF-8 and hold at least one non-ASCII byte.
bool looksLikeUtf8(QByteArrayView bytes);

// True for bytes that CP932 decodes whole: every byte is part of a character.
bool isCp932(QByteArrayView bytes);

// The longest start of UTF-8 `bytes` of at most `maxBytes` that cuts no character in two.
QByteArrayView utf8Prefix(QByteArrayView bytes, qsizetype maxBytes);

// What the program reads: UTF-8 where `looksLikeUtf8`, CP932 otherwise.
QString decode(QByteArrayView bytes);

// What the program writes: CP932 where it can hold the text and `decode` reads it back as
// that text, UTF-8 (no BOM) otherwise, so that no character is ever lost or changed.
QByteArray encode(const QString &text);

} // namespace AnsiText
