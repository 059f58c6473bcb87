// The floor of the start-up benchmark: the least a Qt memo of this kind is made of. A frameless
// window of the memo's default size filled by a plain-text editor, a tray icon and an idle
// timer, nothing else: what Velmora costs beyond this is its own. Given a memo file, it shows
// that file's text, read and decoded as Velmora reads it, so that a large memo's start is
// measured against the least a Qt memo does with the same text.
//
// Like Velmora's, its editor takes its width before the text and keeps it, so that it lays out
// only the lines it shows (editorwidth.h): an editor that lays out every line would be no floor.
//
// With --japanese it also draws what a Japanese memo cannot do without: the text in the memo's
// default face and two buttons captioned in the window's face, both Japanese Gothic found as
// Velmora finds them. Japanese glyphs cost a Qt program memory and time of their own (the font
// files' pages, the hinter's analysis of each face), which a floor of one Latin word leaves out.
//   bench_floor [--japanese] [MEMO]
#include "editorwidth.h"
#include "japanesefonts.h"
#include "memofile.h"

#include <QApplication>
#include <QFile>
#include <QFont>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace {

// The window's face and the memo's default face, at their default sizes.
void UseJapaneseFaces(QWidget &window, QPlainTextEdit &editor)
{
    SubstituteWindowsFaceNames();
    QFont form(RenderingFamily(u"ＭＳ Ｐゴシック"_s));
    form.setPointSize(9);
    window.setFont(form);
    QFont memo(RenderingFamily(u"ＭＳ ゴシック"_s));
    memo.setPointSize(10);
    editor.setFont(memo);
    int right = window.width() - 20;
    for (const QString &caption : {u"終了(&E)"_s, u"設定(&C)"_s}) {
        auto *button = new QPushButton(caption, &window);
        button->setGeometry(right - 57, window.height() - 46, 57, 25);
        right -= 60;
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QStringList arguments = application.arguments().mid(1);
    const bool japanese = arguments.removeAll(u"--japanese"_s) > 0;

    QWidget window(nullptr, Qt::Window | Qt::FramelessWindowHint);
    window.setWindowTitle(u"Velmora floor"_s);
    window.setGeometry(550, 228, 423, 343);
    auto *editor = new QPlainTextEdit(&window);
    editor->setGeometry(window.rect());
    // No scroll bars, as the memo has none by default: a bar that comes and goes as the text
    // grows changes the editor's width, and every line is laid out again.
    editor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    editor->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    if (japanese)
        UseJapaneseFaces(window, *editor);
    if (!arguments.isEmpty()) {
        QFile memo(arguments.first());
        if (!memo.open(QIODevice::ReadOnly))
            return 1;
        TakeWidthNow(editor);
        editor->setPlainText(MemoFile::fromBytes(memo.readAll()).text);
    } else {
        editor->setPlainText(u"floor"_s);
    }

    // A drawn icon: a picture file would bring an image plugin, which is not the floor.
    QPixmap icon(16, 16);
    icon.fill(Qt::darkCyan);
    QSystemTrayIcon tray{QIcon(icon)};
    tray.setToolTip(u"Velmora floor"_s);
    tray.show();

    // Ticks as seldom as the memo's autosave does by default, and does nothing.
    QTimer timer;
    timer.start(30 * 1000);

    window.show();
    return application.exec();
}
