// The floor of the start-up benchmark: the least a Qt memo of this kind is made of. A frameless
// window of the memo's default size filled by a plain-text editor, a tray icon and an idle
// timer, nothing else: what Velmora costs beyond this is its own. Given a memo file, it shows
// that file's text, read and decoded as Velmora reads it, so that a large memo's start is
// measured against the least a Qt memo does with the same text.
#include "memofile.h"

#include <QApplication>
#include <QFile>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWidget>

using namespace Qt::StringLiterals;

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);

    QWidget window(nullptr, Qt::Window | Qt::FramelessWindowHint);
    window.setWindowTitle(u"Velmora floor"_s);
    window.setGeometry(550, 228, 423, 343);
    auto *editor = new QPlainTextEdit(&window);
    editor->setGeometry(window.rect());
    if (argc > 1) {
        QFile memo(QString::fromLocal8Bit(argv[1]));
        if (!memo.open(QIODevice::ReadOnly))
            return 1;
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
