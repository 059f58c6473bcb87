#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <optional>

// The Windows profile-file rules on the bytes of an INI file, free of any file access.
// Section and key names compare without regard to ASCII letter case; the first matching
// section and the first matching key in it are the ones read and updated.
namespace ProfileText {

// The longest value a read returns, in bytes (a 2048-byte buffer with its terminating zero).
constexpr qsizetype MaxValueBytes = 2047;

// The value of `key` in `section`: blanks around it dropped, one pair of enclosing quotes
// removed, cut to MaxValueBytes. No value when the section or key is missing.
std::optional<QByteArray> lookup(QByteArrayView content, QByteArrayView section,
                                 QByteArrayView key);

// The names of the file's sections, in their order, as they stand (a name that stands twice
// is given once, as a lookup only ever sees the first).
QList<QByteArray> sections(QByteArrayView content);

// The content with `key` in `section` set to `value`: an existing key (of any letter case)
// keeps its name and gets the value in its place, a missing key is added after the last
// non-blank line of its section, a missing section is added at the end. Every other byte
// stays as it was. A rewritten line keeps its line break; added lines take that of the file's
// first line (CR LF when it has none), so an LF file stays LF throughout.
QByteArray update(QByteArrayView content, QByteArrayView section, QByteArrayView key,
                  QByteArrayView value);

} // namespace ProfileText
