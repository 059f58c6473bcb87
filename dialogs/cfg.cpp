#include "cfg.h"

#include "ui_cfg.h"

#include "cfgaccessible.h"
#include "errorreport.h"
#include "focusmark.h"
#include "fontlist.h"
#include "memosettings.h"
#include "platformerror.h"

#include <QCheckBox>
#include <QCompleter>
#include <QFontDatabase>
#include <QLabel>


using namespace Qt::StringLiterals;
using namespace MemoSettingsModel;

TCFGForm *CFGForm = nullptr;

namespace {

// The control of a setting: Edt_ for a number, Chk_ for a switch; the one text, the font's
// name, has the font box.
QString controlName(const Setting &setting)
{
    if (std::holds_alternative<IntSetting>(setting.value))
        return u"Edt_"_s + setting.name;
    if (std::holds_alternative<BoolSetting>(setting.value))
        return u"Chk_"_s + setting.name;
    return u"Box_Font"_s;
}

template <typename Control>
Control *controlOf(const QWidget *form, const Setting &setting)
{
    auto *control = form->findChild<Control *>(controlName(setting));
    Q_ASSERT(control);
    return control;
}

} // namespace

TCFGForm::TCFGForm(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      m_ui(new Ui::TCFGForm)
{
    m_ui->setupUi(this);
    MakeAccessible(this);

    // The handles wear the desktop's button face, which a .ui can only give as a fixed colour.
    for (TDKNumEdit *field : findChildren<TDKNumEdit *>())
        field->setButtonColor(palette().color(QPalette::Button));
    // Each field's range, from the settings model; the upper bound first, as the design sets
    // them, so that each field keeps its design value.
    for (const Setting &setting : All()) {
        if (const auto *number = std::get_if<IntSetting>(&setting.value)) {
            TDKNumEdit *field = controlOf<TDKNumEdit>(this, setting);
            field->setMaxValue(number->max);
            field->setMinValue(number->min);
        }
    }

    // A fixed client area (the window description's size); the window manager then offers
    // neither resizing nor maximising.
    setFixedSize(size());
    // The designed place of the first showing, which a window description cannot carry for
    // a top-level window. Qt remembers where the user leaves it.
    move(299, 149);

    ShowFocusMark(m_ui->Btn_OK);
    ShowFocusMark(m_ui->Btn_X);
    connect(m_ui->Btn_OK, &QPushButton::clicked, this, &TCFGForm::Btn_OKClick);
    connect(m_ui->Btn_X, &QPushButton::clicked, this, &TCFGForm::Btn_XClick);
}

TCFGForm::~TCFGForm()
{
    if (CFGForm == this)
        CFGForm = nullptr;
}

void TCFGForm::Fill(const TMemoSettings &settings)
{
    for (const Setting &setting : All()) {
        if (const auto *number = std::get_if<IntSetting>(&setting.value)) {
            controlOf<TDKNumEdit>(this, setting)->setValue(settings.*number->field);
        } else if (const auto *flag = std::get_if<BoolSetting>(&setting.value)) {
            controlOf<QCheckBox>(this, setting)->setChecked(settings.*flag->field);
        } else if (const auto *text = std::get_if<TextSetting>(&setting.value)) {
            auto *box = controlOf<QComboBox>(this, setting);
            const QString &name = settings.*text->field;
            // The font list is read at each opening, not at start-up, which it would slow.
            box->clear();
            box->addItems(ScreenFonts());
            box->setEditText(name);
            // The box's inline completion takes Enter on a fully selected text (as entering
            // the box with Tab leaves it) to accept its current completion; left at an empty
            // prefix, that is the first font of the list, which would replace the name unasked.
            box->completer()->setCompletionPrefix(name);
        }
    }
}

void TCFGForm::Read(TMemoSettings &settings) const
{
    for (const Setting &setting : All()) {
        if (const auto *number = std::get_if<IntSetting>(&setting.value))
            settings.*number->field = controlOf<TDKNumEdit>(this, setting)->Value();
        else if (const auto *flag = std::get_if<BoolSetting>(&setting.value))
            settings.*flag->field = controlOf<QCheckBox>(this, setting)->isChecked();
        else if (const auto *text = std::get_if<TextSetting>(&setting.value))
            settings.*text->field = controlOf<QComboBox>(this, setting)->currentText();
    }
}

void TCFGForm::showEvent(QShowEvent *event)
{
    // Measuring the captions loads fonts: done when the dialog is first shown, not while the
    // program starts.
    if (!m_captionsFitted) {
        FitCaptions();
        m_captionsFitted = true;
    }
    QWidget::showEvent(event);
}

void TCFGForm::FitCaptions()
{
    // Captions are never cut off: like the toolkit's auto-sized labels, a label (and here a
    // check box too) grows to its text where the desktop's font is wider than the Windows one
    // the layout was drawn for.
    for (QWidget *captioned : findChildren<QWidget *>()) {
        if (qobject_cast<QLabel *>(captioned) || qobject_cast<QCheckBox *>(captioned))
            captioned->resize(captioned->size().expandedTo(captioned->sizeHint()));
    }
}

void TCFGForm::Btn_OKClick()
{
    // The error is reported here, not left to the application's handler, so that it never
    // unwinds through the button's own click code; either way the dialog stays open.
    try {
        if (OnOK)
            OnOK();
    } catch (const EPlatformError &error) {
        ShowErrorReport(error);
        return;
    }
    hide();
}

void TCFGForm::Btn_XClick()
{
    hide();
}

QStringList TCFGForm::ScreenFonts()
{
    return ScreenFontList(QFontDatabase::families());
}
