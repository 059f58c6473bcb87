#include "linemerge.h"

#include "linediff.h"

#include <QHash>
#include <QSet>
#include <QStringList>

#include <algorithm>

namespace LineMerge {

namespace {

using LineDiff::Ids;

// A text taken apart for the merge: its lines, their numbers, and for the two edited sides
// the match of the base's lines to theirs.
struct Text
{
    LineDiff::Lines split;
    Ids ids;

    qsizetype size() const { return qsizetype(ids.size()); }
};

// Which text a line of the merge comes from, so that the break at the end can follow it.
enum class From { Base, Mine, Theirs, Marker };

struct OutLine
{
    QStringView text;
    From from;
    qsizetype index = -1;     // in its own text (for Base: in the base)
    qsizetype mineIndex = -1; // a base line both sides kept: where each has it
    qsizetype theirIndex = -1;
};

// One side's change: base lines [begin, end) became the side's lines [sideBegin, sideEnd).
struct Change
{
    qsizetype begin, end, sideBegin, sideEnd;
    bool mine;

    bool IsInsertion() const { return begin == end; }
};

std::vector<Change> Changes(const std::vector<qsizetype> &match, qsizetype baseSize,
                            qsizetype sideSize, bool mine)
{
    std::vector<Change> changes;
    qsizetype b = 0, s = 0;
    const auto close = [&](qsizetype bEnd, qsizetype sEnd) {
        if (bEnd > b || sEnd > s)
            changes.push_back({b, bEnd, s, sEnd, mine});
    };
    for (qsizetype i = 0; i < baseSize; ++i) {
        if (match[i] < 0)
            continue;
        close(i, match[i]);
        b = i + 1;
        s = match[i] + 1;
    }
    close(baseSize, sideSize);
    return changes;
}

// Whether `change` touches the lines [begin, end) that a group of changes spans: a shared
// line, lines inserted strictly inside, or lines inserted at the same place. Changes that only
// meet at a line boundary are independent, each applied in its place.
bool Overlaps(const Change &change, qsizetype begin, qsizetype end)
{
    if (!change.IsInsertion())
        return change.begin < end && begin < change.end;
    if (begin == end)
        return change.begin == begin;
    return begin < change.begin && change.begin < end;
}

class Merger
{
public:
    Merger(const QString &base, const QString &mine, const QString &theirs, First first)
        : m_first(first)
    {
        m_base.split = LineDiff::Split(base);
        m_mine.split = LineDiff::Split(mine);
        m_theirs.split = LineDiff::Split(theirs);
        m_base.ids = m_numbers.Of(m_base.split.lines);
        m_mine.ids = m_numbers.Of(m_mine.split.lines);
        m_theirs.ids = m_numbers.Of(m_theirs.split.lines);
        m_toMine = LineDiff::Match(m_base.ids, m_mine.ids);
        m_toTheirs = LineDiff::Match(m_base.ids, m_theirs.ids);
    }

    Result Run()
    {
        std::vector<Change> changes = Changes(m_toMine, m_base.size(), m_mine.size(), true);
        const std::vector<Change> their =
            Changes(m_toTheirs, m_base.size(), m_theirs.size(), false);
        changes.insert(changes.end(), their.begin(), their.end());
        std::stable_sort(changes.begin(), changes.end(), [](const Change &a, const Change &b) {
            return a.begin != b.begin ? a.begin < b.begin : a.end < b.end;
        });

        qsizetype next = 0; // the first base line not written yet
        for (std::size_t first = 0; first < changes.size();) {
            qsizetype begin = changes[first].begin;
            qsizetype end = changes[first].end;
            std::size_t last = first + 1;
            while (last < changes.size() && Overlaps(changes[last], begin, end)) {
                end = std::max(end, changes[last].end);
                ++last;
            }
            EmitKept(next, begin);
            Resolve({changes.begin() + first, changes.begin() + last}, begin, end);
            next = end;
            first = last;
        }
        EmitKept(next, m_base.size());
        DropMoved();
        return {Join(), m_conflicted};
    }

private:
    // Base lines [from, to) that neither side changed.
    void EmitKept(qsizetype from, qsizetype to)
    {
        for (qsizetype i = from; i < to; ++i)
            m_out.push_back({m_base.split.lines[i], From::Base, i, m_toMine[i], m_toTheirs[i]});
    }

