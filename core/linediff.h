#pragma once

#include <QHash>
#include <QString>
#include <QStringView>

#include <vector>

// Which lines two texts share, as a line diff finds them.
namespace LineDiff {

// A text's lines (split at '\n'), with whether a line break ends it. The break at the end
// makes no line of its own: a line typed after the last one then reads as added, whatever
// either side did with the break. Views into the text, which must outlive them.
struct Lines
{
    std::vector<QStringView> lines;
    bool breakAtEnd = false;
};
Lines Split(QStringView text);

// Whether `further` is `line` typed further: a line a save caught while it was being typed,
// as a later save of the same machine has it.
inline bool IsTypedFurther(QStringView line, QStringView further)
{
    return further.size() > line.size() && further.startsWith(line);
}

// Lines turned into numbers, equal lines to equal numbers, so that the diff compares numbers.
using Ids = std::vector<int>;
// Numbers the lines of several texts alike.
class Numbering
{
public:
    Ids Of(const std::vector<QStringView> &lines);

private:
    QHash<QStringView, int> m_ids;
};

// For each line of `a`, the index of the line of `b` it is matched with in a shortest edit
// script between them (Myers' algorithm in linear space), or -1. A part that differs beyond
// about `budget` steps of work is left unmatched as a whole: every line is still kept by
// whatever uses the match, only less finely.
std::vector<qsizetype> Match(const Ids &a, const Ids &b, qsizetype budget = 50'000'000);

// The lines `a` and `b` share, in the order a match finds them, with `a`'s break at the end.
QString CommonLines(QStringView a, QStringView b);

// Whether `a` and `b` hold the same lines as often, in whatever order, and both end with a
// break or neither.
bool SameLines(QStringView a, QStringView b);

// Whether `a` holds every line of `b` at least as often, and more lines than `b`.
bool HoldsMoreLines(QStringView a, QStringView b);

// How far texts are from one text: for each part where they differ, the larger of its lines
// in either text, so that a line changed counts as one, as a line added or deleted does.
class DistanceTo
{
public:
    struct Distance
    {
        qsizetype lines = 0;
        // The other text's lines that this one lacks.
        qsizetype lacking = 0;
    };
    explicit DistanceTo(QStringView text);
    Distance From(QStringView other);

private:
    std::vector<QStringView> m_lines;
    Numbering m_numbers;
    Ids m_ids;
};

} // namespace LineDiff
