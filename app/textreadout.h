#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

class QTextDocument;

// Reads a document's raw text out (paragraphs separated by U+2029, as toRawText gives it, a
// long line's pieces too: memopieces.h) half a million characters at a time, each step a
// turn of the event loop, so that reading out a memo of a hundred megabytes never holds up a
// key. Reading the whole text at once walks millions of fragments, which took 0.4 s for a
// 100 MB memo.
//
// Edits while it reads are taken in: an edit before the place reached takes the read-out back
// to the edit, one after it is read when the read-out gets there. The text handed on is the
// document's as it stands at that moment.
class TextReadout : public QObject
{
public:
    // A text of up to this many characters (a memo of about ten megabytes) is read at once,
    // with the document's own read-out, in a few milliseconds.
    static constexpr qsizetype AtOnceChars = 8 << 20;
    // A longer one is read this many characters at a step: about 10 ms each, so that a key
    // waits no longer than that (2 M characters took some 35 ms a step).
    static constexpr qsizetype StepChars = 512 << 10;

    // `done` gets the text once it is read out; the sizes are for the tests. Owned by
    // `parent`.
    TextReadout(QTextDocument *document, std::function<void(const QString &)> done,
                QObject *parent, qsizetype atOnceChars = AtOnceChars,
                qsizetype stepChars = StepChars);

    // Starts a read-out; one that is running goes on. A text read at once is handed on
    // before this returns.
    void Start();
    // Reads the rest at once and hands the text on; nothing when none is running.
    void Finish();
    // Drops a running read-out: nothing is handed on.
    void Cancel();
    bool IsRunning() const { return m_running; }

private:
    void Step(qsizetype limit);
    void Edited(int position);

    QTextDocument *m_document;
    std::function<void(const QString &)> m_done;
    const qsizetype m_atOnceChars;
    const qsizetype m_stepChars;
    QString m_text;
    // The document's text up to here is m_text.
    int m_read = 0;
    bool m_running = false;
    QTimer m_nextStep{this};
};
