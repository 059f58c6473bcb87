#pragma once

#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

struct TMemoSettings;
namespace Ui { class TCFGForm; }

// The settings dialog: a small fixed-size window that shows copies of the memo's settings and
// hands them on at OK. It is modeless and a plain top-level widget rather than a QDialog, so
// that Esc closes nothing and Enter presses a button only while it has the focus. It knows the
// settings model only: Fill() shows a set of settings, Read() gives back what the controls
// hold, and OnOK applies them. The controls are named after their settings (Edt_W, Chk_SCY,
// Box_Font), as in the window description.
// The close box hides it, as a close does to any widget; the close is accepted, never
// refused, because the application's quit closes every window first and a refusal would
// veto it (the program never quits on a last window closed).
class TCFGForm : public QWidget
{
    Q_OBJECT

public:
    explicit TCFGForm(QWidget *parent = nullptr);
    ~TCFGForm() override;

    // Shows `settings` in the controls: every field clamps what it is given, so the dialog
    // shows in-range values whatever the settings hold. The font list is read afresh, and
    // the font name shown as it is, also when no installed font has it.
    void Fill(const TMemoSettings &settings);
    // The controls' values into `settings`; a field still being typed in gives its current
    // value, which it keeps clamped to its range while the text changes.
    void Read(TMemoSettings &settings) const;

    // Called by OK to apply what the controls hold. What it throws is reported, and the
    // dialog then stays open with the user's values; otherwise the dialog hides.
    std::function<void()> OnOK;

    // OK: apply, then hide.
    void Btn_OKClick();
    // Cancel: hide; nothing is applied or written.
    void Btn_XClick();

    // The installed font families, one entry a name, sorted, with "Default" among them (the
    // Windows toolkit's screen font list), read afresh at each call.
    static QStringList ScreenFonts();

protected:
    void showEvent(QShowEvent *event) override;

private:
    // Widens the captions that the desktop's font makes longer than their designed width.
    void FitCaptions();

    std::unique_ptr<Ui::TCFGForm> m_ui;
    bool m_captionsFitted = false;
};

// The settings dialog, from its first opening to the end of the program; null before.
extern TCFGForm *CFGForm;
