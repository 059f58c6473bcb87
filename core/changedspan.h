#pragma once

#include <QString>
#include <QStringView>

#include <algorithm>

// The part of a text that edits may have changed since it was last read: everything before
// `From()` and the last `Tail()` characters are as they were then. An edit is told as a
// document tells it (where it is, how many characters stand there now), after it was made; an
// edit told larger than it was only makes the span larger.
class TChangedSpan
{
public:
    // The text, `length` characters long, was just read: nothing changed since.
    void Reset(qsizetype length) { m_from = m_tail = m_length = m_readLength = length; }

    // `added` characters stand at `position` now, in place of some that stood there; the
    // text is `length` characters long after it.
    void Note(qsizetype position, qsizetype added, qsizetype length)
    {
        position = std::clamp<qsizetype>(position, 0, length);
        const qsizetype end = std::min(length, position + std::max<qsizetype>(added, 0));
        m_from = std::min(m_from, position);
        m_tail = std::min(m_tail, length - end);
        m_length = length;
    }

    // No edit was told since the text was read.
    bool IsClean() const { return m_from == m_readLength && m_length == m_readLength; }
    // The characters at the start that are as they were, and at the end (never overlapping
    // those at the start in the text as it is now).
    qsizetype From() const { return std::min(m_from, m_length); }
    qsizetype Tail() const { return std::min(m_tail, m_length - From()); }
    // The changed part's length in the text as it is now.
    qsizetype ChangedLength() const { return m_length - From() - Tail(); }
    qsizetype ReadLength() const { return m_readLength; }

private:
    qsizetype m_from = 0;
    qsizetype m_tail = 0;
    qsizetype m_length = 0;
    qsizetype m_readLength = 0;
};

// The text `base` was when a span began, with its changed part replaced by `changed`: into
// `out`, whose buffer is written again when no other string shares it and it has room (a
// large one faulted in once costs no fresh pages). False when `span` does not fit `base`.
bool Splice(const QString &base, const TChangedSpan &span, QStringView changed, QString &out);
