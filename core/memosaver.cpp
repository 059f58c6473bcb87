/*
 * Passes texts from the owner's thread to one worker through a single waiting slot, and results
 * back through a list. Save fills the slot; work empties it and runs perform without the lock;
 * deliver, queued to the owner's thread, gives the results to OnSaved. m_mutex guards what both
 * threads touch, while m_saved and m_base belong to the worker, so a new base reaches them by way
 * of m_newBase.
 */
#include "memosaver.h"

#include "memofile.h"
#include "memogenerations.h"
#include "platformerror.h"

#include <QDateTime>

// m_worker is declared last, so the thread starts only once the mutex, the conditions and the
// other members it uses exist.
TMemoSaver::TMemoSaver(QString memoPath, QString backupPath, ShareFileData share,
                       QString saved, QObject *parent)
    : QObject(parent), m_memoPath(std::move(memoPath)), m_backupPath(std::move(backupPath)),
      m_share(share), m_saved(std::move(saved)), m_worker([this] { work(); })
{
}

// The join comes before any member is destroyed. A save that finishes here is written, but its
// queued call to deliver is dropped by Qt along with the object.
TMemoSaver::~TMemoSaver()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_one();
    m_worker.join();
}

void TMemoSaver::Save(const QString &editorText)
{
    {
        std::lock_guard lock(m_mutex);
        // A text still waiting is replaced, and its result with it.
        if (!m_waiting)
            ++m_outstanding;
        m_waiting = editorText;
    }
    m_wake.notify_one();
}

void TMemoSaver::SetBase(MemoBase base)
{
    std::lock_guard lock(m_mutex);
    m_newBase = std::move(base);
}

void TMemoSaver::SetGenerationsDir(QString dir)
{
    std::lock_guard lock(m_mutex);
    m_generationsDir = std::move(dir);
}

void TMemoSaver::WaitUntilIdle()
{
    {
        std::unique_lock lock(m_mutex);
        m_idle.wait(lock, [this] { return !m_waiting && !m_running; });
    }
    // Called directly, as the calls queued by the worker cannot run while this thread is blocked;
    // when they do run, they find an empty list.
    deliver();
}

void TMemoSaver::work()
{
    for (;;) {
        QString text;
        QString generationsDir;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_waiting || m_stopping; });
            // Stopping counts only when the slot is empty, so a waiting text is still saved.
            if (!m_waiting)
                return;
            text = *std::exchange(m_waiting, std::nullopt);
            if (m_newBase) {
                m_base = *std::exchange(m_newBase, std::nullopt);
                m_saved = m_base.text;
                m_baseKnown = true;
            }
            generationsDir = m_generationsDir;
            // Set under the same lock that emptied the slot; otherwise WaitUntilIdle could see
            // neither a waiting nor a running save while one is in hand.
            m_running = true;
        }
        Result result = perform(text, generationsDir);
        {
            std::lock_guard lock(m_mutex);
            m_results.push_back(std::move(result));
            m_running = false;
        }
        m_idle.notify_all();
        QMetaObject::invokeMethod(this, &TMemoSaver::deliver, Qt::QueuedConnection);
    }
}

TMemoSaver::Result TMemoSaver::perform(const QString &editorText, const QString &generationsDir)
{
    Result result;
    result.text = MemoFile::fromEditorText(editorText);
    const QString &text = result.text;
    if (text == m_saved) {
        result.changed = false;
        return result;
    }
    // Someone else's text in memo.txt is neither saved over nor copied over the backup: the
    // memo takes it in first.
    if (m_baseKnown) {
        if (auto outside = OutsideChange(m_memoPath, m_base)) {
            result.outside = std::move(outside);
            return result;
        }
    }
    try {
        const QByteArray bytes = MemoFile::toBytes(text);
        // Keeps the bytes about to be replaced, not the new ones. The result is ignored: a save
        // does not depend on a generation.
        if (m_baseKnown && m_base.stamp.exists && !generationsDir.isEmpty())
            MemoGenerations::Keep(generationsDir, m_base.bytes, QDateTime::currentDateTimeUtc());
        // Must precede the save, after which memo.txt no longer holds the previous text.
        CopyFileA(m_memoPath, m_backupPath, false, m_share);
        MemoFile::save(m_memoPath, bytes);
        result.bytes = bytes;
        result.saved = true;
        result.stamp = FileStamp::Of(m_memoPath);
        // Reached only when nothing above threw, so a text that failed still differs from m_saved
        // and is tried again when next asked for.
        m_saved = text;
        m_base = MemoBase{text, bytes, result.stamp};
    } catch (const EPlatformError &error) {
        result.message = error.message();
        result.reason = error.reason();
    }
    return result;
}

void TMemoSaver::deliver()
{
    std::vector<Result> results;
    {
        std::lock_guard lock(m_mutex);
        // Taken out under the lock but handed over without it, so that OnSaved may call Save,
        // which locks the same mutex.
        results.swap(m_results);
    }
    for (const Result &result : results) {
        --m_outstanding;
        if (OnSaved)
            OnSaved(result);
    }
}