    // A side's lines for the base lines [begin, end): the side's changes there applied.
    std::vector<OutLine> Version(const std::vector<Change> &group, bool mine, qsizetype begin,
                                 qsizetype end) const
    {
        const Text &side = mine ? m_mine : m_theirs;
        const std::vector<qsizetype> &match = mine ? m_toMine : m_toTheirs;
        std::vector<OutLine> lines;
        qsizetype b = begin;
        const auto keepBase = [&](qsizetype to) {
            for (; b < to; ++b)
                lines.push_back({side.split.lines[match[b]], mine ? From::Mine : From::Theirs,
                                 match[b]});
        };
        for (const Change &change : group) {
            if (change.mine != mine)
                continue;
            keepBase(change.begin);
            for (qsizetype s = change.sideBegin; s < change.sideEnd; ++s)
                lines.push_back({side.split.lines[s], mine ? From::Mine : From::Theirs, s});
            b = change.end;
        }
        keepBase(end);
        return lines;
    }

    Ids IdsOf(const std::vector<OutLine> &lines) const
    {
        Ids ids;
        for (const OutLine &line : lines)
            ids.push_back((line.from == From::Mine ? m_mine : m_theirs).ids[line.index]);
        return ids;
    }

    void Resolve(const std::vector<Change> &group, qsizetype begin, qsizetype end)
    {
        const bool mineChanged = std::any_of(group.begin(), group.end(),
                                             [](const Change &c) { return c.mine; });
        const bool theirsChanged = std::any_of(group.begin(), group.end(),
                                               [](const Change &c) { return !c.mine; });
        const std::vector<OutLine> mine = Version(group, true, begin, end);
        const std::vector<OutLine> theirs = Version(group, false, begin, end);
        const Ids mineIds = IdsOf(mine);
        const Ids theirIds = IdsOf(theirs);
        if (!theirsChanged || mineIds == theirIds) {
            Append(mine);
        } else if (!mineChanged) {
            Append(theirs);
        } else if (mine.empty() || theirs.empty()) {
            // One side deleted what the other changed: the change stays, nothing is lost.
            Append(mine.empty() ? theirs : mine);
        } else if (m_first == First::Mine) {
            BothChanged(mine, mineIds, theirs, theirIds, begin, end);
        } else {
            BothChanged(theirs, theirIds, mine, mineIds, begin, end);
        }
    }

    void BothChanged(const std::vector<OutLine> &first, const Ids &firstIds,
                     const std::vector<OutLine> &second, const Ids &secondIds, qsizetype begin,
                     qsizetype end)
    {
        // Both added lines here: each line once. Where they took out different lines of the
        // base (one moved a line the other left, or deleted one beside the other's addition),
        // no line was changed on both: each side's deletions hold, and the lines each added
        // are kept once.
        if (begin == end)
            AddBoth(first, firstIds, second, secondIds);
        else if (!BothRemovedALine(begin, end))
            AddBoth(WithoutRemoved(first, begin, end), firstIds, second, secondIds, begin, end);
        else
            Conflict(first, firstIds, second, secondIds);
    }

    // Whether a line of the base [begin, end) is on neither side.
    bool BothRemovedALine(qsizetype begin, qsizetype end) const
    {
        for (qsizetype b = begin; b < end; ++b) {
            if (m_toMine[b] < 0 && m_toTheirs[b] < 0)
                return true;
        }
        return false;
    }

    // A side's version without the base lines [begin, end) that the other side removed.
    std::vector<OutLine> WithoutRemoved(const std::vector<OutLine> &lines, qsizetype begin,
                                        qsizetype end) const
    {
        if (lines.empty())
            return lines;
        const bool mine = lines.front().from == From::Mine;
        const std::vector<qsizetype> &own = mine ? m_toMine : m_toTheirs;
        const std::vector<qsizetype> &other = mine ? m_toTheirs : m_toMine;
        QSet<qsizetype> removed;
        for (qsizetype b = begin; b < end; ++b) {
            if (own[b] >= 0 && other[b] < 0)
                removed.insert(own[b]);
        }
        std::vector<OutLine> kept;
        for (const OutLine &line : lines) {
            if (!removed.contains(line.index))
                kept.push_back(line);
        }
        return kept;
    }

    void Append(const std::vector<OutLine> &lines)
    {
        m_out.insert(m_out.end(), lines.begin(), lines.end());
    }

