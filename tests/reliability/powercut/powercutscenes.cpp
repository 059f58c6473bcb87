#include "powercutscenes.h"

#include "hardlink.h"
#include "inifile.h"
#include "memodocument.h"
#include "memofile.h"
#include "memostore.h"

#include "../../support/scratchfiles.h"

#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;
using ScratchFiles::readBytes;
using ScratchFiles::writeBytes;

namespace PowerCut {

namespace {

// An editor that holds a plain string, read out at once.
class PlainDocument : public TMemoDocument
{
public:
    QString EditorText() const override { return text; }
    void Load(const QString &loaded) override { Set(loaded); }
    // Calls done before returning, so no read is ever pending: IsReadingOut stays false, and
    // finishing or cancelling has nothing to do.
    void ReadOut(std::function<void(const QString &)> done) override { done(text); }
    void FinishReadOut() override {}
    void CancelReadOut() override {}
    bool IsReadingOut() const override { return false; }
    void Replace(const QString &, const QString &to) override { Set(to); }
    void Set(const QString &to)
    {
        text = to;
        if (OnEdited)
            OnEdited();
    }
    QString text;
};

Place PlaceFrom(const QStringList &arguments)
{
    // Arguments 0 and 1 are "child" and the scene. elsewhere stays empty here, as the disk learns
    // of that folder through POWERCUT_FOLDERS.
    return {arguments.value(2), arguments.value(3), arguments.value(4)};
}

// What a child has done so far, for the parent to read after a cut: outside the folders.
void Note(const Place &place, const QString &name, const QByteArray &bytes)
{
    writeBytes(place.side + u"/"_s + name, bytes);
}

void Progress(const Place &place, int done)
{
    // Called only after a save has returned. A cut between the two leaves the count one behind the
    // disk, so the test accepts a newer text than the count says, but not an older one.
    Note(place, u"progress"_s, QByteArray::number(done));
}

// The child's saves: two ticks, each with a new text, and the end's save.
int ChildMemo(const Place &place)
{
    const QStringList texts = MemoTexts();
    TMemoSnapshot snapshot;
    auto owned = std::make_unique<PlainDocument>();
    // Taken before the move, since owned no longer holds the document afterwards.
    PlainDocument *document = owned.get();
    TMemoStore store(snapshot, std::move(owned),
                     {place.memo(), place.backup(), place.folder, place.state},
                     qEnvironmentVariableIsSet("POWERCUT_COPY_BACKUP") ? nullptr : HardLinkOver);
    int failures = 0;
    store.OnSaveFailed = [&](const EPlatformError &) { ++failures; };
    store.Load();
    for (int tick = 1; tick <= 2; ++tick) {
        document->Set(texts[tick]);
        store.Tick();
        // The save must be over before failures is read and the tick is counted as done.
        store.WaitUntilIdle();
        if (failures)
            return 1;
        Progress(place, tick);
    }
    document->Set(texts[3]);
    if (store.SaveAtEnd(true))
        return 1;
    Progress(place, 3);
    return 0;
}

// The settings dialog's OK twice.
int ChildSettings(const Place &place)
{
    TIniFile ini(place.settings());
    for (int version = 1; version <= 2; ++version) {
        WriteMemoSettings(ini, SettingsVersion(version));
        Progress(place, version);
    }
    return 0;
}

// A failing disk: every save while the model's "eio" file exists fails; then it is gone.
int ChildFailingDisk(const Place &place)
{
    const QString eio = place.side + u"/eio"_s;
    writeBytes(eio, {});
    TMemoSnapshot snapshot;
    auto owned = std::make_unique<PlainDocument>();
    PlainDocument *document = owned.get();
    TMemoStore store(snapshot, std::move(owned),
                     {place.memo(), place.backup(), place.folder, place.state}, HardLinkOver);
    QStringList failures;
    store.OnSaveFailed = [&](const EPlatformError &error) { failures << error.message(); };
    store.Load();
    document->Set(MemoTexts()[1]);
    store.Tick();
    store.WaitUntilIdle();
    // Joined by line, so a second report would show up against the single message the test
    // expects.
    Note(place, u"failures"_s, failures.join(u'\n').toUtf8());
    Note(place, u"memo-failed"_s, readBytes(place.memo()));
    QString settingsFailure;
    TIniFile ini(place.settings());
    try {
        WriteMemoSettings(ini, SettingsVersion(1));
    } catch (const EPlatformError &error) {
        settingsFailure = error.message();
    }
    Note(place, u"settings-failure"_s, settingsFailure.toUtf8());
    Note(place, u"settings-failed"_s, readBytes(place.settings()));

    QFile::remove(eio);
    // No new text is set: this tick has to write MemoTexts()[1] again by itself.
    store.Tick();
    store.WaitUntilIdle();
    Note(place, u"memo-retried"_s, readBytes(place.memo()));
    Note(place, u"backup-retried"_s, readBytes(place.backup()));
    // Counts the reports of both ticks, so 1 means that the retry added none.
    Note(place, u"failures-retried"_s, QByteArray::number(failures.size()));
    return 0;
}

} // namespace

int RunChild(const QStringList &arguments)
{
    const QString scenario = arguments.value(1);
    const Place place = PlaceFrom(arguments);
    if (scenario == u"memo"_s)
        return ChildMemo(place);
    if (scenario == u"settings"_s)
        return ChildSettings(place);
    if (scenario == u"failing-disk"_s)
        return ChildFailingDisk(place);
    // Neither 0 nor CutExitCode, so an unknown scene fails the test.
    return 2;
}

QString Place::stateParent() const
{
    return QFileInfo(state).path();
}

// The memo's texts in order: memo.txt at the start, the two ticks' texts, the end's.
QStringList MemoTexts()
{
    // The texts must all differ, as the test takes a text's index in this list as the number of
    // saves it stands for.
    const QString start = u"メモの一行目\n二行目\n"_s;
    const QString first = start + u"三行目\n"_s;
    const QString second = first + u"four\n"_s;
    return {start, first, second, u"書き換えた\n"_s + second};
}

QByteArray Bytes(const QString &text)
{
    return MemoFile::toBytes(MemoFile::fromEditorText(text));
}

QList<QByteArray> MemoVersions()
{
    QList<QByteArray> versions;
    for (const QString &text : MemoTexts())
        versions << Bytes(text);
    return versions;
}

QByteArray OldBackup()
{
    return Bytes(u"前の版\n"_s);
}

QByteArray OldSettings()
{
    return "[Setting]\r\nTOP=1\r\n[Other]\r\nkept=yes\r\n";
}

TMemoSettings SettingsVersion(int version)
{
    TMemoSettings settings;
    // Version 1 gives Top 100 and W 251, version 2 gives 200 and 252, so the test can tell the two
    // writes apart.
    settings.Top = 100 * version;
    settings.Left = 500;
    settings.W = 250 + version;
    settings.H = 250;
    settings.BG_R = settings.BG_G = settings.BG_B = 255;
    settings.FT_SIZE = 10;
    settings.SAVE = 30;
    settings.CBV = settings.EBV = true;
    settings.FT_NAME = u"ＭＳ ゴシック"_s;
    return settings;
}

} // namespace PowerCut
