#include "notifyicon.h"

#include "ansitext.h"
#include "application.h"
#include "nativebutton.h"
#include "trayhosts.h"
#include "traymessages.h"
#include "xembedtray.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QSystemTrayIcon>
#include <QWidget>

#include <algorithm>
#include <optional>
#include <utility>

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

// The shown icon: Qt's XEmbed icon, or a StatusNotifierItem whose host draws the menu.
class NotifyIcon : public QSystemTrayIcon, private QAbstractNativeEventFilter
{
public:
    NotifyIcon(const NotifyIconData &data, bool statusNotifierItem, QObject *parent);
    ~NotifyIcon() override;

    const bool statusNotifierItem;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override;
    bool isOwnXEmbedWindow(const QObject *object) const;
    bool hasXEmbedWindow() const;
    QWidget *xEmbedWindow() const;
    void onActivated(ActivationReason reason);
    void frontIfAwaited();
    void post(int mouseMessage);

    QWidget *const m_window;
    const uint32_t m_id;
    const uint32_t m_callbackMessage;
    // The host draws the menu: a right click only brings the window to the front.
    bool m_hostDrawsMenu = false;
    // The host opened the menu, and since then none of the program's windows has had the
    // keyboard and no item was chosen.
    bool m_frontAwaited = false;
};

NotifyIcon::NotifyIcon(const NotifyIconData &data, bool statusNotifierItem, QObject *parent)
    : QSystemTrayIcon(parent), statusNotifierItem(statusNotifierItem), m_window(data.hWnd),
      m_id(data.uID), m_callbackMessage(data.uCallbackMessage)
{
    if (data.uFlags & NIF_ICON)
        setIcon(data.hIcon);
    if (data.uFlags & NIF_TIP) {
        const auto end = std::find(data.szTip.begin(), data.szTip.end(), '\0');
        setToolTip(AnsiText::decode(QByteArrayView(data.szTip.data(), end - data.szTip.begin())));
    }
    if (data.uFlags & NIF_MESSAGE) {
        connect(this, &QSystemTrayIcon::activated, this, &NotifyIcon::onActivated);
        qApp->installEventFilter(this);
        qApp->installNativeEventFilter(this);
    }
    // Only a StatusNotifierItem: Qt exports the menu over dbusmenu and the host shows it
    // where the user clicked; without it the host shows an empty menu of its own, and
    // GNOME's AppIndicator extension no icon at all. On the XEmbed icon Qt would open the
    // menu on the button press.
    if (statusNotifierItem && data.hostMenu) {
        setContextMenu(data.hostMenu);
        m_hostDrawsMenu = true;
        connect(data.hostMenu, &QMenu::aboutToShow, this, [this] {
            m_frontAwaited = !QGuiApplication::focusWindow();
            post(TrayMessages::WM_LBUTTONUP);
        });
        // GNOME Shell holds the keyboard while its menu is open and refuses the window then
        // (it only marks it as wanting attention); its AppIndicator extension opens the menu
        // on a single left click. The window comes forward once the menu has closed, unless
        // one of the program's windows has had the keyboard since, or an item was chosen: its
        // own window comes. Qt triggers a chosen item a turn of the event loop after the host
        // tells of the click, which the host does before it tells of the closing: the check
        // waits a turn too.
        connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow *focus) {
            if (focus)
                m_frontAwaited = false;
        });
        connect(data.hostMenu, &QMenu::triggered, this, [this] { m_frontAwaited = false; });
        connect(data.hostMenu, &QMenu::aboutToHide, this, &NotifyIcon::frontIfAwaited,
                Qt::QueuedConnection);
    }
}

NotifyIcon::~NotifyIcon()
{
    qApp->removeNativeEventFilter(this);
    qApp->removeEventFilter(this);
}

// While a modal box waits, Qt drops the mouse events of every other window, the XEmbed icon's
// too: its releases are read from the native events, so that the icon can still bring the box
// forward (the window's handler decides what a click does then).
bool NotifyIcon::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (!QApplication::activeModalWidget())
        return false;
    const QWidget *icon = xEmbedWindow();
    if (!icon)
        return false;
    const Qt::MouseButton button = NativeButtonRelease(eventType, message, icon->winId());
    if (button != Qt::NoButton)
        post(TrayMessages::FromMouseEvent(QEvent::MouseButtonRelease, button));
    return false;
}

bool NotifyIcon::isOwnXEmbedWindow(const QObject *object) const
{
    if (!object->isWidgetType() || object->objectName() != XEmbedWindowName)
        return false;
    // The window of this icon, not of another QSystemTrayIcon: it lies where this icon does.
    const auto *widget = static_cast<const QWidget *>(object);
    return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size()) == geometry();
}

QWidget *NotifyIcon::xEmbedWindow() const
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    const auto found = std::find_if(windows.cbegin(), windows.cend(),
                                    [this](const QWidget *w) { return isOwnXEmbedWindow(w); });
    return found == windows.cend() ? nullptr : *found;
}

