#pragma once

#include "memosettings.h"
#include "memosnapshot.h"

#include <QString>
#include <QWidget>

#include <memory>

class QAction;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class TIniFile;
class TMemoStore;
class TTimer;
namespace Ui { class TMainForm; }
struct NotifyIconData;

// The message number of the tray icon's mouse messages (WM_USER + 100).
constexpr int WM_TRAYICON = 1124;

// The memo window: a borderless window filled by the memo, with the settings and exit
// buttons lying over its lower right corner, and the autosave timer.
class TMainForm : public QWidget
{
    Q_OBJECT

public:
    explicit TMainForm(QWidget *parent = nullptr);
    ~TMainForm() override;

    // Makes the window, the memo, the buttons and the timer follow MemoSettings (taken from
    // the settings dialog first when FromDialog), then writes all settings to the settings
    // file (main_apply.cpp).
    void Update_Setting(bool FromDialog);
    // Fills the settings dialog from the window and MemoSettings, and shows it; a dialog that
    // is already shown is refilled where it stands (main_dialog.cpp).
    void BtnClick();
    static int GetScreenSize(int Kind);
    // A mouse message of the tray icon (main_tray.cpp): a left release brings the window to
    // the front, a right release also opens Menu at the cursor; all others do nothing.
    void TrayIconmsg(int lParam);
    // Waits until the autosave's save, which runs off the GUI thread, has landed and what it
    // brought has been taken in (main_memo.cpp).
    void WaitForSaves();
    // And until the saving thread has done its work after the save (the benchmarks start
    // each run from an idle saving thread).
    void WaitForQuietSaver();
    // The autosave's text is being read out of a large memo, a step at each turn of the event
    // loop.
    bool IsReadingOut() const;
    // A save handed to the saving thread has not been reported yet.
    bool IsSaving() const;

    QPlainTextEdit *Memo = nullptr;
    QPushButton *Btn = nullptr;
    QPushButton *BtnE = nullptr;
    TTimer *Timer = nullptr;
    // The tray menu and its items.
    QMenu *Menu = nullptr;
    QAction *N1 = nullptr;
    QAction *N2 = nullptr;
    QAction *Exit1 = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;

private:
    void FormCreate();
    void FormDestroy();
    void FormShow();
    void BtnEClick();
    void TimerTimer();

    // The tray icon and its menu (main_tray.cpp).
    QMenu *CreateMenu();
    void AddTrayIcon();
    void RemoveTrayIcon();
    void N1Click();
    void Exit1Click();

    // The memo's text in memo.txt, which its keeper holds (main_memo.cpp).
    void LoadMemo();
    // The save at an end, the program's (`last`) or the session's; a failure is reported.
    void SaveMemoAtEnd(bool last);
    // The save when the window system went away and Qt ends the program (see abruptexit.h).
    void SaveMemoWithoutDisplay();

    // Files that reach the memo's folder from elsewhere (main_sync.cpp).
    void WatchMemoFolder();
    // Another machine's changes merged with the user's: a notification from the tray icon,
    // and a line on the error stream.
    void TellChangesMerged(int changes, bool conflicted);
    // The start took in what the crash journal kept: told as above (main_memo.cpp).
    void TellJournalTaken();
    // This machine's own place and size kept in setting.ini through a sync engine's choices,
    // and the engine's conflict copies of it taken in.
    void KeepMachineSettings();

    // The keeper of memo.txt, from the start-up load on.
    TMemoStore *m_store = nullptr;

    std::unique_ptr<Ui::TMainForm> m_ui;
};

// Program-wide state of the memo window, in its order of declaration (main.cpp).
extern TMainForm *MainForm;
extern NotifyIconData TrayIconData;
extern QString HomeDir;
extern TIniFile *IniFile;
extern TMemoSettings MemoSettings;
// The memo's text as memo.txt last had it from this program, with its bytes; its keeper,
// TMemoStore, takes it.
extern TMemoSnapshot LastSavedText;
