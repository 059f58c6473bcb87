#include "memostore.h"

#include "conflictcopy.h"
#include "filewrite.h"
#include "linediff.h"
#include "linemerge.h"
#include "memodir.h"
#include "memodocument.h"
#include "memofile.h"
#include "memogenerations.h"
#include "memojournal.h"
#include "noticegate.h"

#include <QDateTime>
#include <QDir>
#include <QLoggingCategory>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

using namespace Qt::StringLiterals;

// What the keeper decides, for the tests' logs: QT_LOGGING_RULES="velmora.store.debug=true".
Q_LOGGING_CATEGORY(lcStore, "velmora.store", QtWarningMsg)

namespace {

// A text in a log line: its lines, joined by '|', up to the last 200.
QString Brief(const QString &text)
{
    const QStringList lines = text.split(u'\n');
    const QStringList last = lines.mid(std::max<qsizetype>(0, lines.size() - 200));
    return u"%1 lines %2"_s.arg(lines.size()).arg(last.join(u'|'));
}

// A burst of changes from elsewhere is told once it has been quiet this long, and notices
// come at most this often.
constexpr int NoticeQuietMs = 2000;
constexpr int NoticeGapMs = 10'000;

// Generations read as candidate ancestors: all of them, up to this many bytes in all.
constexpr qint64 GenerationBytesRead = 32 << 20;

QByteArray ReadAll(const QString &path, bool *ok = nullptr)
{
    QFile file(path);
    const bool opened = file.open(QIODevice::ReadOnly);
    QByteArray bytes = opened ? file.readAll() : QByteArray();
    if (ok)
        *ok = opened && file.error() == QFileDevice::NoError;
    return bytes;
}

MemoBase BaseOf(const QByteArray &raw, FileStamp stamp = {})
{
    MemoFile::Content content = MemoFile::fromBytes(raw);
    return {std::move(content.text), std::move(content.bytes), stamp, content.exact};
}

} // namespace

TMemoStore::TMemoStore(TMemoSnapshot &snapshot, std::unique_ptr<TMemoDocument> document,
                       Files files, ShareFileData share, QObject *parent)
    : QObject(parent), m_snapshot(snapshot), m_document(std::move(document)),
      m_files(std::move(files)),
      m_writer(new TMemoWriter(m_files.memo, m_files.backup, share, this)),
      m_notices(new TNoticeGate(NoticeQuietMs, NoticeGapMs, this)),
      m_journal(new TMemoJournal(TMemoJournal::PathFor(m_files.generations), this))
{
    m_document->OnEdited = [this] {
        m_edited = true;
        m_journal->Edited();
    };
    m_journal->OnDue = [this] { JournalDue(); };
    m_writer->OnDone = [this](const MemoWriteOutcome &outcome) { Landed(outcome); };
    m_notices->OnNotice = [this](int changes, bool conflicted) {
        if (OnChangesMerged)
            OnChangesMerged(changes, conflicted);
    };
}

TMemoStore::~TMemoStore() = default;

void TMemoStore::Load()
{
    // The stamp before the load: a file replaced in between then differs at the first
    // check, which reads it again.
    const FileStamp stamp = FileStamp::Of(m_files.memo);
    MemoBase base;
    if (MemoFile::exists(m_files.memo)) {
        const MemoFile::Content loaded = MemoFile::load(m_files.memo);
        m_document->Load(loaded.text);
        // The text as the editor holds it, with the bytes it came from: saved unchanged, it
        // gives the same file.
        base = {MemoFile::fromEditorText(m_document->EditorText()), loaded.bytes, stamp,
                loaded.exact};
    } else {
        const QString text = MemoFile::fromEditorText(m_document->EditorText());
        base = {text, MemoFile::toBytes(text), stamp, true};
    }
    TakeBase(base);
    m_lastReadIsSnapshot = true;
    m_edited = false;
    m_loaded = true;
    TakeJournal();
}

const std::optional<QString> &TMemoStore::Shared() const
{
    // Read at the first merge, not at every start.
    if (!m_sharedRead) {
        m_sharedRead = true;
        if (const QString file = SharedFile(); !file.isEmpty() && QFileInfo::exists(file))
            m_shared = MemoFile::fromBytes(ReadAll(file)).text;
    }
    return m_shared;
}

