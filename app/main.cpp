#include "main.h"

#include "ui_main.h"

#include "application.h"
#include "caretblink.h"
#include "iconfile.h"
#include "inifile.h"
#include "longlines.h"
#include "platformerror.h"
#include "taskbar.h"
#include "timer.h"

#include <QCloseEvent>
#include <QDir>
#include <QPlainTextEdit>

using namespace Qt::StringLiterals;

TMainForm *MainForm = nullptr;
QString HomeDir;
TIniFile *IniFile = nullptr;
TMemoSettings MemoSettings;

TMainForm::TMainForm(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), ui(new Ui::TMainForm)
{
    // Set before the creation handler runs, which may already reach the window through it.
    MainForm = this;
    ui->setupUi(this);
    // Read here rather than by the window description: Qt's own reader would first look
    // through every image plugin installed, at every start.
    setWindowIcon(IconFile::load(u":/icons/memo.ico"_s));
    Menu = CreateMenu();
    Memo = ui->Memo;
    Btn = ui->Btn;
    BtnE = ui->BtnE;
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
        ShowErrorReport(error.message());
    }
}

TMainForm::~TMainForm()
{
    FormDestroy();
    if (MainForm == this)
        MainForm = nullptr;
}

void TMainForm::FormCreate()
{
    // 1. The folder of the executable, ending with its delimiter.
    HomeDir = QDir::toNativeSeparators(QCoreApplication::applicationDirPath());
    if (!HomeDir.endsWith(QDir::separator()))
        HomeDir += QDir::separator();
    // 2. The settings file.
    IniFile = new TIniFile(HomeDir + u"setting.ini"_s);
    // 3. The settings.
    ReadMemoSettings(*IniFile, MemoSettings);
    // 4. Apply them and write them all back. A settings file that cannot be written is
    // reported, and start-up goes on: the memo must still be loaded and kept.
    try {
        Update_Setting(false);
    } catch (const EPlatformError &error) {
        ShowErrorReport(error.message());
    }
    // 5. The tray icon.
    AddTrayIcon();
    // 6. Load the memo text, 7. take its snapshot, 8. enable the autosave timer.
    LoadMemo();
}

void TMainForm::FormDestroy()
{
    // 1. The backup copy and 2. the exit save. A failed save is reported, and the shutdown
    // goes on all the same.
    SaveMemoAtExit();
    // 3.
    Timer->SetEnabled(false);
    // 4. The tray icon goes.
    RemoveTrayIcon();
    // 5. Release the settings file; every write is already on disk.
    if (IniFile) {
        IniFile->UpdateFile();
        delete IniFile;
        IniFile = nullptr;
    }
}

void TMainForm::FormShow()
{
    SkipTaskbar(this);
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
