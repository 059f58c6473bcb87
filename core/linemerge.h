#pragma once

#include <QString>

#include <vector>

// Merging two memo texts by lines (lines separated by '\n', as the memo holds them).
namespace LineMerge {

// Where a merge could not decide, the memo keeps its own lines and, right after them, the
// other text's lines between these two marker lines.
inline constexpr char16_t BlockBegin[] = u"===== 他の端末で変更された内容 =====";
inline constexpr char16_t BlockEnd[] = u"===== ここまで =====";

struct Result
{
    QString text;
    // Some lines changed on both sides differently: the other side's are in a marked block.
    bool conflicted = false;
};

// Three-way merge of `mine` and `theirs`, both edited from `base`: a part changed on one side
// takes that side's lines; a part changed the same way on both takes it once; lines both
// sides added at the same place are kept, mine first; a part both changed differently keeps
// mine and theirs in a marked block. No line of either side is lost.
Result Merge(const QString &base, const QString &mine, const QString &theirs);

// Merge of two texts whose common ancestor is unknown (a sync engine's conflict copy): the
// lines they share are the base, so nothing is ever deleted; every line of either survives.
Result Union(const QString &mine, const QString &theirs);

// One replacement that turns a part of a text into another: `length` characters from
// `position` become `text`.
struct Hunk
{
    qsizetype position;
    qsizetype length;
    QString text;
};

// The replacements, by whole lines and in order, that turn `from` into `to`; lines both share
// are left out, so that an editor applying them keeps its caret and view on those lines.
std::vector<Hunk> Hunks(const QString &from, const QString &to);

} // namespace LineMerge
