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
    // Whether a text of `chars` characters is kept beside the next one of about its size.
    bool KeepsTwoOf(qsizetype chars) const { return m_count >= 2 && 2 * chars <= m_budget; }

    // The text another machine edited to give `theirs`: of `older` (texts from before these,
    // oldest first: the last text another machine gave this one, the local generations) and
    // these, the one closest to `theirs` by lines (LineDiff::DistanceTo); of two as close, the
    // one with fewer lines `theirs` lacks, and of two it holds whole the later, else the older.
    // A text edited
    // from an earlier one differs from it by that edit, and from every later one by that edit
    // and the later changes too (lines added since, which a merge against the later one would
    // take for deleted); it differs from an earlier one by that edit and the changes since,
    // which it has. The older of two as close can bring back a line the other side deleted,
    // but never loses one. `theirs` itself is no candidate: see Contains for a text this
    // machine had.
    QString AncestorOf(const QString &theirs, const QStringList &older = {}) const;

private:
    const qsizetype m_budget;
    const int m_count;
    std::deque<QString> m_texts;
};
