#include "cfg.h"

#include "ui_cfg.h"

#include "main.h"
#include "platformerror.h"

#include <QCheckBox>
#include <QFontDatabase>
#include <QLabel>

#include <algorithm>

using namespace Qt::StringLiterals;

TCFGForm *CFGForm = nullptr;

TCFGForm::TCFGForm(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      ui(new Ui::TCFGForm)
{
    ui->setupUi(this);
    Edt_W = ui->Edt_W;
    Edt_Top = ui->Edt_Top;
    Edt_Left = ui->Edt_Left;
    Edt_H = ui->Edt_H;
    Btn_X = ui->Btn_X;
    Btn_OK = ui->Btn_OK;
    Edt_BG_R = ui->Edt_BG_R;
    Edt_BG_G = ui->Edt_BG_G;
    Edt_BG_B = ui->Edt_BG_B;
    Edt_FT_G = ui->Edt_FT_G;
    Edt_FT_R = ui->Edt_FT_R;
    Edt_FT_B = ui->Edt_FT_B;
    Edt_FT_SIZE = ui->Edt_FT_SIZE;
    Chk_SCT = ui->Chk_SCT;
    Chk_SCY = ui->Chk_SCY;
    Box_Font = ui->Box_Font;
    Edt_SAVE = ui->Edt_SAVE;
    Chk_CBV = ui->Chk_CBV;
    Chk_EBV = ui->Chk_EBV;

    // The handles wear the desktop's button face, which a .ui can only give as a fixed colour.
    for (TDKNumEdit *field : findChildren<TDKNumEdit *>())
        field->setButtonColor(palette().color(QPalette::Button));

    // A fixed client area; the window manager then offers neither resizing nor maximising.
    setFixedSize(413, 273);
    // The designed place of the first showing. Qt remembers where the user leaves it.
    move(299, 149);

    connect(Btn_OK, &QPushButton::clicked, this, &TCFGForm::Btn_OKClick);
    connect(Btn_X, &QPushButton::clicked, this, &TCFGForm::Btn_XClick);
}

TCFGForm::~TCFGForm()
{
    if (CFGForm == this)
        CFGForm = nullptr;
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
        MainForm->Update_Setting(true);
    } catch (const EPlatformError &error) {
        ShowErrorReport(error.message());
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
    QStringList fonts = QFontDatabase::families();
    const QString defaultEntry = u"Default"_s;
    if (!fonts.contains(defaultEntry))
        fonts.append(defaultEntry);
    std::sort(fonts.begin(), fonts.end(), [](const QString &a, const QString &b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
    return fonts;
}
