#include "linemerge.h"

#include <QStringList>

#include <vector>

namespace LineMerge {

namespace {

// Above this many cells the middle part is not matched line by line: it counts as changed
// as a whole, which still keeps every line (in a marked block at worst).
constexpr qsizetype MaxMatchCells = 16'000'000;

// For each line of `a`, the index of the line of `b` it is matched with in a longest common
// subsequence, or -1. Equal heads and tails are matched first, so that the table is only as
// large as the part that differs.
std::vector<qsizetype> Match(const QStringList &a, const QStringList &b)
{
    std::vector<qsizetype> match(a.size(), -1);
    qsizetype head = 0;
    while (head < a.size() && head < b.size() && a[head] == b[head]) {
        match[head] = head;
        ++head;
    }
    qsizetype tail = 0;
    while (tail < a.size() - head && tail < b.size() - head
           && a[a.size() - 1 - tail] == b[b.size() - 1 - tail]) {
        match[a.size() - 1 - tail] = b.size() - 1 - tail;
        ++tail;
    }
    const qsizetype n = a.size() - head - tail;
    const qsizetype m = b.size() - head - tail;
    if (n == 0 || m == 0 || (n + 1) * (m + 1) > MaxMatchCells)
        return match;
    // lcs[i][j]: the longest common subsequence of a[head+i..] and b[head+j..].
    std::vector<int> lcs((n + 1) * (m + 1), 0);
    const auto at = [m](qsizetype i, qsizetype j) { return i * (m + 1) + j; };
    for (qsizetype i = n - 1; i >= 0; --i)
        for (qsizetype j = m - 1; j >= 0; --j)
            lcs[at(i, j)] = a[head + i] == b[head + j]
                                ? lcs[at(i + 1, j + 1)] + 1
                                : std::max(lcs[at(i + 1, j)], lcs[at(i, j + 1)]);
    for (qsizetype i = 0, j = 0; i < n && j < m;) {
        if (a[head + i] == b[head + j]) {
            match[head + i] = head + j;
            ++i;
            ++j;
        } else if (lcs[at(i + 1, j)] >= lcs[at(i, j + 1)]) {
            ++i;
        } else {
            ++j;
        }
    }
    return match;
}

// A text's lines, and whether a line break ends it. The break at the end is not a line of its
// own: a line added after the last one then reads as added on every side, whatever the side
// did with the break.
struct Lines
{
    QStringList lines;
    bool breakAtEnd = false;
};

Lines Split(const QString &text)
{
    Lines out;
    if (text.isEmpty())
        return out;
    out.lines = text.split(u'\n');
    out.breakAtEnd = out.lines.last().isEmpty();
    if (out.breakAtEnd)
        out.lines.removeLast();
    return out;
}

// One part between lines that all three share: base[b0..b1), mine[m0..m1), theirs[t0..t1).
void Resolve(const QStringList &base, qsizetype b0, qsizetype b1, const QStringList &mine,
             qsizetype m0, qsizetype m1, const QStringList &theirs, qsizetype t0, qsizetype t1,
             QStringList &out, bool &conflicted)
{
    const QStringList b = base.mid(b0, b1 - b0);
    const QStringList m = mine.mid(m0, m1 - m0);
    const QStringList t = theirs.mid(t0, t1 - t0);
    if (m == t || t == b) {
        out += m;
    } else if (m == b) {
        out += t;
    } else if (b.isEmpty()) {
        // Both added lines at the same place: both are kept, as they were written.
        out += m;
        out += t;
    } else {
        out += m;
        out += QString::fromUtf16(BlockBegin);
        out += t;
        out += QString::fromUtf16(BlockEnd);
        conflicted = true;
    }
}

Result MergeLines(const QStringList &base, const QStringList &mine, const QStringList &theirs)
{
    const std::vector<qsizetype> toMine = Match(base, mine);
    const std::vector<qsizetype> toTheirs = Match(base, theirs);
    Result result;
    QStringList out;
    qsizetype b = 0, m = 0, t = 0;
    for (qsizetype i = 0; i < base.size(); ++i) {
        // A line all three share, in order, closes the part before it.
        if (toMine[i] < m || toTheirs[i] < t)
            continue;
        Resolve(base, b, i, mine, m, toMine[i], theirs, t, toTheirs[i], out, result.conflicted);
        out += base[i];
        b = i + 1;
        m = toMine[i] + 1;
        t = toTheirs[i] + 1;
    }
    Resolve(base, b, base.size(), mine, m, mine.size(), theirs, t, theirs.size(), out,
            result.conflicted);
    result.text = out.join(u'\n');
    return result;
}

Result Merge(const Lines &base, const Lines &mine, const Lines &theirs)
{
    Result result = MergeLines(base.lines, mine.lines, theirs.lines);
    // The break at the end merges as a line would: theirs where only theirs changed it.
    const bool breakAtEnd = mine.breakAtEnd == base.breakAtEnd ? theirs.breakAtEnd
                                                               : mine.breakAtEnd;
    if (breakAtEnd && !result.text.isEmpty())
        result.text += u'\n';
    return result;
}

} // namespace

Result Merge(const QString &base, const QString &mine, const QString &theirs)
{
    if (mine == theirs || theirs == base)
        return {mine, false};
    if (mine == base)
        return {theirs, false};
    return Merge(Split(base), Split(mine), Split(theirs));
}

Result Union(const QString &mine, const QString &theirs)
{
    if (mine == theirs)
        return {mine, false};
    const Lines m = Split(mine);
    const Lines t = Split(theirs);
    const std::vector<qsizetype> toTheirs = Match(m.lines, t.lines);
    Lines common{{}, m.breakAtEnd};
    for (qsizetype i = 0; i < m.lines.size(); ++i)
        if (toTheirs[i] >= 0)
            common.lines += m.lines[i];
    return Merge(common, m, t);
}

std::vector<Hunk> Hunks(const QString &from, const QString &to)
{
    // Split on every break here, the last empty line included: the hunks cover every
    // character of both texts.
    const QStringList a = from.split(u'\n');
    const QStringList b = to.split(u'\n');
    const std::vector<qsizetype> match = Match(a, b);
    // Where each line starts in its text.
    const auto starts = [](const QStringList &lines) {
        std::vector<qsizetype> at{0};
        for (const QString &line : lines)
            at.push_back(at.back() + line.size() + 1);
        return at;
    };
    const std::vector<qsizetype> aAt = starts(a);
    const std::vector<qsizetype> bAt = starts(b);
    std::vector<Hunk> hunks;
    qsizetype i0 = 0, j0 = 0;
    const auto close = [&](qsizetype i1, qsizetype j1) {
        if (i1 == i0 && j1 == j0)
            return;
        // The last line has no break after it: its end is the text's end. Lines after one
        // side's last line begin with the break before them instead.
        qsizetype fromBegin = aAt[i0], toBegin = bAt[j0];
        if (i0 == a.size() || j0 == b.size()) {
            --fromBegin;
            --toBegin;
        }
        const qsizetype fromEnd = i1 == a.size() ? from.size() : aAt[i1];
        const qsizetype toEnd = j1 == b.size() ? to.size() : bAt[j1];
        hunks.push_back({fromBegin, fromEnd - fromBegin, to.mid(toBegin, toEnd - toBegin)});
    };
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (match[i] < 0)
            continue;
        close(i, match[i]);
        i0 = i + 1;
        j0 = match[i] + 1;
    }
    close(a.size(), b.size());
    return hunks;
}

} // namespace LineMerge
