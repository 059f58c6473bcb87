#include "profiletext.h"

#include "ansitext.h"

#include <QList>

#include <algorithm>

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

QByteArrayView trimmed(QByteArrayView s)
{
    while (!s.isEmpty() && isBlank(s.front()))
        s = s.sliced(1);
    while (!s.isEmpty() && (isBlank(s.back()) || s.back() == '\r'))
        s.chop(1);
    return s;
}

bool sameName(QByteArrayView a, QByteArrayView b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// One line of the file: where it starts, where its text ends and where the next one starts.
struct Line
{
    qsizetype begin;
    qsizetype textEnd; // before CR LF, LF or a lone CR
    qsizetype next;
};

// The file's lines, as Windows' profile reader takes them: a line ends at CR LF, at LF, or at a
// lone CR (a file saved by an old Mac editor), and a UTF-8 byte-order mark before the first
// is no part of it.
QList<Line> splitLines(QByteArrayView content)
{
    QList<Line> lines;
    qsizetype pos = content.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    while (pos < content.size()) {
        qsizetype end = pos;
        while (end < content.size() && content[end] != '\n' && content[end] != '\r')
            ++end;
        qsizetype next = end;
        if (next < content.size())
            next += content[next] == '\r' && next + 1 < content.size() && content[next + 1] == '\n'
                ? 2 : 1;
        lines.append({pos, end, next});
        pos = next;
    }
    return lines;
}

// The section name of a "[name]" line, if it is one. A '[' line without its ']' opens no
// section, as Windows reads it: it is an ordinary line of the section it stands in, so a typo
// never moves the keys below it into a section of its own.
std::optional<QByteArrayView> sectionName(QByteArrayView text)
{
    text = trimmed(text);
    if (!text.startsWith('['))
        return std::nullopt;
    const qsizetype close = text.indexOf(']');
    if (close < 0)
        return std::nullopt;
    return trimmed(text.sliced(1, close - 1));
}

// The key name of a "key=value" line, if it is one, and where its '=' stands.
std::optional<QByteArrayView> keyName(QByteArrayView text, qsizetype *equals = nullptr)
{
    const qsizetype eq = text.indexOf('=');
    if (eq < 0)
        return std::nullopt;
    if (equals)
        *equals = eq;
    return trimmed(text.first(eq));
}

// Lines [first, last) of the named section, the header excluded; first < 0 if none.
std::pair<qsizetype, qsizetype> findSection(QByteArrayView content, const QList<Line> &lines,
                                            QByteArrayView section)
{
    qsizetype first = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArrayView text = content.sliced(lines[i].begin, lines[i].textEnd - lines[i].begin);
        const auto name = sectionName(text);
        if (!name)
            continue;
        if (first >= 0)
            return {first, i};
        if (sameName(*name, section))
            first = i + 1;
    }
    return {first, lines.size()};
}

QByteArrayView lineText(QByteArrayView content, const Line &line)
{
    return content.sliced(line.begin, line.textEnd - line.begin);
}

// The line break the file already uses (that of its first line), so that lines written into
// it match the others; CR LF for a file that has none yet.
QByteArrayView lineBreakOf(QByteArrayView content)
{
    const qsizetype lf = content.indexOf('\n');
    if (lf < 0 || (lf > 0 && content[lf - 1] == '\r'))
        return "\r\n";
    return "\n";
}

QByteArrayView cutValue(QByteArrayView value)
{
    if (value.size() <= ProfileText::MaxValueBytes)
        return value;
    // A value written as UTF-8 is cut at a character boundary, not inside a character.
    if (AnsiText::looksLikeUtf8(value))
        return AnsiText::utf8Prefix(value, ProfileText::MaxValueBytes);
    return value.first(ProfileText::MaxValueBytes);
}

} // namespace

namespace ProfileText {

std::optional<QByteArray> lookup(QByteArrayView content, QByteArrayView section,
                                 QByteArrayView key)
{
    const QList<Line> lines = splitLines(content);
    const auto [first, last] = findSection(content, lines, section);
    if (first < 0)
        return std::nullopt;
    for (qsizetype i = first; i < last; ++i) {
        const QByteArrayView text = lineText(content, lines[i]);
        qsizetype eq = 0;
        const auto name = keyName(text, &eq);
        if (!name || !sameName(*name, key))
            continue;
        QByteArrayView value = trimmed(text.sliced(eq + 1));
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'')
            && value.back() == value.front())
            value = value.sliced(1, value.size() - 2);
        return cutValue(value).toByteArray();
    }
    return std::nullopt;
}

QList<QByteArray> sections(QByteArrayView content)
{
    QList<QByteArray> names;
    for (const Line &line : splitLines(content)) {
        const auto name = sectionName(lineText(content, line));
        if (!name)
            continue;
        const bool seen = std::any_of(names.begin(), names.end(), [&](const QByteArray &known) {
            return sameName(known, *name);
        });
        if (!seen)
            names.append(name->toByteArray());
    }
    return names;
}

QByteArray update(QByteArrayView content, QByteArrayView section, QByteArrayView key,
                  QByteArrayView value)
{
    const QList<Line> lines = splitLines(content);
    const auto [first, last] = findSection(content, lines, section);
    const QByteArrayView lineBreak = lineBreakOf(content);

    auto keyLine = [&](QByteArrayView name, QByteArrayView end) {
        QByteArray line;
        line.reserve(name.size() + value.size() + 3);
        line.append(name).append('=').append(value).append(end);
        return line;
    };
    auto splice = [&](qsizetype from, qsizetype to, const QByteArray &insert) {
        QByteArray result;
        result.reserve(content.size() + insert.size());
        result.append(content.first(from)).append(insert).append(content.sliced(to));
        return result;
    };
    // Where a new line can start: at `pos`, after a line break put in if there is none. A
    // last line that ends in a lone CR only needs its LF, so that writing the same keys
    // again leaves the file as it is.
    // The end of a byte-order mark is the start of the first line.
    const qsizetype textStart = content.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    auto lineStart = [&](qsizetype pos, QByteArray &prefix) {
        if (pos > textStart && content[pos - 1] != '\n')
            prefix = content[pos - 1] == '\r' ? QByteArray("\n") : lineBreak.toByteArray();
        return pos;
    };

    if (first < 0) {
        QByteArray insert;
        lineStart(content.size(), insert);
        insert.append('[').append(section).append(']').append(lineBreak);
        insert.append(keyLine(key, lineBreak));
        return splice(content.size(), content.size(), insert);
    }

    qsizetype lastFilled = first - 1; // the header, until a non-blank line follows it
    for (qsizetype i = first; i < last; ++i) {
        const QByteArrayView text = lineText(content, lines[i]);
        if (!trimmed(text).isEmpty())
            lastFilled = i;
        const auto name = keyName(text);
        if (name && sameName(*name, key)) {
            // The rewritten line keeps its own line break, if it has one.
            const Line &line = lines[i];
            const QByteArrayView end = line.next > line.textEnd
                ? content.sliced(line.textEnd, line.next - line.textEnd)
                : lineBreak;
            return splice(line.begin, line.next, keyLine(*name, end));
        }
    }
    QByteArray insert;
    const qsizetype at = lineStart(lines[lastFilled].next, insert);
    insert.append(keyLine(key, lineBreak));
    return splice(at, at, insert);
}

} // namespace ProfileText
