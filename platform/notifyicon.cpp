#include "notifyicon.h"

#include "ansitext.h"
#include "traymessages.h"

#include <QApplication>
#include <QMouseEvent>
#include <QSystemTrayIcon>
#include <QWidget>

#include <algorithm>

using namespace Qt::StringLiterals;

WindowMessageEvent::WindowMessageEvent(uint32_t message, uintptr_t wParam, intptr_t lParam)
    : QEvent(WindowMessageType(message)), message(message), wParam(wParam), lParam(lParam)
{
}

namespace {

// Qt's XEmbed tray icon on X11 is a small top-level widget of its own, with this object name
// (qsystemtrayicon_x11.cpp). Qt emits activated() from its mousePressEvent, so on X11 a click
// is reported on the PRESS; the release reaches that widget too, and an application event
// filter sees it. Should Qt rename the widget, nothing matches and the press-time
// activations take over: clicks still work, only on the press.
constexpr QLatin1StringView XEmbedWindowName("QSystemTrayIconSys");

// One icon of a window: a child of hWnd, found again by its object name.
class NotifyIcon : public QSystemTrayIcon
{
public:
    explicit NotifyIcon(const NotifyIconData &data);
    ~NotifyIcon() override;

    static QString nameFor(uint32_t id) { return u"NotifyIcon-%1"_s.arg(id); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool isOwnXEmbedWindow(const QObject *object) const;
    bool hasXEmbedWindow() const;
    void onActivated(ActivationReason reason);
    void post(int mouseMessage);

    QWidget *const window;
    const uint32_t id;
    const uint32_t callbackMessage;
};

NotifyIcon::NotifyIcon(const NotifyIconData &data)
    : QSystemTrayIcon(data.hWnd), window(data.hWnd), id(data.uID),
      callbackMessage(data.uCallbackMessage)
{
    setObjectName(nameFor(id));
    if (data.uFlags & NIF_ICON)
        setIcon(data.hIcon);
    if (data.uFlags & NIF_TIP) {
        const auto end = std::find(data.szTip.begin(), data.szTip.end(), '\0');
        setToolTip(AnsiText::decode(QByteArrayView(data.szTip.data(), end - data.szTip.begin())));
    }
    if (data.uFlags & NIF_MESSAGE) {
        connect(this, &QSystemTrayIcon::activated, this, &NotifyIcon::onActivated);
        qApp->installEventFilter(this);
    }
}

NotifyIcon::~NotifyIcon()
{
    qApp->removeEventFilter(this);
}

bool NotifyIcon::isOwnXEmbedWindow(const QObject *object) const
{
    if (!object->isWidgetType() || object->objectName() != XEmbedWindowName)
        return false;
    // The window of this icon, not of another QSystemTrayIcon: it lies where this icon does.
    const auto *widget = static_cast<const QWidget *>(object);
    return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size()) == geometry();
}

bool NotifyIcon::hasXEmbedWindow() const
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::any_of(windows.cbegin(), windows.cend(),
                       [this](const QWidget *w) { return isOwnXEmbedWindow(w); });
}

bool NotifyIcon::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        break;
    default:
        return false;
    }
    if (!isOwnXEmbedWindow(watched))
        return false;
    const auto *mouse = static_cast<const QMouseEvent *>(event);
    // The icon's window keeps the mouse from the press to the release; a release elsewhere
    // is not a click on the icon.
    const bool over = static_cast<const QWidget *>(watched)->rect().contains(
        mouse->position().toPoint());
    if (event->type() != QEvent::MouseButtonRelease || over)
        post(TrayMessages::FromMouseEvent(event->type(), mouse->button()));
    return false; // Qt's own handling (the tip) goes on
}

void NotifyIcon::onActivated(ActivationReason reason)
{
    // Qt's XEmbed icon activates on the press; its messages come from eventFilter instead.
    if (!hasXEmbedWindow())
        post(TrayMessages::FromActivation(reason));
}

void NotifyIcon::post(int mouseMessage)
{
    if (mouseMessage != 0)
        QCoreApplication::postEvent(window,
                                    new WindowMessageEvent(callbackMessage, id, mouseMessage));
}

QSystemTrayIcon *findIcon(const NotifyIconData &data)
{
    return data.hWnd ? data.hWnd->findChild<QSystemTrayIcon *>(NotifyIcon::nameFor(data.uID),
                                                               Qt::FindDirectChildrenOnly)
                     : nullptr;
}

} // namespace

bool Shell_NotifyIcon(NotifyIconMessage message, const NotifyIconData &data)
{
    QSystemTrayIcon *icon = findIcon(data);
    switch (message) {
    case NIM_ADD:
        // On X11 the icon is made even without a notification area: Qt's XEmbed icon then
        // waits for one and shows as soon as a panel starts, also after a panel restarts
        // (at login the memo often starts before the panel). Elsewhere Qt has no such
        // watch, and would only warn.
        if (icon || !data.hWnd
            || (QGuiApplication::platformName() != u"xcb"
                && !QSystemTrayIcon::isSystemTrayAvailable()))
            return false;
        (new NotifyIcon(data))->show();
        return true;
    case NIM_DELETE:
        delete icon;
        return icon != nullptr;
    }
    return false;
}

bool ShowBalloon(const NotifyIconData &data, const QString &title, const QString &text)
{
    QSystemTrayIcon *icon = findIcon(data);
    if (!icon || !icon->isVisible() || !QSystemTrayIcon::supportsMessages())
        return false;
    icon->showMessage(title, text, QSystemTrayIcon::Information);
    return true;
}