bool NotifyIcon::hasXEmbedWindow() const
{
    return xEmbedWindow() != nullptr;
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
    if (hasXEmbedWindow())
        return;
    if (m_hostDrawsMenu && reason == Context)
        post(TrayMessages::WM_LBUTTONUP);
    else
        post(TrayMessages::FromActivation(reason));
}

void NotifyIcon::frontIfAwaited()
{
    if (std::exchange(m_frontAwaited, false))
        post(TrayMessages::WM_LBUTTONUP);
}

void NotifyIcon::post(int mouseMessage)
{
    if (mouseMessage != 0)
        QCoreApplication::postEvent(m_window,
                                    new WindowMessageEvent(m_callbackMessage, m_id, mouseMessage));
}

// The icon of a window and its uID: a child of hWnd, found again by its object name. It
// shows the icon once a notification area is there, and again when a panel restarts.
class NotifyIconSlot : public QObject
{
public:
    explicit NotifyIconSlot(const NotifyIconData &data);

    static QString nameFor(uint32_t id) { return u"NotifyIcon-%1"_s.arg(id); }
    // Whether an icon can be shown now or once a notification area comes up.
    static bool canShow();
    // The icon, once a notification area shows it.
    QSystemTrayIcon *icon() const { return m_icon; }

private:
    void showWhenPossible();
    void onWatcherStarted();

    const NotifyIconData m_data;
    NotifyIcon *m_icon = nullptr;
};

bool isX11()
{
    return QGuiApplication::platformName() == u"xcb";
}

// Qt decides at its first tray icon, once per process, whether its icons are
// StatusNotifierItems: they are when a StatusNotifierWatcher with a host is there then.
std::optional<bool> qtIconsAreStatusNotifierItems;

NotifyIconSlot::NotifyIconSlot(const NotifyIconData &data) : QObject(data.hWnd), m_data(data)
{
    setObjectName(nameFor(data.uID));
    TrayHosts::Watch(
        this, [this] { onWatcherStarted(); }, [this] { showWhenPossible(); });
    showWhenPossible();
}

bool NotifyIconSlot::canShow()
{
    // Qt's XEmbed icon waits for a tray by itself; StatusNotifierItem hosts are seen on the
    // session bus; elsewhere the notification area is there from the start or never.
    return isX11() || TrayHosts::CanWatchStatusNotifier()
           || QSystemTrayIcon::isSystemTrayAvailable();
}

void NotifyIconSlot::showWhenPossible()
{
    if (m_icon)
        return;
    const bool statusNotifierHost = TrayHosts::StatusNotifierHostRegistered();
    if (!qtIconsAreStatusNotifierItems) {
        // A first icon made with no host at all would be an XEmbed icon for the rest of the
        // run on X11, and nothing on Wayland: it waits for whichever notification area
        // comes first, unless no StatusNotifierItem host can ever be seen.
        const bool otherArea = !TrayHosts::CanWatchStatusNotifier()
                               || (isX11() && XEmbedTrayPresent());
        if (!statusNotifierHost && !otherArea)
            return;
        qtIconsAreStatusNotifierItems = statusNotifierHost;
    } else if (*qtIconsAreStatusNotifierItems && !statusNotifierHost) {
        return;
    }
    m_icon = new NotifyIcon(m_data, *qtIconsAreStatusNotifierItems, this);
    m_icon->show();
}

void NotifyIconSlot::onWatcherStarted()
{
    // A new watcher knows no items: the StatusNotifierItem is made again, and registers
    // with it once it has a host.
    if (m_icon && m_icon->statusNotifierItem) {
        delete m_icon;
        m_icon = nullptr;
    }
    showWhenPossible();
}

NotifyIconSlot *findSlot(const NotifyIconData &data)
{
    return data.hWnd ? data.hWnd->findChild<NotifyIconSlot *>(NotifyIconSlot::nameFor(data.uID),
                                                              Qt::FindDirectChildrenOnly)
                     : nullptr;
}

} // namespace

bool Shell_NotifyIcon(NotifyIconMessage message, const NotifyIconData &data)
{
    NotifyIconSlot *slot = findSlot(data);
    switch (message) {
    case NIM_ADD:
        // At login the memo often starts before the panel: the icon then shows as soon as
        // one starts. Where no notification area can ever be seen, Qt would only warn.
        if (slot || !data.hWnd || !NotifyIconSlot::canShow())
            return false;
        new NotifyIconSlot(data);
        return true;
    case NIM_DELETE:
        delete slot;
        return slot != nullptr;
    }
    return false;
}

bool ShowBalloon(const NotifyIconData &data, const QString &title, const QString &text)
{
    // Gone with the window system: the tray, and the bus of its notifications, likely too.
    if (TApplication::DisplayLost())
        return false;
    const NotifyIconSlot *slot = findSlot(data);
    QSystemTrayIcon *icon = slot ? slot->icon() : nullptr;
    if (!icon || !icon->isVisible() || !QSystemTrayIcon::supportsMessages())
        return false;
    icon->showMessage(title, text, QSystemTrayIcon::Information);
    return true;
}
