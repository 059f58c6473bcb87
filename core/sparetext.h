#pragma once

#include <QString>

#include <mutex>

// A string buffer made ready on one thread for a text another thread writes later: allocated
// and every page of it touched, so that the text written into it costs no fresh pages there.
// The memo's editor takes one for its next read-out, which the saving thread makes ready once
// a save has landed, where the editor's own buffer from before is still kept by the history.
class TSpareText
{
public:
    // Makes a buffer ready for a text of about `chars` characters (room to grow by an eighth,
    // as a memo being typed into does), in place of any made before.
    void Prepare(qsizetype chars);
    // The buffer made ready, empty, if there is one; a null string otherwise.
    QString Take();

    // The room a buffer gets for a text of `chars` characters.
    static qsizetype RoomFor(qsizetype chars) { return chars + chars / 8 + 4096; }

private:
    std::mutex m_mutex;
    QString m_ready;
};
