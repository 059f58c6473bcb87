// The keeper's crash journal (TMemoJournal): the editor's text read out for it about a
// second after an edit, written over the memo.txt that is there, taken back at the start.
#include "memostore.h"

#include "memodocument.h"
#include "memogenerations.h"
#include "memojournal.h"

#include <QDateTime>

void TMemoStore::TakeJournal()
{
    QByteArray stale;
    const std::optional<QString> text = TMemoJournal::Recover(
        m_journal->Path(), m_files.memo, m_snapshot.Text(), &stale);
    // Written over another memo.txt than the one there now: not taken, but not lost either.
    if (!stale.isNull() && !m_files.generations.isEmpty())
        MemoGenerations::KeepAlways(m_files.generations, stale, QDateTime::currentDateTimeUtc());
    if (text) {
        m_document->Replace(m_snapshot.Text(), *text);
        m_edited = true;
    } else {
        m_journal->Remove();
    }
    // The journal holds the text now, or the editor holds memo.txt's.
    m_journal->Cancel();
    if (text && OnJournalTaken)
        OnJournalTaken();
}

void TMemoStore::ReadOut()
{
    // A read-out that runs hands its text to both.
    if (m_document->IsReadingOut())
        return;
    m_document->ReadOut([this](const QString &editorText) {
        // The editor's undo history counts from this text now; it stands for the snapshot's
        // only where a save carries it (Submit and Landed say so).
        if (!m_saveWanted) {
            m_lastReadIsSnapshot = false;
            m_lastReadSerial = 0;
        }
        if (std::exchange(m_journalWanted, false))
            Journal(editorText);
        if (std::exchange(m_saveWanted, false))
            Submit(editorText);
    });
}

void TMemoStore::JournalDue()
{
    if (!m_loaded)
        return;
    if (m_holding || m_writer->IsBusy()) {
        m_journalHeld = true;
        return;
    }
    m_journalWanted = true;
    ReadOut();
}

void TMemoStore::Journal(const QString &editorText)
{
    // Written over the memo.txt that is there once the save lands.
    if (m_writer->IsBusy()) {
        m_journalHeld = true;
        return;
    }
    m_journal->Write(editorText, m_snapshot.Text(), m_snapshot.Base().stamp);
}

void TMemoStore::JournalAfterLanding()
{
    m_journalHeld = false;
    if (!m_edited) {
        m_journal->Cancel();
        m_journal->Remove();
    } else {
        // memo.txt may be another file now, which the journal must name.
        JournalDue();
    }
}
