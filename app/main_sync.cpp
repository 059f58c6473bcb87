// Texts that reach memo.txt from elsewhere (another machine through a sync engine, another
// program): seen as they land, taken into the memo without losing a line, the user told.
#include "main.h"

#include "conflictcopy.h"
#include "folderwatch.h"
#include "linemerge.h"
#include "memobase.h"
#include "memofile.h"
#include "memopaths.h"
#include "memopieces.h"
#include "memosaver.h"
#include "notifyicon.h"
#include "textreadout.h"

#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// A burst of changes in the folder (a sync engine's temporary file and rename, the memo's own
// backup copy and save) is looked at once, this long after the last of them.
constexpr int FolderQuietMs = 300;

// Makes the memo's document hold `text` as one edit, so that Ctrl+Z brings the old text back.
// Only the lines that differ are replaced: the caret and the selection stay on the lines
// around them, as they do for any edit, and the view stays where it was.
void ReplaceMemoText(QPlainTextEdit *memo, const QString &text)
{
    const std::vector<LineMerge::Hunk> hunks = LineMerge::Hunks(MemoText(memo), text);
    // The hunks count the memo's text, which leaves out the separators of a long line's pieces.
    const std::vector<int> softBreaks = MemoPieces::SoftBreaks(memo->document());
    QScrollBar *vertical = memo->verticalScrollBar();
    QScrollBar *horizontal = memo->horizontalScrollBar();
    const int top = vertical->value();
    const int left = horizontal->value();
    QTextCursor edit(memo->document());
    edit.beginEditBlock();
    // From the end, so that the positions of the hunks before stay true.
    for (auto hunk = hunks.rbegin(); hunk != hunks.rend(); ++hunk) {
        edit.setPosition(MemoPieces::DocumentPosition(softBreaks, hunk->position));
        edit.setPosition(MemoPieces::DocumentPosition(softBreaks, hunk->position + hunk->length),
                         QTextCursor::KeepAnchor);
        MemoPieces::KeepMarks marks(memo->document(), edit.selectionStart(), edit.selectionEnd());
        edit.removeSelectedText();
        marks.Restore(edit);
        MemoPieces::Insert(edit, hunk->text);
    }
    edit.endEditBlock();
    vertical->setValue(top);
    horizontal->setValue(left);
}

QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

void TMainForm::WatchMemoFolder()
{
    new FolderWatch(HomeDir, FolderQuietMs, [this] {
        if (!m_saver || m_reportingSaveFailure)
            return;
        SyncWithMemoFile();
        if (LastSavedText.Edited() && m_mergedSinceSave)
            SaveNow();
    }, this);
}

void TMainForm::SyncWithMemoFile()
{
    // A save on its way compares memo.txt itself, and its result brings any other text.
    if (m_saver->IsBusy())
        return;
    if (auto theirs = OutsideChange(MemoPath(), LastSavedText.Base()))
        m_mergedSinceSave |= TakeOutsideText(*theirs);
    m_mergedSinceSave |= TakeConflictCopies();
}

bool TMainForm::TakeOutsideText(const MemoBase &theirs)
{
    const QString mine = MemoText(Memo);
    const QString base = LastSavedText.Text();
    // memo.txt holds their text now: saves compare with it from here on.
    LastSavedText.Take(theirs.text, theirs.bytes, theirs.stamp);
    m_saver->SetBase(theirs);
    if (mine == base || mine == theirs.text) {
        // No edit of ours: their text, quietly, and nothing to save.
        if (mine != theirs.text)
            ReplaceMemoText(Memo, theirs.text);
        LastSavedText.NoteRead();
        return false;
    }
    const LineMerge::Result merged = LineMerge::Merge(base, mine, theirs.text);
    ReplaceMemoText(Memo, merged.text);
    LastSavedText.NoteEdit();
    TellUser(merged.conflicted
                 ? u"memo.txt が他の端末でも変更されていました。両方の内容をメモに残しています"
                   u"（「%1」の部分）。"_s.arg(QString::fromUtf16(LineMerge::BlockBegin))
                 : u"memo.txt への他の端末での変更をメモに取り込みました。"_s);
    return merged.text != theirs.text;
}

bool TMainForm::TakeConflictCopies()
{
    bool merged = false;
    const QDir home(HomeDir);
    // Every name, told apart by ConflictCopy: a name filter would compile a pattern at every
    // tick.
    for (const QString &name : home.entryList(QDir::Files, QDir::Name)) {
        if (!ConflictCopy::IsCopyOfMemo(name))
            continue;
        const QString path = home.filePath(name);
        const QString copy = MemoFile::fromBytes(ReadAll(path)).text;
        const QString mine = MemoText(Memo);
        // Judged by what it holds: a copy of a text the memo has already is just moved aside.
        if (copy != mine && copy != LastSavedText.Text()) {
            // Who wrote the copy from which text is unknown: every line of both is kept.
            const LineMerge::Result result = LineMerge::Union(mine, copy);
            if (result.text != mine) {
                ReplaceMemoText(Memo, result.text);
                LastSavedText.NoteEdit();
                merged = true;
                TellUser(u"同期の競合ファイル %1 の内容をメモに取り込みました。"_s.arg(name));
            }
        }
        // Moved aside only once its lines are in the memo; a copy that cannot be moved is
        // looked at again, and then holds nothing new.
        QFile::rename(path, home.filePath(ConflictCopy::AsideName(name)));
    }
    return merged;
}

void TMainForm::SaveNow()
{
    m_readout->Start();
}

void TMainForm::SaveReadText(const QString &rawText)
{
    // The text as the document holds it now: edits made while it was read out are in it.
    m_saver->Save(rawText);
    LastSavedText.NoteRead();
    m_mergedSinceSave = false;
}

void TMainForm::TellUser(const QString &message)
{
    // Also on the error stream, for a desktop without notifications and for the log.
    std::fprintf(stderr, "velmora: notice: %s\n", qUtf8Printable(message));
    std::fflush(stderr);
    ShowBalloon(TrayIconData, u"Velmora"_s, message);
}
