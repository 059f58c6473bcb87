#!/usr/bin/env python3
"""What a screen reader meets in the memo on the AT-SPI bus (pyatspi): the accessible tree of
the memo window and of the settings dialog compared with a table of what each control must
be, then walks by Tab, typing, the arrow, the Increase action and the drag handle, with the
focus and value events they raise. Keys and clicks go through xdotool, so that they are the
X server's real input. Prints one "ok - ..." or "FAILED - ..." line per check; the exit code
is the number of failures (capped).

Usage: a11y_tree.py present | tree | walk | values
"""
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

DIALOG = "【 設定パネル 】"
FAILURES = 0

# The dialog's controls in their Tab order: name, role, value and range (numeric fields),
# checked (check boxes), text (the font list), from the settings file the test starts with.
def spin(name, value, low, high):
    return {"name": name, "role": "spin button", "value": value, "range": (low, high)}

def check_box(name, checked):
    return {"name": name, "role": "check box", "checked": checked}

def button(name):
    return {"name": name, "role": "push button"}

CONTROLS = [
    spin("画面サイズ（横）", 250, 100, 1000),
    spin("左上基準の画面位置（下に）", 100, 0, 2000),
    spin("左上基準の画面位置（右に）", 500, 0, 2000),
    spin("画面サイズ（縦）", 250, 100, 1000),
    button("キャンセル(X)"),
    button("OK(O)"),
    spin("背景色（R）", 100, 0, 255),
    spin("背景色（G）", 150, 0, 255),
    spin("背景色（B）", 200, 0, 255),
    spin("FONTカラー（G）", 20, 0, 255),
    spin("FONTカラー（R）", 10, 0, 255),
    spin("FONTカラー（B）", 30, 0, 255),
    spin("FONTサイズ", 12, 1, 100),
    check_box("縦スクロールバーを表示", False),
    check_box("横スクロールバーを表示", True),
    {"name": "FONT", "role": "combo box", "text": "IPAGothic"},
    spin("自動保存間隔（秒）", 30, 1, 5000),
    check_box("設定ボタンをメモ上に表示", True),
    check_box("終了ボタンをメモ上に表示", True),
]
# What each numeric field carries: the handle, and the arrow pair with its two buttons.
FIELD_CHILDREN = {"ドラッグで増減", "増減", "増やす", "減らす"}


def check(what, ok, detail=""):
    global FAILURES
    if ok:
        print(f"ok - {what}")
    else:
        FAILURES += 1
        print(f"FAILED - {what}" + (f": {detail}" if detail else ""))
    sys.stdout.flush()


def pump(seconds):
    """Runs the main loop for a while, delivering the bus's events."""
    context = GLib.MainContext.default()
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if not context.iteration(False):
            time.sleep(0.01)


def pump_until(condition, seconds=10):
    context = GLib.MainContext.default()
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if condition():
            return True
        if not context.iteration(False):
            time.sleep(0.01)
    return condition()


def xdotool(*args):
    subprocess.run(["xdotool", *map(str, args)], check=True)


def children(node):
    return [node.getChildAtIndex(i) for i in range(node.childCount)]


def velmora():
    desktop = pyatspi.Registry.getDesktop(0)
    for app in children(desktop):
        if app is not None and app.name == "velmora":
            return app
    return None


def window(role):
    app = velmora()
    for top in children(app) if app else []:
        if top.getRoleName() == role:
            return top
    return None


def state_has(node, state):
    return node.getState().contains(state)


def describe(node):
    """A control as the table states it."""
    role = node.getRoleName()
    seen = {"name": node.name, "role": role}
    if role == "spin button":
        value = node.queryValue()
        seen["value"] = int(value.currentValue)
        seen["range"] = (int(value.minimumValue), int(value.maximumValue))
    elif role == "check box":
        seen["checked"] = state_has(node, pyatspi.STATE_CHECKED)
    elif role == "combo box":
        texts = [c for c in children(node) if c.getRoleName() == "text"]
        if texts:
            text = texts[0].queryText()
            seen["text"] = text.getText(0, text.characterCount)
    return seen


def dialog_controls(dialog):
    return [c for c in children(dialog) if c.getRoleName() != "label"]


def tree():
    memo = window("frame")
    check("the memo window is a frame named Zendory", memo is not None and memo.name == "Zendory",
          memo and memo.name)
    if memo:
        kids = {(c.getRoleName(), c.name) for c in children(memo)}
        check("the memo text is named", ("text", "メモ") in kids, kids)
        check("the memo's buttons are named", {("push button", "設定(C)"),
                                              ("push button", "終了(E)")} <= kids, kids)
    dialog = window("dialog")
    check("the settings dialog is a dialog named by its caption",
          dialog is not None and dialog.name == DIALOG, dialog and dialog.name)
    if not dialog:
        return
    controls = dialog_controls(dialog)
    check("the dialog holds the nineteen controls", len(controls) == len(CONTROLS),
          [c.name for c in controls])
    by_name = {c.name: c for c in controls}
    for want in CONTROLS:
        node = by_name.get(want["name"])
        seen = describe(node) if node else None
        check(f"{want['name']}: {want}", seen == want, seen)
        if node is None or want["role"] != "spin button":
            continue
        parts = {d.name for d in descendants(node)}
        focusable = [d.name for d in descendants(node) if state_has(d, pyatspi.STATE_FOCUSABLE)]
        check(f"{want['name']}: its handle and arrows are named and take no focus",
              parts == FIELD_CHILDREN and not focusable, (parts, focusable))
        actions = node.queryAction()
        names = {actions.getName(i) for i in range(actions.nActions)}
        check(f"{want['name']}: Increase and Decrease are offered",
              {"Increase", "Decrease"} <= names, names)
    labelled = [c for c in controls if c.getRoleName() == "spin button"
                and any(r.getRelationType() == pyatspi.RELATION_LABELLED_BY
                        for r in c.getRelationSet())]
    check("the fields with a label before them are labelled by it", len(labelled) == 7,
          [c.name for c in labelled])


