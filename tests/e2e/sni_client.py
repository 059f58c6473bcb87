#!/usr/bin/env python3
"""A StatusNotifierItem host's side of the conversation, for the Wayland e2e test.
  sni_client.py items                 the registered items, one a line
  sni_client.py activate [TOKEN]      Activate(0, 0), as a left click on the icon, after
                                      ProvideXdgActivationToken(TOKEN) if given
  sni_client.py menu                  the menu's items: "ID<TAB>LABEL", separators left out
  sni_client.py click LABEL           AboutToShow, then a click on the item of that label
"""
import sys

import dbus

WATCHER = 'org.kde.StatusNotifierWatcher'
ITEM = 'org.kde.StatusNotifierItem'
MENU = 'com.canonical.dbusmenu'

bus = dbus.SessionBus()


def items():
    watcher = bus.get_object(WATCHER, '/StatusNotifierWatcher')
    return [str(i) for i in watcher.Get(WATCHER, 'RegisteredStatusNotifierItems',
                                        dbus_interface=dbus.PROPERTIES_IFACE)]


def item():
    found = items()
    if not found:
        sys.exit('no item registered')
    service, _, path = found[0].partition('/')
    return bus.get_object(service, '/' + path), service


def menu():
    obj, service = item()
    path = obj.Get(ITEM, 'Menu', dbus_interface=dbus.PROPERTIES_IFACE)
    return dbus.Interface(bus.get_object(service, path), MENU)


def entries(dbusmenu):
    dbusmenu.AboutToShow(0)
    _, (_, _, children) = dbusmenu.GetLayout(0, -1, [])
    for child in children:
        ident, props, _ = child
        if props.get('type') != 'separator':
            yield int(ident), str(props.get('label', ''))


command = sys.argv[1]
if command == 'items':
    print('\n'.join(items()))
elif command == 'activate':
    icon = dbus.Interface(item()[0], ITEM)
    if len(sys.argv) > 2:
        icon.ProvideXdgActivationToken(sys.argv[2])
    icon.Activate(dbus.Int32(0), dbus.Int32(0))
elif command == 'menu':
    for ident, label in entries(menu()):
        print(f'{ident}\t{label}')
elif command == 'click':
    dbusmenu = menu()
    ident = next(i for i, label in entries(dbusmenu) if label == sys.argv[2])
    dbusmenu.Event(dbus.Int32(ident), 'clicked', dbus.Int32(0, variant_level=1), dbus.UInt32(0))
else:
    sys.exit(__doc__)
