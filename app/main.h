#pragma once

#include "memosettings.h"

#include <QString>
#include <QWidget>

#include <memory>

class QPlainTextEdit;
class QPushButton;
class TIniFile;
class TTimer;
namespace Ui { class TMainForm; }

// The memo window: a borderless window filled by the memo, with the settings and exit
// buttons lying over its lower right corner, and the autosave timer.
class TMainForm : public QWidget
{
public:
    explicit TMainForm(QWidget *parent = nullptr);
    ~TMainForm() override;

    // Makes the window, the memo, the buttons and the timer follow MemoSettings, then writes
    // all settings to the settings file.
    void Update_Setting(bool FromDialog);
    static int GetScreenSize(int Kind);

    QPlainTextEdit *Memo = nullptr;
    QPushButton *Btn = nullptr;
    QPushButton *BtnE = nullptr;
    TTimer *Timer = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void FormCreate();
    void FormDestroy();
    void FormShow();
    void BtnEClick();

    std::unique_ptr<Ui::TMainForm> ui;
};

// Program-wide state of the memo window, in its order of declaration.
extern TMainForm *MainForm;
extern QString HomeDir;
extern TIniFile *IniFile;
extern TMemoSettings MemoSettings;