    // The first side's lines, then those of the second that the first lacks: a line both
    // added is there once, whatever the order each side has it in.
    void AddBoth(const std::vector<OutLine> &first, const Ids &firstIds,
                 const std::vector<OutLine> &second, const Ids &secondIds, qsizetype begin = 0,
                 qsizetype end = 0)
    {
        const std::size_t start = m_out.size();
        Append(first);
        const std::size_t firstEnd = m_out.size();
        QHash<int, int> unmatched;
        for (const int id : firstIds)
            ++unmatched[id];
        // The base lines the second side kept here are the first's to keep or remove.
        QSet<qsizetype> keptBase;
        if (!second.empty()) {
            const std::vector<qsizetype> &match =
                second.front().from == From::Mine ? m_toMine : m_toTheirs;
            for (qsizetype b = begin; b < end; ++b) {
                if (match[b] >= 0)
                    keptBase.insert(match[b]);
            }
        }
        std::vector<OutLine> added;
        for (std::size_t i = 0; i < second.size(); ++i) {
            if (int &count = unmatched[secondIds[i]]; count > 0) {
                --count;
                continue;
            }
            if (keptBase.contains(second[i].index))
                continue;
            if (!Absorbed(start, firstEnd, second[i]))
                added.push_back(second[i]);
        }
        // A line still being typed at the end (no break after it yet, on this machine or the
        // other) stays last, so that the typist's Return starts their next line rather than an
        // empty one above the other side's lines; both machines put it there. Of two, the one
        // typed here.
        const bool typingLast =
            firstEnd > start && Unended(m_out[firstEnd - 1])
            && std::none_of(added.begin(), added.end(), [this](const OutLine &line) {
                   return line.from == From::Mine && Unended(line);
               });
        m_out.insert(m_out.begin() + qsizetype(typingLast ? firstEnd - 1 : firstEnd),
                     added.begin(), added.end());
    }

    // The line the user may be typing: mine's last. It is never taken for an unfinished one.
    bool Typing(const OutLine &line) const
    {
        return line.from == From::Mine && line.index == m_mine.size() - 1;
    }

    // The last line of a side's text with no break after it.
    bool Unended(const OutLine &line) const
    {
        if (line.from != From::Mine && line.from != From::Theirs)
            return false;
        return EndsWithoutBreak(line.from == From::Mine ? m_mine : m_theirs, line.index);
    }

    // A line one side was still typing when it was saved, finished on the other side: of the
    // two, added at one place, the finished one, which holds the other. True when `line` is
    // in one of the first side's lines [start, end), or took the place of one it holds.
    bool Absorbed(std::size_t start, std::size_t end, const OutLine &line)
    {
        if (line.text.isEmpty() || Typing(line))
            return false;
        for (std::size_t o = start; o < end; ++o) {
            OutLine &kept = m_out[o];
            if (kept.text.isEmpty() || Typing(kept))
                continue;
            if (kept.text.startsWith(line.text))
                return true;
            if (line.text.startsWith(kept.text)) {
                kept = line;
                return true;
            }
        }
        return false;
    }

    // The first side's lines, then the second's in a marked block; the lines both versions
    // begin or end with stay outside the block, once.
    void Conflict(const std::vector<OutLine> &mine, const Ids &mineIds,
                  const std::vector<OutLine> &theirs, const Ids &theirIds)
    {
        const qsizetype shortest = qsizetype(std::min(mine.size(), theirs.size()));
        qsizetype head = 0;
        while (head < shortest && mineIds[head] == theirIds[head])
            ++head;
        qsizetype tail = 0;
        while (tail < shortest - head
               && mineIds[mine.size() - 1 - tail] == theirIds[theirs.size() - 1 - tail])
            ++tail;
        // What is left of one side is all in the other: as a deletion against a change.
        if (qsizetype(mine.size()) == head + tail || qsizetype(theirs.size()) == head + tail) {
            Append(qsizetype(mine.size()) == head + tail ? theirs : mine);
            return;
        }
        // One line left on each side, one the other's start: a line still being typed when it
        // was saved, finished on the other side: the finished one.
        if (qsizetype(mine.size()) == head + tail + 1 && qsizetype(theirs.size()) == head + tail + 1
            && !Typing(mine[head]) && !Typing(theirs[head])) {
            const QStringView a = mine[head].text;
            const QStringView b = theirs[head].text;
            if (!a.isEmpty() && !b.isEmpty() && (a.startsWith(b) || b.startsWith(a))) {
                Append(a.size() >= b.size() ? mine : theirs);
                return;
            }
        }
        m_out.insert(m_out.end(), mine.begin(), mine.end() - tail);
        m_out.push_back({QStringView(BlockBegin), From::Marker});
        m_out.insert(m_out.end(), theirs.begin() + head, theirs.end() - tail);
        m_out.push_back({QStringView(BlockEnd), From::Marker});
        m_out.insert(m_out.end(), mine.end() - tail, mine.end());
        m_conflicted = true;
    }

    int IdOf(const OutLine &line) const
    {
        switch (line.from) {
        case From::Base:
            return m_base.ids[line.index];
        case From::Mine:
            return m_mine.ids[line.index];
        case From::Theirs:
            return m_theirs.ids[line.index];
        case From::Marker:
            break;
        }
        return -1;
    }

