#include "memohistory.h"

#include "linediff.h"

#include <algorithm>

TMemoHistory::TMemoHistory(qsizetype budgetChars, int count)
    : m_budget(budgetChars), m_count(count)
{
}

void TMemoHistory::Add(const QString &text)
{
    const auto same = std::find(m_texts.begin(), m_texts.end(), text);
    if (same != m_texts.end())
        m_texts.erase(same);
    m_texts.push_back(text);
    qsizetype chars = 0;
    for (const QString &kept : m_texts)
        chars += kept.size();
    while (m_texts.size() > 1 && (int(m_texts.size()) > m_count || chars > m_budget)) {
        chars -= m_texts.front().size();
        m_texts.pop_front();
    }
}

bool TMemoHistory::Contains(const QString &text) const
{
    return std::find(m_texts.begin(), m_texts.end(), text) != m_texts.end();
}

QString TMemoHistory::AncestorOf(const QString &theirs, const QStringList &older) const
{
    LineDiff::DistanceTo distance(theirs);
    const QString *best = nullptr;
    LineDiff::DistanceTo::Distance bestDistance;
    // Closer first; of two as close, the one with fewer lines theirs lacks; of two theirs
    // holds whole, the later (it holds more of what both had), else the older (which can bring
    // back a line they deleted, but never loses one).
    const auto better = [](LineDiff::DistanceTo::Distance d, LineDiff::DistanceTo::Distance than) {
        if (d.lines != than.lines)
            return d.lines < than.lines;
        if (d.lacking != than.lacking)
            return d.lacking < than.lacking;
        return d.lacking == 0;
    };
    const auto consider = [&](const QString &candidate) {
        // Their text itself (kept among the generations once it arrived) tells nothing of
        // where it came from.
        if (candidate == theirs)
            return;
        const LineDiff::DistanceTo::Distance d = distance.From(candidate);
        if (!best || better(d, bestDistance)) {
            best = &candidate;
            bestDistance = d;
        }
    };
    for (const QString &text : older)
        consider(text);
    for (const QString &text : m_texts)
        consider(text);
    return best ? *best : QString();
}
