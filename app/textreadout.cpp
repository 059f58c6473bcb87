#include "textreadout.h"

#include <QTextBlock>
#include <QTextDocument>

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
    // Paragraph by paragraph, each as the document holds it, with no cursor. Each paragraph
    // is looked up in the document's trees, which Qt's interface offers no way around: all
    // steps of a read-out take some four times one toRawText() of the whole text. A step
    // begins where a paragraph begins (an edit may have taken the read-out back to
    // within one) and ends where one ends, so that it never parts a surrogate pair; a
    // paragraph longer than a step is read whole.
    QTextBlock block = m_document->findBlock(m_read);
    if (block.position() < m_read) {
        m_read = block.position();
        m_text.truncate(m_read);
    }
    const int start = m_read;
    while (block.isValid() && m_read < end && m_read - start < limit) {
        const QString paragraph = block.text();
        m_text += paragraph;
        m_read += int(paragraph.size());
        if (m_read < end) {
            m_text += QChar::ParagraphSeparator;
            ++m_read;
        }
        block = block.next();
    }
    if (m_read < end) {
        m_nextStep.start();
        return;
    }
    m_running = false;
    m_done(std::exchange(m_text, QString()));
}
