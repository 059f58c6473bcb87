#pragma once

#include <QString>

#include <functional>

// The memo's text as its editor holds it, as the keeper of memo.txt (TMemoStore) reads and
// changes it. The editor's own make-up (how it holds long lines, say) stays behind this: the
// keeper sees texts with lines separated by '\n'.
class TMemoDocument
{
public:
    virtual ~TMemoDocument() = default;

    // The editor's whole text now, read at once: lines separated by '\n', U+2029 or U+2028
    // (MemoFile::fromEditorText makes the memo's text of it).
    virtual QString EditorText() const = 0;
    // Makes the editor hold `text` (lines separated by '\n') with no undo history: a loaded
    // memo.
    virtual void Load(const QString &text) = 0;

    // Reads the editor's text out as EditorText gives it, over a few turns of the event loop
    // for a large memo, edits meanwhile included, and hands it to `done` (before returning,
    // for a text read at once). A read-out that runs goes on and hands its text to `done`.
    virtual void ReadOut(std::function<void(const QString &)> done) = 0;
    // Reads the rest of a running read-out at once and hands it on.
    virtual void FinishReadOut() = 0;
    // Drops a running read-out: nothing is handed on.
    virtual void CancelReadOut() = 0;
    virtual bool IsReadingOut() const = 0;
    // Whether the editor's text is, as its undo history shows, the one the last read-out
    // handed on, or the one loaded when no read-out came since: every edit after it was
    // undone. Costs nothing to ask; false when it cannot tell.
    virtual bool IsAsLastRead() const { return false; }

    // Makes the editor, which holds the memo text `from`, hold `to` as one edit that undo
    // takes back, replacing only the lines that differ: the caret, the selection and the view
    // stay in the lines the user has before them.
    virtual void Replace(const QString &from, const QString &to) = 0;

    // Whether the texts EditorText and ReadOut give separate their lines by '\n' only.
    virtual bool GivesMemoText() const { return false; }

    // Work that makes the next read-out of a text of about `chars` characters cheaper, to be
    // done on another thread (the saving thread's, once a save has landed); none by default.
    virtual std::function<void()> ReadOutPreparation(qsizetype chars) const
    {
        Q_UNUSED(chars);
        return {};
    }

    // Called at every edit of the editor's text, the keeper's own included.
    std::function<void()> OnEdited;
};
