#include "recentlines.h"

#include "linediff.h"
#include "textcompare.h"

#include <algorithm>

namespace {

// A change of more lines than this (a whole text pasted) is not noted: a merge may then take
// one of its lines for deleted by a machine that never had it, the rare case.
constexpr qsizetype MostNotedAtOnce = 20'000;

// Whether one of `theirs`'s lines [begin, end), where `line` stood, is `line` typed further,
// which their text has since finished: their machine had the line, and its lack of it is no
// sign that it never reached them.
bool TypedFurther(QStringView line, const std::vector<QStringView> &theirs, qsizetype begin,
                  qsizetype end)
{
    return std::any_of(theirs.begin() + begin, theirs.begin() + end,
                       [line](QStringView their) { return LineDiff::IsTypedFurther(line, their); });
}

} // namespace

void TRecentLines::Note(QStringView before, QStringView after, qint64 atMs)
{
    Prune(atMs);
    // Typing changes one place: the lines both begin and end with are left out, and only the
    // part between is compared line by line.
    const qsizetype shorter = std::min(before.size(), after.size());
    qsizetype head = TextCompare::CommonLength(before, after, false);
    if (head == before.size() && head == after.size())
        return;
    head = head == 0 ? 0 : after.lastIndexOf(u'\n', head - 1) + 1;
    qsizetype tail = std::min(TextCompare::CommonLength(before, after, true), shorter - head);
    // Back to a line's end: the suffix then starts with a line break, or is empty.
    while (tail > 0 && after[after.size() - tail] != u'\n')
        --tail;
    const QStringView was = before.sliced(head, before.size() - head - tail);
    const QStringView now = after.sliced(head, after.size() - head - tail);
    LineDiff::Numbering numbers;
    const LineDiff::Lines lines = LineDiff::Split(now);
    if (qsizetype(lines.lines.size()) > MostNotedAtOnce)
        return;
    const std::vector<qsizetype> match =
        LineDiff::Match(numbers.Of(lines.lines), numbers.Of(LineDiff::Split(was).lines));
    for (std::size_t i = 0; i < lines.lines.size(); ++i) {
        if (match[i] >= 0 || lines.lines[i].trimmed().isEmpty())
            continue;
        if (const QString key = lines.lines[i].toString(); !m_firstHad.contains(key))
            m_firstHad.insert(key, atMs);
    }
}

QString TRecentLines::WithoutUnseen(const QString &ancestor, const QString &theirs,
                                    qint64 theirsAtMs) const
{
    if (m_firstHad.isEmpty())
        return ancestor;
    LineDiff::Numbering numbers;
    const LineDiff::Lines lines = LineDiff::Split(ancestor);
    const std::vector<QStringView> theirLines = LineDiff::Split(theirs).lines;
    const std::vector<qsizetype> match =
        LineDiff::Match(numbers.Of(lines.lines), numbers.Of(theirLines));
    // Where each ancestor line's place in their text ends: their lines before the next line
    // both have.
    std::vector<qsizetype> placeEnd(lines.lines.size());
    for (qsizetype i = qsizetype(lines.lines.size()) - 1, end = qsizetype(theirLines.size());
         i >= 0; --i) {
        placeEnd[i] = end;
        if (match[i] >= 0)
            end = match[i];
    }
    QString kept;
    kept.reserve(ancestor.size());
    bool dropped = false;
    qsizetype placeBegin = 0;
    for (std::size_t i = 0; i < lines.lines.size(); ++i) {
        if (match[i] >= 0) {
            placeBegin = match[i] + 1;
        } else if (const auto had = m_firstHad.constFind(lines.lines[i].toString());
                   had != m_firstHad.cend() && theirsAtMs < *had + GraceMs
                   && !TypedFurther(lines.lines[i], theirLines, placeBegin, placeEnd[i])) {
            dropped = true;
            continue;
        }
        kept += lines.lines[i];
        kept += u'\n';
    }
    if (!dropped)
        return ancestor;
    if (!lines.breakAtEnd && !kept.isEmpty())
        kept.chop(1);
    return kept;
}

void TRecentLines::Prune(qint64 nowMs)
{
    for (auto it = m_firstHad.begin(); it != m_firstHad.end();)
        it = *it + GraceMs <= nowMs ? m_firstHad.erase(it) : std::next(it);
}
