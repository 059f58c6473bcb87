#include "memosaver.h"

#include "memofile.h"
#include "platformerror.h"

TMemoSaver::TMemoSaver(QString memoPath, QString backupPath, ShareFileData share,
                       QString saved, QObject *parent)
    : QObject(parent), m_memoPath(std::move(memoPath)), m_backupPath(std::move(backupPath)),
      m_share(share), m_saved(std::move(saved)), m_worker([this] { work(); })
{
}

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

void TMemoSaver::WaitUntilIdle()
{
    {
        std::unique_lock lock(m_mutex);
        m_idle.wait(lock, [this] { return !m_waiting && !m_running; });
    }
    deliver();
}

void TMemoSaver::work()
{
    for (;;) {
        QString text;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_waiting || m_stopping; });
            if (!m_waiting)
                return;
            text = *std::exchange(m_waiting, std::nullopt);
            m_running = true;
        }
        Result result = perform(text);
        {
            std::lock_guard lock(m_mutex);
            m_results.push_back(std::move(result));
            m_running = false;
        }
        m_idle.notify_all();
        QMetaObject::invokeMethod(this, &TMemoSaver::deliver, Qt::QueuedConnection);
    }
}

TMemoSaver::Result TMemoSaver::perform(const QString &editorText)
{
    Result result;
    result.text = MemoFile::fromEditorText(editorText);
    const QString &text = result.text;
    if (text == m_saved) {
        result.changed = false;
        return result;
    }
    try {
        const QByteArray bytes = MemoFile::toBytes(text);
        CopyFileA(m_memoPath, m_backupPath, false, m_share);
        MemoFile::save(m_memoPath, bytes);
        result.bytes = bytes;
        result.saved = true;
        m_saved = text;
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
        results.swap(m_results);
    }
    for (const Result &result : results) {
        --m_outstanding;
        if (OnSaved)
            OnSaved(result);
    }
}