void TMemoStore::TakeBase(const MemoBase &base)
{
    // Whoever takes a new snapshot says whether the text last read is it.
    m_lastReadIsSnapshot = false;
    m_snapshot.Take(base);
    Remember(base.text);
}

void TMemoStore::Remember(const QString &text)
{
    // The text loaded at the start is as old as anything this machine knows.
    if (m_history.Size() > 0)
        m_recent.Note(m_history.Newest(), text, QDateTime::currentMSecsSinceEpoch());
    m_history.Add(text);
}

void TMemoStore::Tick()
{
    if (!m_loaded || m_holding)
        return;
    TakeIn();
    if (m_edited)
        RequestSave();
    else
        KeepIfIdle();
}

void TMemoStore::FolderChanged()
{
    if (!m_loaded || m_holding)
        return;
    TakeIn();
    if (m_edited && m_merged)
        RequestSave();
    else if (!m_edited)
        KeepIfIdle();
}

void TMemoStore::TakeIn()
{
    // A save on its way looks at memo.txt itself, and what it lands with brings any other
    // text; the folder is looked at again then.
    if (m_writer->IsBusy()) {
        m_folderChanged = true;
        return;
    }
    MemoBase seen = m_snapshot.Base();
    if (auto theirs = OutsideChange(m_files.memo, seen))
        MergeIn(*theirs, Source::MemoFile);
    else if (seen.stamp != m_snapshot.Base().stamp)
        m_snapshot.Restamp(seen.stamp);
    TakeInCopies();
}

void TMemoStore::TakeInCopies()
{
    const QDir folder(m_files.folder);
    // Every name, told apart by ConflictCopy: a name filter would compile a pattern at every
    // tick.
    for (const QString &name : folder.entryList(QDir::Files | QDir::Hidden)) {
        if (!ConflictCopy::IsCopyOfMemo(name))
            continue;
        const QString path = folder.filePath(name);
        const FileStamp stamp = FileStamp::Of(path);
        const bool taken = std::any_of(m_copies.begin(), m_copies.end(), [&](const Copy &copy) {
            return copy.copy.path == path && copy.copy.stamp == stamp;
        });
        if (taken)
            continue;
        bool read = false;
        const QByteArray bytes = ReadAll(path, &read);
        if (!read)
            continue;
        MergeIn(BaseOf(bytes, stamp), Source::Copy);
        // Retired with the next job: a save that holds it, or just the keeping when memo.txt
        // holds all of it already.
        m_copies.push_back({{path, bytes, stamp}, m_serial + 1});
    }
}

QString TMemoStore::AncestorOf(const QString &mine, const QString &theirs, Source source,
                               bool useGenerations) const
{
    // A text this machine had already brings nothing new.
    if (m_history.Contains(theirs))
        return theirs;
    // Texts from before those of this run: the last text another machine gave this one, and
    // without it the older generations.
    QStringList older;
    const std::optional<QString> &shared = Shared();
    if (shared)
        older << *shared;
    else if (useGenerations)
        older = GenerationTexts();
    // A conflict copy found before anything else is the side that lost against the text just
    // loaded, neither edited from the other: with no text known to be shared, the lines both
    // have stand in for the start, so that nothing of either is deleted.
    if (source == Source::Copy && !shared && m_history.Size() == 1)
        return LineDiff::CommonLines(mine, theirs);
    return m_history.AncestorOf(theirs, older);
}

void TMemoStore::NoteShared(const MemoBase &theirs)
{
    if (Shared() == theirs.text)
        return;
    m_shared = theirs.text;
    m_sharedToNote = theirs.bytes;
}

QString TMemoStore::SharedFile() const
{
    return m_files.generations.isEmpty() ? QString()
                                         : QDir(m_files.generations).filePath(u"shared.txt"_s);
}

