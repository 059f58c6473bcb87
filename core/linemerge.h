#pragma once

#include <QString>

#include <vector>

// Merging two memo texts by lines (lines separated by '\n', as the memo holds them).
namespace LineMerge {

// Where both sides changed the same lines differently, the memo keeps its own lines and,
// right after them, the other text's lines between these two marker lines.
inline constexpr char16_t BlockBegin[] = u"===== 他の端末で変更された内容 =====";
inline constexpr char16_t BlockEnd[] = u"===== ここまで =====";

// How many marked blocks `text` holds: lines that are BlockBegin.
qsizetype MarkedBlocks(QStringView text);

struct Result
{
    QString text;
    // Some lines changed on both sides differently: the other side's are in a marked block.
    bool conflicted = false;
};

// Which side's lines come first where both sides added lines at one place, and stand before
// the marked block where both changed the same lines.
enum class First { Mine, Theirs };

// Three-way merge of `mine` and `theirs`, both edited from `base`, their last common text:
// a part changed on one side only takes that side's lines (a deletion too); a part changed
// the same way on both takes it once; lines both sides added at the same place are kept once
// each, the `first` side's first; lines one side deleted and the other changed keep the
// change; lines both changed differently keep the `first` side's, then the other's in a
// marked block, each marker on a line of its own. A line break at the end stays with the line
// it ended, so a line the user is still typing never runs into the lines after it. Two
// machines that merge the same two texts with the same side first get the same text.
Result Merge(const QString &base, const QString &mine, const QString &theirs,
             First first = First::Mine);

// One replacement that turns a part of a text into another: `length` characters from
// `position` become `text`.
struct Hunk
{
    qsizetype position;
    qsizetype length;
    QString text;
    // The hunk begins where a line of the text begins (else at the end of the text's last
    // line, for lines that follow it).
    bool atLineStart = true;
};

// The replacements, by whole lines and in order, that turn `from` into `to`; lines both share
// are left out, so that an editor applying them keeps its caret and view on those lines.
std::vector<Hunk> Hunks(const QString &from, const QString &to);

// Where the character at `position` of the text the hunks apply to stands once they are
// applied: on the lines both texts share it keeps its line and column; in lines that are
// replaced it keeps its column as far as the new lines reach; at the place where lines are
// inserted it stays on its own side (before lines inserted after its line, after lines
// inserted before it).
qsizetype MapPosition(const std::vector<Hunk> &hunks, qsizetype position);

} // namespace LineMerge
