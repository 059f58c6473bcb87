#pragma once

#include <QStringList>
#include <QWidget>

#include <memory>

class QCheckBox;
class QComboBox;
class QPushButton;
class TDKNumEdit;
namespace Ui { class TCFGForm; }

// The settings dialog: a small fixed-size window that shows copies of the memo's settings and
// hands them to the memo window on OK. It is modeless and a plain top-level widget rather than
// a QDialog, so that Esc closes nothing and Enter presses a button only while it has the focus.
// The memo window creates it on the first opening and only ever shows and hides it after
// that; it fills it (TMainForm::BtnClick) and reads it back (TMainForm::Update_Setting).
// The close box hides it, as a close does to any widget; the close is accepted, never
// refused, because the application's quit closes every window first and a refusal would
// veto it (the program never quits on a last window closed).
class TCFGForm : public QWidget
{
public:
    explicit TCFGForm(QWidget *parent = nullptr);
    ~TCFGForm() override;

    // OK: apply and write through the memo window, then hide. A failed write is reported and
    // leaves the dialog open with the user's values.
    void Btn_OKClick();
    // Cancel: hide; nothing is applied or written.
    void Btn_XClick();

    // The installed font families, sorted, with "Default" among them (the Windows toolkit's
    // screen font list), read afresh at each call.
    static QStringList ScreenFonts();

    TDKNumEdit *Edt_W = nullptr;
    TDKNumEdit *Edt_Top = nullptr;
    TDKNumEdit *Edt_Left = nullptr;
    TDKNumEdit *Edt_H = nullptr;
    QPushButton *Btn_X = nullptr;
    QPushButton *Btn_OK = nullptr;
    TDKNumEdit *Edt_BG_R = nullptr;
    TDKNumEdit *Edt_BG_G = nullptr;
    TDKNumEdit *Edt_BG_B = nullptr;
    TDKNumEdit *Edt_FT_G = nullptr;
    TDKNumEdit *Edt_FT_R = nullptr;
    TDKNumEdit *Edt_FT_B = nullptr;
    TDKNumEdit *Edt_FT_SIZE = nullptr;
    QCheckBox *Chk_SCT = nullptr;
    QCheckBox *Chk_SCY = nullptr;
    QComboBox *Box_Font = nullptr;
    TDKNumEdit *Edt_SAVE = nullptr;
    QCheckBox *Chk_CBV = nullptr;
    QCheckBox *Chk_EBV = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    // Widens the captions that the desktop's font makes longer than their designed width.
    void FitCaptions();

    std::unique_ptr<Ui::TCFGForm> ui;
    bool m_captionsFitted = false;
};

// The settings dialog, from its first opening to the end of the program; null before.
extern TCFGForm *CFGForm;