void TMemoStore::MergeIn(const MemoBase &theirs, Source source, bool useGenerations)
{
    const QString mine = MemoFile::fromEditorText(m_document->EditorText());
    // Lines this machine had only just before their text was written may never have reached
    // that machine: they are this side's, not lines it deleted.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const qint64 written =
        theirs.stamp.exists ? std::min(now, theirs.stamp.mtimeNs / 1'000'000) : now;
    const QString ancestor = m_recent.WithoutUnseen(
        AncestorOf(mine, theirs.text, source, useGenerations), theirs.text, written);
    // Where both sides added or changed lines at one place, the text memo.txt holds comes
    // first. When a sync engine kept one of two saved texts in memo.txt and the other as a
    // conflict copy, both machines merge the same two and so write the same text; and a line
    // the user is still typing at the end stays last, so that their Return starts the next
    // line there rather than an empty one above the other machine's.
    const LineMerge::First first =
        source == Source::MemoFile ? LineMerge::First::Theirs : LineMerge::First::Mine;
    LineMerge::Result merged = LineMerge::Merge(ancestor, mine, theirs.text, first);
    // memo.txt holds again a text this machine had, and this machine keeps its own: each of
    // two machines that went from one of two texts to the other, each its own way, would keep
    // its own and save it over the other's, for ever. Of the same lines in another order both
    // keep the one that sorts first; of two where one lacks lines the other holds, the one
    // that loses none.
    if (source != Source::Copy && merged.text == mine && m_history.Contains(theirs.text)) {
        if (LineDiff::SameLines(mine, theirs.text))
            merged.text = std::min(mine, theirs.text);
        else if (LineDiff::HoldsMoreLines(theirs.text, mine))
            merged.text = theirs.text;
    }
    qCDebug(lcStore).noquote() << "merge" << int(source) << "theirs" << Brief(theirs.text)
                               << "mine" << Brief(mine) << "ancestor" << Brief(ancestor)
                               << "merged" << Brief(merged.text);
    if (merged.text != mine)
        m_document->Replace(mine, merged.text);
    // What another machine put in memo.txt both had; a copy is a side that lost, and a text
    // this machine had already tells nothing new.
    if (source != Source::Copy && ancestor != theirs.text)
        NoteShared(theirs);
    // memo.txt holds their text now, which is left as they wrote it until the memo's text
    // changes; a displaced file or a copy was some machine's text.
    if (source == Source::MemoFile) {
        MemoBase taken = theirs;
        taken.exact = true;
        TakeBase(taken);
    } else {
        Remember(theirs.text);
    }
    m_edited = merged.text != m_snapshot.Text();
    m_merged |= m_edited;
    // Their text alone, in an editor that had nothing of its own, is taken in quietly; but a
    // marked block that another machine's merge left is told of, as one made here is.
    const bool blockCame = merged.text != mine
                           && LineMerge::MarkedBlocks(merged.text) > LineMerge::MarkedBlocks(mine);
    if ((merged.text != theirs.text && merged.text != mine) || blockCame)
        m_notices->Post(merged.conflicted || blockCame);
}

QStringList TMemoStore::GenerationTexts() const
{
    if (m_files.generations.isEmpty())
        return {};
    QStringList texts;
    qint64 read = 0;
    for (const QString &path : MemoGenerations::Files(m_files.generations)) {
        read += QFileInfo(path).size();
        if (read > GenerationBytesRead)
            break;
        texts.prepend(MemoFile::fromBytes(ReadAll(path)).text);
    }
    return texts;
}

MemoWriteJob TMemoStore::Job(const QString &editorText, bool atEnd)
{
    MemoWriteJob job(editorText, m_snapshot.Base(), atEnd, m_files.generations);
    job.memoText = m_document->GivesMemoText();
    // A text read out took the editor's buffer, and the one of the text before is still the
    // history's then (the snapshot's own text, an edit undone, took none).
    const bool readOut = editorText.constData() != m_snapshot.Text().constData();
    if (!atEnd && readOut && m_history.KeepsTwoOf(editorText.size()))
        job.afterDelivery = m_document->ReadOutPreparation(editorText.size());
    ++m_serial;
    for (const Copy &copy : m_copies) {
        if (copy.mergedBefore <= m_serial)
            job.retire.push_back(copy.copy);
    }
    m_sharedNoting = std::exchange(m_sharedToNote, QByteArray());
    job.shared = m_sharedNoting;
    job.sharedFile = SharedFile();
    return job;
}

