#pragma once

#include <QObject>

#include <set>

class QTextCursor;
class QTextDocument;

// Qt makes one undo step of characters deleted one after another by Backspace or Delete, as
// long as each is next to the one before in the document. On the two sides of a long line's
// piece separator (memopieces.h) they are not: the step the key that crosses it starts is
// joined here to the one before, and undone and redone with it.
class JoinedUndoSteps : public QObject
{
public:
    // Owned by `document`.
    explicit JoinedUndoSteps(QTextDocument *document);

    // Around Qt's deletion of one character backwards or forwards by a key, with the caret at
    // `caret` before it and at `after` after it.
    void BeforeDeletion(int caret, bool backwards);
    void AfterDeletion(int after);

    // The editor's undo and redo, `cursor` placed as Qt places the editor's.
    void Undo(QTextCursor *cursor);
    void Redo(QTextCursor *cursor);

private:
    QTextDocument *m_document;
    // Undo steps, counted from the stack's bottom, that are undone with the one below.
    std::set<int> m_joined;
    // The last deletion by a key: its kind, the caret after it, and the steps then.
    struct Deletion
    {
        bool backwards = false;
        int caret = -1;
        int steps = -1;
    } m_last;
    // The deletion being made continues the last one, across a separator.
    bool m_continues = false;
    bool m_backwards = false;
    int m_stepsBefore = 0;
};
