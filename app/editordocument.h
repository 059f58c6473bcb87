#pragma once

#include "changedspan.h"
#include "memodocument.h"
#include "sparetext.h"
#include "textreadout.h"

#include <QObject>

#include <memory>

class QPlainTextEdit;

// The memo's whole text as `memo` holds it, lines separated by '\n'.
QString MemoText(const QPlainTextEdit *memo);

// The memo's editor as the keeper of memo.txt sees it: the one translation between the memo's
// text and the editor's document, which holds a long line in pieces (memopieces.h). Nothing
// else needs to know of the pieces.
class TEditorDocument : public QObject, public TMemoDocument
{
public:
    // The read-out's sizes (textreadout.h) are for the tests.
    explicit TEditorDocument(QPlainTextEdit *memo,
                             qsizetype readAtOnceChars = TextReadout::AtOnceChars,
                             qsizetype readStepChars = TextReadout::StepChars);

    QString EditorText() const override;
    void Load(const QString &text) override;
    void ReadOut(std::function<void(const QString &)> done) override;
    void FinishReadOut() override;
    void CancelReadOut() override;
    bool IsReadingOut() const override;
    bool IsAsLastRead() const override;
    void Replace(const QString &from, const QString &to) override;
    bool GivesMemoText() const override { return true; }
    std::function<void()> ReadOutPreparation(qsizetype chars) const override;

private:
    // The editor's text now is `text`, the last one read: the undo history's point of no
    // change (QTextDocument::isModified) is set there, and the document's size noted.
    void MarkRead(const QString &text);
    // Reads out what changed since the last read-out into the text read then, and hands it
    // on; false where that cannot be done, and the document is to be read whole.
    bool Splice();

    QPlainTextEdit *m_memo;
    TextReadout *m_readout;
    std::function<void(const QString &)> m_done;
    int m_readCharacters = -1;
    int m_readBlocks = -1;
    // The memo's text as last read (loaded, or read out), and what changed in the document
    // since; the text read before it, whose buffer the next splice writes again.
    QString m_lastRead;
    TChangedSpan m_changed;
    QString m_spare;
    // A buffer the saving thread made ready, for when the one above is still kept elsewhere.
    std::shared_ptr<TSpareText> m_prepared = std::make_shared<TSpareText>();
    const qsizetype m_spliceChars;
};
