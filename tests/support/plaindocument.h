#pragma once

// An editor for the keeper of memo.txt (TMemoStore) that holds a plain string, read out at
// once, for the core's tests.

#include "memodocument.h"

#include <QTest>

#include <optional>

class PlainDocument : public TMemoDocument
{
public:
    QString EditorText() const override { return text; }
    void Load(const QString &loaded) override
    {
        Set(loaded);
        lastRead = text;
    }
    void ReadOut(std::function<void(const QString &)> done) override
    {
        ++readOuts;
        lastRead = text;
        done(text);
    }
    // As an editor's undo history tells it: every edit since the last read was undone.
    bool IsAsLastRead() const override { return lastRead && text == *lastRead; }
    void FinishReadOut() override {}
    void CancelReadOut() override {}
    bool IsReadingOut() const override { return false; }
    void Replace(const QString &from, const QString &to) override
    {
        QCOMPARE(from, text);
        Set(to);
        ++replaced;
    }
    // The user types at the end.
    void Type(const QString &typed) { Set(text + typed); }

    void Set(const QString &to)
    {
        text = to;
        if (OnEdited)
            OnEdited();
    }

    QString text;
    std::optional<QString> lastRead;
    int readOuts = 0;
    // Replace's edits, each one undo step in the real editor.
    int replaced = 0;
};