void TMemoStore::JobDone(bool done)
{
    if (done) {
        std::erase_if(m_copies, [this](const Copy &copy) { return copy.mergedBefore <= m_serial; });
    } else if (m_sharedToNote.isNull()) {
        m_sharedToNote = m_sharedNoting;
    }
    m_sharedNoting = QByteArray();
}

void TMemoStore::StartJob(MemoWriteJob job)
{
    m_writer->Start(std::move(job));
}

void TMemoStore::KeepIfIdle()
{
    if (m_holding || m_writer->IsBusy() || m_document->IsReadingOut()
        || (m_copies.empty() && m_sharedToNote.isNull()))
        return;
    MemoWriteJob job = Job({}, false);
    job.keepingOnly = true;
    StartJob(std::move(job));
}

void TMemoStore::RequestSave()
{
    if (m_holding)
        return;
    // Every edit since the snapshot's text was undone: the text is the snapshot's, and goes
    // the way of one read out, without the read-out.
    if (!m_document->IsReadingOut() && m_lastReadIsSnapshot && m_document->IsAsLastRead()) {
        Submit(m_snapshot.Text());
        return;
    }
    m_saveWanted = true;
    ReadOut();
}

void TMemoStore::Submit(const QString &editorText)
{
    // The text as the editor holds it now: edits made while it was read out are in it.
    m_edited = false;
    m_merged = false;
    m_lastReadIsSnapshot = false;
    // Every tick that finds an edit saves it, in order: backup.txt then holds the text the
    // tick before saved.
    if (m_writer->IsBusy()) {
        m_pending = editorText;
        m_lastReadSerial = 0;
        return;
    }
    StartJob(Job(editorText, false));
    m_lastReadSerial = m_serial;
}

void TMemoStore::Landed(const MemoWriteOutcome &outcome)
{
    using Kind = MemoWriteOutcome::Kind;
    qCDebug(lcStore).noquote() << "landed" << int(outcome.kind) << "found" << bool(outcome.found)
                               << Brief(outcome.text);
    JobDone(outcome.kind == Kind::Unchanged || outcome.kind == Kind::Saved);
    // This job carried the text last read, which memo.txt now holds unless the job says else.
    const bool lastRead = std::exchange(m_lastReadSerial, 0) == m_serial && m_serial != 0;
    switch (outcome.kind) {
    case Kind::Unchanged:
        if (outcome.restamped)
            m_snapshot.Restamp(*outcome.restamped);
        m_lastReadIsSnapshot |= lastRead;
        break;
    case Kind::Saved:
        TakeBase(outcome.written);
        m_lastReadIsSnapshot = lastRead && !outcome.found;
        // Another program's text was renamed in after the last look: merged, saved again.
        if (outcome.found) {
            m_pending.reset();
            MergeIn(*outcome.found, Source::Displaced);
        }
        break;
    case Kind::Outside:
        m_pending.reset();
        MergeIn(*outcome.found, Source::MemoFile);
        break;
    case Kind::Failed:
        // memo.txt keeps what it had, and the next tick tries again, once the user has seen
        // the report. A file that took the name unsynced is the memo's own: written again.
        if (outcome.written.stamp.exists)
            TakeBase(outcome.written);
        m_edited = true;
        m_pending.reset();
        if (!m_holding && OnSaveFailed) {
            m_holding = true;
            OnSaveFailed(EPlatformError(outcome.message, outcome.reason));
            m_holding = false;
        }
        if (std::exchange(m_journalHeld, false))
            JournalDue();
        return;
    }
    // At an end the end's save takes it from here.
    if (m_holding)
        return;
    if (std::exchange(m_folderChanged, false))
        TakeIn();
    if (m_pending && !m_merged) {
        StartJob(Job(*std::exchange(m_pending, std::nullopt), false));
        m_lastReadSerial = m_serial;
    } else if (m_edited && m_merged) {
        m_pending.reset();
        RequestSave();
    } else if (!m_edited) {
        KeepIfIdle();
    }
    JournalAfterLanding();
}

