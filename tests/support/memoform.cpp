#include "memoform.h"

#include "errorreports.h"
#include "homesandbox.h"
#include "scratchfiles.h"

#include "memogenerations.h"
#include "timer.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDir>
#include <QInputMethodEvent>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextCursor>

using namespace Qt::StringLiterals;

void MemoFormFixture::beginCase()
{
    HomeSandbox::clear();
    // The generations are kept per memo folder, and the sandbox is the same folder for every
    // case: one case's texts would be another's history.
    QDir(MemoGenerations::Dir(HomeSandbox::folder())).removeRecursively();
    LastSavedText.Clear();
}

void MemoFormFixture::endCase()
{
    {
        // A case may leave a memo that cannot be saved; its exit save's box would otherwise
        // wait for a click that never comes.
        ErrorReports reports;
        m_form.reset();
    }
    HomeSandbox::clear();
}

void MemoFormFixture::createForm(const MemoFolderFiles &files)
{
    if (!files.memo.isNull())
        ScratchFiles::writeBytes(memoPath(), files.memo);
    if (!files.settings.isNull())
        ScratchFiles::writeBytes(settingsPath(), files.settings);
    m_form = std::make_unique<TMainForm>();
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
}

QString MemoFormFixture::memoPath()
{
    return HomeSandbox::path(u"memo.txt"_s);
}

QString MemoFormFixture::backupPath()
{
    return HomeSandbox::path(u"backup.txt"_s);
}

QString MemoFormFixture::settingsPath()
{
    return HomeSandbox::path(u"setting.ini"_s);
}

QString MemoFormFixture::reportedMemoPath()
{
    return HomeSandbox::folder() + u"/memo.txt"_s;
}

namespace MemoForm {

bool tick(TMainForm &form, SaveLands save)
{
    const auto timers = QAbstractEventDispatcher::instance()->registeredTimers(form.Timer);
    if (timers.isEmpty())
        return false;
    QTimerEvent event(timers.first().timerId);
    QCoreApplication::sendEvent(form.Timer, &event);
    if (save == SaveLands::Wait)
        form.WaitForSaves();
    return true;
}

void typeAtEnd(QPlainTextEdit *memo, const QString &text)
{
    memo->moveCursor(QTextCursor::End);
    QInputMethodEvent event;
    event.setCommitString(text);
    QCoreApplication::sendEvent(memo, &event);
}

void keyClicksAtEnd(QPlainTextEdit *memo, const QString &latin1)
{
    memo->moveCursor(QTextCursor::End);
    QTest::keyClicks(memo, latin1);
}

} // namespace MemoForm
