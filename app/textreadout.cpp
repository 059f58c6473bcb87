#include "textreadout.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <limits>
#include <utility>

TextReadout::TextReadout(QTextDocument *document, std::function<void(const QString &)> done,
                         QObject *parent, qsizetype atOnceChars, qsizetype stepChars)
    : QObject(parent), m_document(document), m_done(std::move(done)),
      m_atOnceChars(atOnceChars), m_stepChars(stepChars)
{
    // The next step once the events waiting (keys above all) are handled.
    m_nextStep.setSingleShot(true);
    m_nextStep.setInterval(0);
    connect(&m_nextStep, &QTimer::timeout, this, [this] { Step(m_stepChars); });
    // A document tells of its edits only once it has a layout (an editor's always has).
    document->documentLayout();
    connect(document, &QTextDocument::contentsChange, this,
            [this](int position, int, int) { Edited(position); });
}

void TextReadout::Start()
{
    if (m_running)
        return;
    if (m_document->characterCount() - 1 <= m_atOnceChars) {
        m_done(m_document->toRawText());
        return;
    }
    m_running = true;
    m_read = 0;
    m_text = QString();
    // Taken only as the pages fill.
    m_text.reserve(m_document->characterCount());
    Step(m_stepChars);
}

void TextReadout::Finish()
{
    if (m_running)
        Step(std::numeric_limits<qsizetype>::max());
}

void TextReadout::Cancel()
{
    m_running = false;
    m_nextStep.stop();
    m_text = QString();
}

void TextReadout::Edited(int position)
{
    // What was read before the edit is still the document's.
    if (m_running && position < m_read) {
        m_read = position;
        m_text.truncate(m_read);
    }
}

void TextReadout::Step(qsizetype limit)
{
    if (!m_running)
        return;
    const int end = m_document->characterCount() - 1;
    int stop = end;
    if (limit < end - m_read) {
        // A step ends where a paragraph begins, so that it never parts a surrogate pair; a
        // paragraph longer than a step is read whole.
        const QTextBlock block = m_document->findBlock(m_read + int(limit));
        stop = block.position() > m_read ? block.position() : block.position() + block.length();
        stop = std::min(stop, end);
    }
    QTextCursor cursor(m_document);
    cursor.setPosition(m_read);
    cursor.setPosition(stop, QTextCursor::KeepAnchor);
    m_text += cursor.selectedText();
    m_read = stop;
    if (m_read < end) {
        m_nextStep.start();
        return;
    }
    m_running = false;
    m_done(std::exchange(m_text, QString()));
}
