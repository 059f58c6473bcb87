#include "main.h"

#include "ui_main.h"

#include "abruptexit.h"
#include "application.h"
#include "caretblink.h"
#include "errorreport.h"
#include "focusmark.h"
#include "iconfile.h"
#include "japanesefonts.h"
#include "inifile.h"
#include "leftovers.h"
#include "memostore.h"
#include "longlines.h"
#include "machinesettings.h"
#include "notifyicon.h"
#include "platformerror.h"
#include "programfolder.h"
#include "taskbar.h"
#include "windowmanager.h"
#include "timer.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCloseEvent>
#include <QPlainTextEdit>

using namespace Qt::StringLiterals;

TMainForm *MainForm = nullptr;
NotifyIconData TrayIconData;
QString HomeDir;
TIniFile *IniFile = nullptr;
TMemoSettings MemoSettings;
TMemoSnapshot LastSavedText;

namespace {

// The borderless memo window is a frame to assistive technology, as any main window is;
// a plain top-level widget would be a mere "filler".
QAccessibleInterface *MainFormAccessible(const QString &className, QObject *object)
{
    if (className == QLatin1String(TMainForm::staticMetaObject.className()))
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Window);
    return nullptr;
}

} // namespace

TMainForm::TMainForm(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), m_ui(new Ui::TMainForm)
{
    // Set before the creation handler runs, which may already reach the window through it.
    MainForm = this;
    // The window's face (the buttons', and the one the memo is made with) by the family that
    // renders it, from the window description's first line on.
    KeepRenderingFamily(this);
    m_ui->setupUi(this);
    // Read here rather than by the window description: Qt's own reader would first look
    // through every image plugin installed, at every start.
    setWindowIcon(IconFile::load(u":/icons/memo.ico"_s));
    Menu = CreateMenu();
    Memo = m_ui->Memo;
    // The buttons take the focus by Tab only (their description says so): a click on them
    // must not keep the keyboard from the memo.
    Btn = m_ui->Btn;
    BtnE = m_ui->BtnE;
    ShowFocusMark(Btn);
    ShowFocusMark(BtnE);
    // For assistive technology the window is a frame named by its title, and the memo is
    // named ("memo"); nothing of it shows.
    QAccessible::installFactory(MainFormAccessible);
    Memo->setAccessibleName(u"メモ"_s);
    // The text cursor rests after 10 s without input, so that an idle memo does not wake.
    new CaretBlink(Memo);
    // A line too long to wrap at word boundaries in reasonable time is wrapped anywhere.
    new LongLineGuard(Memo);
    Timer = new TTimer(this);
    Timer->SetEnabled(false);

    connect(Btn, &QPushButton::clicked, this, &TMainForm::BtnClick);
    connect(BtnE, &QPushButton::clicked, this, &TMainForm::BtnEClick);
    Timer->OnTimer = [this] { TimerTimer(); };

    // An error in a step ends that step; it is reported and the window is still shown.
    try {
        FormCreate();
    } catch (const EPlatformError &error) {
        ShowErrorReport(error);
    }
}

TMainForm::~TMainForm()
{
    FormDestroy();
    // The keeper of memo.txt ends its saving thread before the memo's document goes.
    delete m_store;
    m_store = nullptr;
    if (MainForm == this)
        MainForm = nullptr;
}

void TMainForm::FormCreate()
{
    // The memo's files lie in the memo folder: the program's own for a portable install
    // (reached whatever bytes its name holds).
    HomeDir = MemoFolder();
    // A save killed halfway left its temporary beside the files; this memo holds the folder
    // now, so none of them belongs to a running save.
    Leftovers::removeIn(HomeDir);
    IniFile = new TIniFile(HomeDir + u"setting.ini"_s);
    // Another machine sharing the folder may have left this machine's place and size out of
    // the settings file, or a conflict copy of it beside.
    KeepMachineSettings();
    ReadMemoSettings(*IniFile, MemoSettings);
    // This machine's own place and size where another machine applied its own last: a
    // shared folder may hold a settings file of several machines.
    MachineSettings::ChooseGeometry(*IniFile, MemoSettings, ThisMachine());
    // Apply the settings and write them all back. A settings file that cannot be written is
    // reported, and start-up goes on: the memo must still be loaded and kept.
    try {
        Update_Setting(false);
    } catch (const EPlatformError &error) {
        ShowErrorReport(error);
    }
    AddTrayIcon();
    // The memo's text, its snapshot, and from then on the autosave.
    LoadMemo();
}

void TMainForm::FormDestroy()
{
    // No tick from here on: a tick while the exit save's failure box is open would open
    // another box on top of it. The exit save is this shutdown's, also should the window
    // system go away meanwhile. Then the backup copy and the exit save; a failed save is
    // reported, and the shutdown goes on all the same.
    Timer->SetEnabled(false);
    OnAbruptExit({});
    SaveMemoAtEnd(true);
    RemoveTrayIcon();
    // Release the settings file; every write is already on disk.
    if (IniFile) {
        IniFile->UpdateFile();
        delete IniFile;
        IniFile = nullptr;
    }
}

void TMainForm::FormShow()
{
    SkipTaskbar(this);
    // The window stays where the settings put it: the window manager may neither move nor
    // resize it.
    ForbidMoveResize(this);
}

void TMainForm::BtnEClick()
{
    TApplication::Terminate();
}

void TMainForm::showEvent(QShowEvent *event)
{
    // Runs before the native window is mapped, which is when the taskbar state must be set.
    FormShow();
    QWidget::showEvent(event);
}

void TMainForm::closeEvent(QCloseEvent *event)
{
    // Closing the main window ends the program, as Application.Terminate does.
    event->accept();
    TApplication::Terminate();
}

void TMainForm::resizeEvent(QResizeEvent *event)
{
    // The memo fills the client area at any size, also one a window manager gives; the
    // buttons over it are placed only by Update_Setting.
    if (Memo)
        Memo->setGeometry(rect());
    QWidget::resizeEvent(event);
}
