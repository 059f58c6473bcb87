#pragma once

#include <QString>
#include <QStringList>

#include <deque>

// The texts memo.txt held as this machine saw them (loaded, saved, taken in from another
// machine), newest last: the candidates for the last text this machine shared with another.
// Kept within a budget of characters, the newest always.
class TMemoHistory
{
public:
    explicit TMemoHistory(qsizetype budgetChars = 8 << 20, int count = 16);

    void Add(const QString &text);
    bool Contains(const QString &text) const;
    const QString &Newest() const { return m_texts.back(); }

    // The text another machine edited to give `theirs`: of these, of `older` (texts kept from
    // before, such as the local generations, oldest first) and of `shared` (the last text
    // another machine gave this one, if known), the one `theirs` is closest to by lines. A
    // text edited from an earlier one differs from it by that edit, and from each later one
    // by that edit and the later changes as well; of two as close, the older is taken, which
    // can bring back a line the other side deleted but never lose one. With `shared` known,
    // a text is a candidate only if `theirs` holds every line it has beyond `shared`: the
    // other side had this machine's lines since then, or it started from an earlier text and
    // a merge against that one would take those lines for deleted. `theirs` itself is never
    // its own ancestor (see Contains for a text this machine had).
    QString AncestorOf(const QString &theirs, const QStringList &older = {},
                       const QString *shared = nullptr) const;

private:
    const qsizetype m_budget;
    const int m_count;
    std::deque<QString> m_texts;
};
