#pragma once

#include <QObject>
#include <QStringView>

class QPlainTextEdit;

// Qt wraps a line at word boundaries by searching on from each wrapped row for the next
// place to break; a run with no such place is searched again for every row, so laying out a
// run costs the square of its length: a 200 000-character line without a space takes seconds,
// a 1 MB one minutes, on every start and on every key typed into it.
namespace LongLines {

// Runs longer than this are wrapped anywhere (a 10 000-character run still lays out in
// milliseconds).
constexpr qsizetype MaxUnbreakableRun = 10000;

// The length of the longest stretch of TEXT with no line-break opportunity in it.
qsizetype LongestUnbreakableRun(QStringView text);

} // namespace LongLines

// Watches a memo's text, and once a line holds a run too long to wrap at word boundaries in
// reasonable time, wraps the memo anywhere for the rest of the run: the text is the same, only
// where its rows end changes. Only lines longer than the limit are looked at, at load and
// where an edit falls, so typing costs nothing more.
class LongLineGuard : public QObject
{
public:
    // Owned by `memo`.
    explicit LongLineGuard(QPlainTextEdit *memo);

    bool WrapsAnywhere() const { return m_wrapsAnywhere; }

private:
    void Check(int position, int charsAdded);

    QPlainTextEdit *m_memo;
    bool m_wrapsAnywhere = false;
};
