// The memo's text in memo.txt: the start-up load, the autosave ticks and the exit save.
#include "main.h"

#include "filecopy.h"
#include "memofile.h"
#include "platformerror.h"
#include "timer.h"

#include <QDir>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QSessionManager>
#include <QTextDocument>

using namespace Qt::StringLiterals;

QString LastSavedText;

namespace {

// HomeDir already ends with the delimiter and each name brings one of its own, as the Windows
// program formed them; the file system reads the doubled delimiter as one, and the error
// reports show the path as formed.
QString MemoPath()
{
    return HomeDir + QDir::separator() + u"memo.txt"_s;
}

QString BackupPath()
{
    return HomeDir + QDir::separator() + u"backup.txt"_s;
}

// The memo's whole text, lines separated by '\n'. Read raw: toPlainText() would also turn a
// no-break space into a plain space, and so change the text that is saved.
QString MemoText(const QPlainTextEdit *memo)
{
    QString text = memo->document()->toRawText();
    for (QChar &c : text) {
        // Block separators, and the line separator that Shift+Return inserts, are line
        // breaks of the memo, as the Windows edit control has no other kind.
        if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator)
            c = u'\n';
    }
    return text;
}

} // namespace

void TMainForm::LoadMemo()
{
    // 6. Load the memo file if there is one; else the memo keeps its default text. A file
    // that cannot be loaded is reported (the error ends the creation handler here): the
    // default text stays, no snapshot is taken, no tick comes, and nothing in this run
    // writes memo.txt.
    const bool fromFile = MemoFile::exists(MemoPath());
    if (fromFile) {
        const MemoFile::Content loaded = MemoFile::load(MemoPath());
        Memo->setPlainText(loaded.text);
        LastSavedBytes = loaded.bytes;
    }
    // 7. The snapshot, as the memo holds the text. A loaded text keeps the bytes it came
    // from, so that saved unchanged it gives the same file.
    LastSavedText = MemoText(Memo);
    if (!fromFile)
        LastSavedBytes = MemoFile::toBytes(LastSavedText);

    // From here on every edit of the document is noted, so that a tick reads the text out
    // only after an edit: that costs far more than the tick itself in a large memo.
    MemoEdited = false;
    connect(Memo->document(), &QTextDocument::contentsChange, this,
            [this] { MemoEdited = true; });
    MemoLoaded = true;

    // The desktop session may end the program without an orderly shutdown: save first.
    connect(qGuiApp, &QGuiApplication::commitDataRequest, this,
            [this](QSessionManager &) { SaveMemoAtExit(); });

    // 8.
    Timer->SetEnabled(true);
}

void TMainForm::TimerTimer()
{
    if (!MemoLoaded)
        return;
    // 1., 2. Without an edit since the snapshot the memo still holds LastSavedText, and
    // there is nothing to do (step 5 would only take the same text again).
    if (!MemoEdited)
        return;
    const QString text = MemoText(Memo);
    if (text != LastSavedText) {
        // 3. Whatever the copy gives, the save goes on.
        CopyFileA(MemoPath(), BackupPath(), false);
        // 4. A failed save throws and ends the tick: the snapshot keeps its old value, so
        // the next tick tries again.
        const QByteArray bytes = MemoFile::toBytes(text);
        MemoFile::save(MemoPath(), bytes);
        LastSavedBytes = bytes;
    }
    // 5. No event ran since step 1, so the text read then is the memo's text now.
    LastSavedText = text;
    MemoEdited = false;
}

QByteArray TMainForm::CurrentMemoBytes() const
{
    if (!MemoEdited)
        return LastSavedBytes;
    const QString text = MemoText(Memo);
    return text == LastSavedText ? LastSavedBytes : MemoFile::toBytes(text);
}

void TMainForm::SaveMemoAtExit()
{
    // After a failed load memo.txt still holds a text that the memo never had: neither it
    // nor the backup of it is written over.
    if (!MemoLoaded)
        return;
    // 1. Whatever the copy gives, the save goes on.
    CopyFileA(MemoPath(), BackupPath(), false);
    // 2. Always, changed or not. A failure is reported here, so that the rest of the
    // shutdown still runs.
    try {
        MemoFile::save(MemoPath(), CurrentMemoBytes());
    } catch (const EPlatformError &error) {
        ShowErrorReport(error.message());
    }
}
