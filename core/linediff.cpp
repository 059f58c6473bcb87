#include "linediff.h"

#include <algorithm>

namespace LineDiff {

Lines Split(QStringView text)
{
    Lines out;
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = text.indexOf(u'\n', start);
        if (end < 0)
            end = text.size();
        out.lines.push_back(text.sliced(start, end - start));
        start = end + 1;
    }
    out.breakAtEnd = !text.isEmpty() && text.back() == u'\n';
    return out;
}

Ids Numbering::Of(const std::vector<QStringView> &lines)
{
    Ids ids;
    ids.reserve(lines.size());
    for (const QStringView line : lines) {
        auto it = m_ids.constFind(line);
        if (it == m_ids.cend())
            it = m_ids.insert(line, int(m_ids.size()));
        ids.push_back(*it);
    }
    return ids;
}

namespace {

// The divide and conquer of Myers' "An O(ND) difference algorithm and its variations" (1986),
// section 4b: the middle snake of the shortest edit script splits the problem in two, so the
// memory stays linear in the lines however far apart the texts are.
class Differ
{
public:
    Differ(const Ids &a, const Ids &b, qsizetype budget)
        : m_a(a), m_b(b), m_match(a.size(), -1), m_budget(budget)
    {
    }

    std::vector<qsizetype> Run()
    {
        Diff(0, qsizetype(m_a.size()), 0, qsizetype(m_b.size()));
        return std::move(m_match);
    }

private:
    void Diff(qsizetype a0, qsizetype a1, qsizetype b0, qsizetype b1)
    {
        while (a0 < a1 && b0 < b1 && m_a[a0] == m_b[b0])
            m_match[a0++] = b0++;
        while (a0 < a1 && b0 < b1 && m_a[a1 - 1] == m_b[b1 - 1])
            m_match[--a1] = --b1;
        if (a0 == a1 || b0 == b1)
            return;
        qsizetype x = 0, y = 0;
        if (!MiddleSnake(a0, a1, b0, b1, x, y))
            return;
        Diff(a0, x, b0, y);
        Diff(x, a1, y, b1);
    }

    // A point (x, y) on a shortest path from (a0, b0) to (a1, b1), strictly between them.
    // False once the budget is spent: the part stays unmatched.
    bool MiddleSnake(qsizetype a0, qsizetype a1, qsizetype b0, qsizetype b1, qsizetype &splitX,
                     qsizetype &splitY)
    {
        const qsizetype n = a1 - a0;
        const qsizetype m = b1 - b0;
        const qsizetype maxD = (n + m + 1) / 2;
        const qsizetype offset = maxD + 1;
        const qsizetype size = 2 * maxD + 3;
        // The furthest x reached on each diagonal k = x - y, forwards from the start and
        // backwards from the end (there counted from the end).
        m_forward.assign(size, -1);
        m_backward.assign(size, -1);
        m_forward[offset + 1] = 0;
        m_backward[offset + 1] = 0;
        const qsizetype delta = n - m;
        const bool odd = delta % 2 != 0;
        // Diagonals that left the grid are not followed again.
        qsizetype forwardStart = 0, forwardEnd = 0, backwardStart = 0, backwardEnd = 0;
        for (qsizetype d = 0; d <= maxD; ++d) {
            if (m_budget <= 0)
                return false;
            for (qsizetype k = -d + forwardStart; k <= d - forwardEnd; k += 2) {
                const qsizetype at = offset + k;
                qsizetype x = (k == -d || (k != d && m_forward[at - 1] < m_forward[at + 1]))
                                  ? m_forward[at + 1]
                                  : m_forward[at - 1] + 1;
                qsizetype y = x - k;
                const qsizetype start = x;
                while (x < n && y < m && m_a[a0 + x] == m_b[b0 + y]) {
                    ++x;
                    ++y;
                }
                m_budget -= x - start + 1;
                m_forward[at] = x;
                if (x > n) {
                    forwardEnd += 2;
                } else if (y > m) {
                    forwardStart += 2;
                } else if (odd) {
                    const qsizetype back = offset + delta - k;
                    if (back >= 0 && back < size && m_backward[back] != -1
                        && x >= n - m_backward[back])
                        return Split(a0, a1, b0, b1, a0 + x, b0 + y, splitX, splitY);
                }
            }
            for (qsizetype k = -d + backwardStart; k <= d - backwardEnd; k += 2) {
                const qsizetype at = offset + k;
                qsizetype x = (k == -d || (k != d && m_backward[at - 1] < m_backward[at + 1]))
                                  ? m_backward[at + 1]
                                  : m_backward[at - 1] + 1;
                qsizetype y = x - k;
                const qsizetype start = x;
                while (x < n && y < m && m_a[a1 - 1 - x] == m_b[b1 - 1 - y]) {
                    ++x;
                    ++y;
                }
                m_budget -= x - start + 1;
                m_backward[at] = x;
                if (x > n) {
                    backwardEnd += 2;
                } else if (y > m) {
                    backwardStart += 2;
                } else if (!odd) {
                    const qsizetype front = offset + delta - k;
                    if (front >= 0 && front < size && m_forward[front] != -1) {
                        const qsizetype fx = m_forward[front];
                        const qsizetype fy = fx - (delta - k);
                        if (fx >= n - x)
                            return Split(a0, a1, b0, b1, a0 + fx, b0 + fy, splitX, splitY);
                    }
                }
            }
        }
        return false;
    }