    // A line one side added in one place and the other in another (each had it from a third
    // text at its own place) would stand twice: a line added is kept no more often than the
    // side that has it most has it. Empty lines are left as they are: they part paragraphs.
    void DropMoved()
    {
        QHash<int, int> most;
        const auto count = [&](const Text &text) {
            QHash<int, int> counts;
            for (const int id : text.ids)
                ++counts[id];
            for (auto it = counts.cbegin(); it != counts.cend(); ++it)
                most[it.key()] = std::max(most.value(it.key()), it.value());
        };
        count(m_mine);
        count(m_theirs);
        QHash<int, int> seen;
        std::vector<OutLine> kept;
        kept.reserve(m_out.size());
        for (const OutLine &line : m_out) {
            const int id = IdOf(line);
            const bool added = line.from == From::Mine || line.from == From::Theirs;
            if (id >= 0 && ++seen[id] > most.value(id) && added && !line.text.trimmed().isEmpty())
                continue;
            kept.push_back(line);
        }
        m_out = std::move(kept);
    }

    // Whether the line ended its text without a break, in that text.
    bool EndsWithoutBreak(const Text &text, qsizetype index) const
    {
        return index == text.size() - 1 && !text.split.breakAtEnd;
    }

    // The break at the end belongs to the last line: its own text says whether one followed
    // it; for a line all three share, the side that changed the break decides.
    bool BreakAtEnd() const
    {
        const OutLine &last = m_out.back();
        switch (last.from) {
        case From::Marker:
            return true;
        case From::Mine:
            return !EndsWithoutBreak(m_mine, last.index);
        case From::Theirs:
            return !EndsWithoutBreak(m_theirs, last.index);
        case From::Base:
            break;
        }
        const bool base = !EndsWithoutBreak(m_base, last.index);
        const bool mine = !EndsWithoutBreak(m_mine, last.mineIndex);
        const bool theirs = !EndsWithoutBreak(m_theirs, last.theirIndex);
        return mine != base ? mine : theirs;
    }

    QString Join() const
    {
        if (m_out.empty())
            return {};
        qsizetype size = 0;
        for (const OutLine &line : m_out)
            size += line.text.size() + 1;
        QString text;
        text.reserve(size);
        for (const OutLine &line : m_out) {
            text += line.text;
            text += u'\n';
        }
        if (!BreakAtEnd())
            text.chop(1);
        return text;
    }

    LineDiff::Numbering m_numbers;
    Text m_base, m_mine, m_theirs;
    std::vector<qsizetype> m_toMine, m_toTheirs;
    const First m_first;
    std::vector<OutLine> m_out;
    bool m_conflicted = false;
};

} // namespace

qsizetype MarkedBlocks(QStringView text)
{
    const QStringView marker(BlockBegin);
    qsizetype blocks = 0;
    for (qsizetype at = text.indexOf(marker); at >= 0; at = text.indexOf(marker, at + 1)) {
        const qsizetype end = at + marker.size();
        blocks += (at == 0 || text[at - 1] == u'\n') && (end == text.size() || text[end] == u'\n');
    }
    return blocks;
}

Result Merge(const QString &base, const QString &mine, const QString &theirs, First first)
{
    if (mine == theirs || theirs == base)
        return {mine, false};
    if (mine == base)
        return {theirs, false};
    return Merger(base, mine, theirs, first).Run();
}

std::vector<Hunk> Hunks(const QString &from, const QString &to)
{
    // Split on every break here, the last empty line included: the hunks cover every
    // character of both texts.
    const QStringList a = from.split(u'\n');
    const QStringList b = to.split(u'\n');
    LineDiff::Numbering numbers;
    const auto views = [](const QStringList &lines) {
        return std::vector<QStringView>(lines.begin(), lines.end());
    };
    const std::vector<qsizetype> match = LineDiff::Match(numbers.Of(views(a)), numbers.Of(views(b)));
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
        bool atLineStart = true;
        if (i0 == a.size() || j0 == b.size()) {
            --fromBegin;
            --toBegin;
            atLineStart = false;
        }
        const qsizetype fromEnd = i1 == a.size() ? from.size() : aAt[i1];
        const qsizetype toEnd = j1 == b.size() ? to.size() : bAt[j1];
        hunks.push_back({fromBegin, fromEnd - fromBegin, to.mid(toBegin, toEnd - toBegin),
                         atLineStart});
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

qsizetype MapPosition(const std::vector<Hunk> &hunks, qsizetype position)
{
    qsizetype shift = 0;
    for (const Hunk &hunk : hunks) {
        if (position < hunk.position)
            break;
        const qsizetype end = hunk.position + hunk.length;
        if (hunk.length == 0 && position == hunk.position) {
            // Lines inserted before the line that starts here go before the caret; lines
            // inserted after the last line go after it.
            return position + shift + (hunk.atLineStart ? hunk.text.size() : 0);
        }
        if (position < end)
            return hunk.position + shift + std::min(position - hunk.position, hunk.text.size());
        shift += hunk.text.size() - hunk.length;
    }
    return position + shift;
}

} // namespace LineMerge