def descendants(node):
    for child in children(node):
        yield child
        yield from descendants(child)


class Events:
    """The events of one kind, as they arrive."""

    def __init__(self, kind):
        self.seen = []
        self.kind = kind
        pyatspi.Registry.registerEventListener(self.take, kind)

    def take(self, event):
        self.seen.append(event)

    def close(self):
        pyatspi.Registry.deregisterEventListener(self.take, self.kind)


def focused_description(event):
    node = event.source
    seen = describe(node)
    # The font list's line edit holds the focus for its box.
    if seen["role"] == "text" and node.parent and node.parent.getRoleName() == "combo box":
        seen = describe(node.parent)
    return seen


def walk():
    """Tab through the dialog once round; each focus event names its control with its value."""
    focus = Events("object:state-changed:focused")
    # From the first control of the order on, wherever the focus was.
    first = next(c for c in dialog_controls(window("dialog")) if c.name == CONTROLS[0]["name"])
    if not state_has(first, pyatspi.STATE_FOCUSED):
        first.queryComponent().grabFocus()
        pump_until(lambda: any(e.detail1 == 1 and e.source == first for e in focus.seen))
    focus.seen.clear()
    order = CONTROLS[1:] + CONTROLS[:1]
    for want in order:
        start = len(focus.seen)
        xdotool("key", "--clearmodifiers", "Tab")
        arrived = lambda: any(e.detail1 == 1 for e in focus.seen[start:])
        if not pump_until(arrived):
            check(f"Tab brings the focus to {want['name']}", False, "no focus event")
            continue
        event = next(e for e in focus.seen[start:] if e.detail1 == 1)
        seen = focused_description(event)
        check(f"Tab: the focus event names {want['name']} with its value", seen == want, seen)
    focus.close()


def values():
    """Each change of a field's value is announced: typed, stepped, acted on, dragged."""
    dialog = window("dialog")
    field = next(c for c in dialog_controls(dialog) if c.name == "FONTサイズ")
    value = field.queryValue()
    # Qt names the object in the event, not the value: the value is read as the event is met.
    announced = []
    listener = lambda event: announced.append(int(event.source.queryValue().currentValue)) \
        if event.source == field else None
    pyatspi.Registry.registerEventListener(listener, "object:property-change:accessible-value")
    # Qt sends an event only once it has heard from the registry that someone listens.
    pump(1)

    def step(what, act, count, final):
        start = len(announced)
        act()
        arrived = lambda: len(announced) - start >= count and announced[-1] == final
        check(what, pump_until(arrived) and int(value.currentValue) == final, announced[start:])

    field.queryComponent().grabFocus()
    pump_until(lambda: state_has(field, pyatspi.STATE_FOCUSED))
    xdotool("key", "--clearmodifiers", "ctrl+a")
    step("typed 42: two changes announced, the last 42", lambda: xdotool("type", "42"), 2, 42)
    parts = {d.name: d for d in descendants(field)}

    def click_arrow():
        x, y, w, h = parts["増やす"].queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        xdotool("mousemove", "--sync", x + w // 2, y + h // 2, "click", 1)
    step("the up arrow clicked: 43 announced", click_arrow, 1, 43)
    actions = field.queryAction()
    increase = next(i for i in range(actions.nActions) if actions.getName(i) == "Increase")
    step("the Increase action: 44 announced", lambda: actions.doAction(increase), 1, 44)

    # The handle steps one for every 4 pixels up on this field.
    def drag():
        x, y, w, h = parts["ドラッグで増減"].queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        cx, cy = x + w // 2, y + h // 2
        xdotool("mousemove", "--sync", cx, cy, "mousedown", 1)
        xdotool("mousemove", "--sync", cx, cy - 4)
        xdotool("mousemove", "--sync", cx, cy - 8)
        xdotool("mouseup", 1)
    step("dragged 8 pixels up: 45, then 46 announced", drag, 2, 46)
    pyatspi.Registry.deregisterEventListener(listener, "object:property-change:accessible-value")


def main():
    what = sys.argv[1] if len(sys.argv) > 1 else "tree"
    if what == "present":
        # Quietly: the memo and its dialog have reached the registry.
        sys.exit(0 if window("frame") and window("dialog") else 1)
    {"tree": tree, "walk": walk, "values": values}[what]()
    sys.exit(min(FAILURES, 100))


if __name__ == "__main__":
    main()
