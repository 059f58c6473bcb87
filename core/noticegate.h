#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <functional>

// Tells of changes that arrived from elsewhere a burst at a time: the first change waits a
// moment for those that come with it, and a tell comes at most once in `minGapMs`, saying how
// many changes it covers. Two machines typing at once then give a notice every few seconds,
// not one a second.
class TNoticeGate : public QObject
{
public:
    TNoticeGate(int quietMs, int minGapMs, QObject *parent = nullptr);

    // One change; `conflicted`: it left lines in a marked block.
    void Post(bool conflicted);

    std::function<void(int changes, bool conflicted)> OnNotice;

private:
    void Tell();

    const int m_quietMs;
    const int m_minGapMs;
    QTimer m_timer;
    QElapsedTimer m_sinceTold;
    int m_changes = 0;
    bool m_conflicted = false;
};
