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
    qsizetype Size() const { return qsizetype(m_texts.size()); }
    const QString &Newest() const { return m_texts.back(); }

    // The text another machine edited to give `theirs`: of `older` (texts from before these,
    // oldest first: the last text another machine gave this one, the local generations) and
    // these, the one a merge of `theirs` against would delete the fewest lines from, and of
    // those the closest to `theirs`; of two alike, the older. An edit of an earlier text
    // keeps every line it did not delete, so the texts it came after lose nothing; a later
    // text has lines of this machine that the other side never had, which a merge against it
    // would delete. The older of two alike can bring back a line the other side deleted, but
    // never loses one. `last`, when given, is tried after all (a stand-in when no text here
    // may be the start). `theirs` itself is no candidate: see Contains for a text this
    // machine had.
    QString AncestorOf(const QString &theirs, const QStringList &older = {},
                       const QString &last = {}) const;

private:
    const qsizetype m_budget;
    const int m_count;
    std::deque<QString> m_texts;
};