    // The split, unless it falls on an end (it cannot once the common head and tail are off;
    // kept so that no input can make the recursion go round).
    static bool Split(qsizetype a0, qsizetype a1, qsizetype b0, qsizetype b1, qsizetype x,
                      qsizetype y, qsizetype &splitX, qsizetype &splitY)
    {
        if ((x == a0 && y == b0) || (x == a1 && y == b1))
            return false;
        splitX = x;
        splitY = y;
        return true;
    }

    const Ids &m_a;
    const Ids &m_b;
    std::vector<qsizetype> m_match;
    qsizetype m_budget;
    std::vector<qsizetype> m_forward;
    std::vector<qsizetype> m_backward;
};

} // namespace

std::vector<qsizetype> Match(const Ids &a, const Ids &b, qsizetype budget)
{
    // A line that only one side has can match nothing: the diff runs on the lines both have,
    // as git's xdiff does, so that many changed lines (a rewrite, a paste) cost no more than
    // the lines they share.
    int most = 0;
    for (const int id : a)
        most = std::max(most, id + 1);
    for (const int id : b)
        most = std::max(most, id + 1);
    std::vector<char> inA(most, 0), inB(most, 0);
    for (const int id : a)
        inA[id] = 1;
    for (const int id : b)
        inB[id] = 1;
    Ids sharedA, sharedB;
    std::vector<qsizetype> fromA, fromB;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (inB[a[i]]) {
            sharedA.push_back(a[i]);
            fromA.push_back(qsizetype(i));
        }
    }
    for (std::size_t j = 0; j < b.size(); ++j) {
        if (inA[b[j]]) {
            sharedB.push_back(b[j]);
            fromB.push_back(qsizetype(j));
        }
    }
    const std::vector<qsizetype> reduced = Differ(sharedA, sharedB, budget).Run();
    std::vector<qsizetype> match(a.size(), -1);
    for (std::size_t i = 0; i < reduced.size(); ++i) {
        if (reduced[i] >= 0)
            match[fromA[i]] = fromB[reduced[i]];
    }
    return match;
}

QString CommonLines(QStringView a, QStringView b)
{
    Numbering numbers;
    const Lines lines = Split(a);
    const std::vector<qsizetype> match = Match(numbers.Of(lines.lines), numbers.Of(Split(b).lines));
    QString common;
    for (std::size_t i = 0; i < lines.lines.size(); ++i) {
        if (match[i] < 0)
            continue;
        common += lines.lines[i];
        common += u'\n';
    }
    if (!lines.breakAtEnd && !common.isEmpty())
        common.chop(1);
    return common;
}

bool SameLines(QStringView a, QStringView b)
{
    if (a.size() != b.size())
        return false;
    Lines x = Split(a);
    Lines y = Split(b);
    if (x.breakAtEnd != y.breakAtEnd || x.lines.size() != y.lines.size())
        return false;
    std::sort(x.lines.begin(), x.lines.end());
    std::sort(y.lines.begin(), y.lines.end());
    return x.lines == y.lines;
}

bool HoldsMoreLines(QStringView a, QStringView b)
{
    Lines x = Split(a);
    Lines y = Split(b);
    if (x.lines.size() <= y.lines.size())
        return false;
    std::sort(x.lines.begin(), x.lines.end());
    std::sort(y.lines.begin(), y.lines.end());
    return std::includes(x.lines.begin(), x.lines.end(), y.lines.begin(), y.lines.end());
}

DistanceTo::DistanceTo(QStringView text)
    : m_lines(Split(text).lines), m_ids(m_numbers.Of(m_lines))
{
}

DistanceTo::Distance DistanceTo::From(QStringView other)
{
    const Lines lines = Split(other);
    const Ids ids = m_numbers.Of(lines.lines);
    const std::vector<qsizetype> match = Match(ids, m_ids);
    Distance distance;
    qsizetype i0 = 0, j0 = 0;
    // The other text's last line with no break after it was caught by a save while it was
    // being typed: the text lacks it not where the line stands there typed further.
    const qsizetype last = lines.breakAtEnd ? -1 : qsizetype(ids.size()) - 1;
    const auto part = [&](qsizetype i1, qsizetype j1) {
        distance.lines += std::max(i1 - i0, j1 - j0);
        distance.lacking += i1 - i0;
        if (last >= i0 && last < i1) {
            const qsizetype there = j0 + (last - i0);
            if (there < j1 && IsTypedFurther(lines.lines[last], m_lines[there]))
                --distance.lacking;
        }
    };
    for (qsizetype i = 0; i < qsizetype(ids.size()); ++i) {
        if (match[i] < 0)
            continue;
        part(i, match[i]);
        i0 = i + 1;
        j0 = match[i] + 1;
    }
    part(qsizetype(ids.size()), qsizetype(m_ids.size()));
    return distance;
}

} // namespace LineDiff