std::optional<TMemoStore::EndFailure> TMemoStore::SaveAtEnd(bool last)
{
    // After a failed load memo.txt still holds a text that the memo never had: neither it
    // nor the backup of it is written over.
    if (!m_loaded)
        return std::nullopt;
    // The autosave's save lands first, so that the files on disk follow the texts in order;
    // its failure goes unreported, as the save below tries the same file again and says so.
    m_document->CancelReadOut();
    m_saveWanted = m_journalWanted = false;
    m_journal->Cancel();
    m_holding = true;
    m_writer->Wait();
    // The saves below read the editor whole; the next tick reads it out again.
    m_lastReadIsSnapshot = false;
    m_lastReadSerial = 0;
    std::optional<EndFailure> failure;
    // The text a tick read out while that save ran goes first, then the editor's; a round
    // more for each text another program renamed in meanwhile, merged and saved.
    std::optional<QString> pending = std::exchange(m_pending, std::nullopt);
    for (int round = 0; round < 5; ++round) {
        const bool ticked = pending.has_value();
        const MemoWriteOutcome outcome = m_writer->RunNow(
            Job(ticked ? *std::exchange(pending, std::nullopt) : m_document->EditorText(),
                !ticked));
        using Kind = MemoWriteOutcome::Kind;
        JobDone(outcome.kind == Kind::Unchanged || outcome.kind == Kind::Saved);
        if (outcome.kind == Kind::Unchanged) {
            if (outcome.restamped)
                m_snapshot.Restamp(*outcome.restamped);
            if (ticked)
                continue;
            m_edited = false;
            break;
        }
        if (outcome.kind == Kind::Saved) {
            if (!outcome.found && ticked) {
                TakeBase(outcome.written);
                continue;
            }
            m_edited = false;
            if (!outcome.found) {
                if (!last)
                    TakeBase(outcome.written);
                break;
            }
            TakeBase(outcome.written);
            MergeIn(*outcome.found, Source::Displaced, false);
            continue;
        }
        if (outcome.kind == Kind::Outside) {
            pending.reset();
            MergeIn(*outcome.found, Source::MemoFile, false);
            continue;
        }
        // What memo.txt does not hold is kept where this machine keeps the memo's older
        // versions, where that cannot be written either in a file of the user's own
        // elsewhere, and the report says where.
        m_edited = true;
        QString keptAt;
        bool lost = false;
        if (outcome.text != m_snapshot.Text()) {
            if (!outcome.written.bytes.isNull() && !m_files.generations.isEmpty())
                keptAt = MemoGenerations::KeepUnsaved(m_files.generations, outcome.written.bytes,
                                                      QDateTime::currentDateTimeUtc());
            if (!outcome.written.bytes.isNull() && keptAt.isEmpty())
                keptAt = LastResort::Keep(outcome.written.bytes, m_files.lastResort);
            lost = keptAt.isEmpty();
        }
        failure = EndFailure{EPlatformError(outcome.message, outcome.reason), keptAt, lost};
        if (!last && outcome.written.stamp.exists)
            TakeBase(outcome.written);
        break;
    }
    // The journal goes once memo.txt holds the text; after a failure it keeps the text for
    // the next start.
    if (failure)
        m_journal->Write(m_document->EditorText(), m_snapshot.Text(), m_snapshot.Base().stamp);
    else if (!m_edited)
        m_journal->Remove();
    m_journal->Wait();
    m_journalHeld = false;
    m_merged = false;
    m_holding = false;
    return failure;
}

void TMemoStore::WaitUntilIdle()
{
    while (m_document->IsReadingOut() || m_writer->IsBusy()) {
        m_document->FinishReadOut();
        m_writer->Wait();
    }
}

void TMemoStore::WaitUntilQuiet()
{
    WaitUntilIdle();
    m_writer->WaitUntilQuiet();
}

bool TMemoStore::IsReadingOut() const
{
    return m_document->IsReadingOut();
}

bool TMemoStore::IsSaving() const
{
    return m_writer->IsBusy();
}
