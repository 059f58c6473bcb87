#!/usr/bin/python3
"""Start-up, memory and idle cost of desktop programs on the X display in $DISPLAY.

For each program: the time from exec to its window being mapped (runs alternate between the
programs, so that a passing load falls on all alike), RSS and PSS a few seconds after the
window appeared, and the CPU time and voluntary context switches (wakeups) of all its threads
over an idle spell with its text area focused. Prints one table; the figures of the programs
given with --ours are also shown as ratios to the one given with --floor. A floor given with
--other-floor is measured alike and compared only with the program --compare pairs it with.

Runs beside a window manager that reparents top-level windows (IceWM on Xvfb here); the
programs are told apart by the _NET_WM_PID of their windows.
"""
import argparse
import ctypes
import os
import select
import shlex
import signal
import statistics
import subprocess
import sys
import time

MAP_NOTIFY = 19
REPARENT_NOTIFY = 21
SUBSTRUCTURE_NOTIFY_MASK = 1 << 19
XA_CARDINAL = 6


class XDisplay:
    """The few Xlib calls needed to see windows being mapped, through ctypes."""

    def __init__(self):
        x = ctypes.CDLL("libX11.so.6")
        x.XOpenDisplay.restype = ctypes.c_void_p
        x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x.XDefaultRootWindow.restype = ctypes.c_ulong
        x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
        x.XInternAtom.restype = ctypes.c_ulong
        x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        x.XConnectionNumber.argtypes = [ctypes.c_void_p]
        x.XPending.argtypes = [ctypes.c_void_p]
        x.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
        x.XFlush.argtypes = [ctypes.c_void_p]
        x.XFree.argtypes = [ctypes.c_void_p]
        x.XQueryTree.argtypes = [
            ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
            ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_void_p),
            ctypes.POINTER(ctypes.c_uint)]
        x.XGetWindowProperty.argtypes = [
            ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_long, ctypes.c_long,
            ctypes.c_int, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
            ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_ulong),
            ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_void_p)]
        # A window may be gone before its property is read; Xlib's default handler would
        # end this process on the BadWindow error.
        handler_type = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)
        self._ignore_errors = handler_type(lambda display, error: 0)
        x.XSetErrorHandler(self._ignore_errors)

        self.x = x
        self.dpy = x.XOpenDisplay(None)
        if not self.dpy:
            sys.exit("measure.py: cannot open the X display")
        self.root = x.XDefaultRootWindow(self.dpy)
        self.pid_atom = x.XInternAtom(self.dpy, b"_NET_WM_PID", 0)
        self.fd = x.XConnectionNumber(self.dpy)
        self.event = (ctypes.c_long * 24)()
        x.XSelectInput(self.dpy, self.root, SUBSTRUCTURE_NOTIFY_MASK)
        x.XFlush(self.dpy)

    def _field(self, offset, kind=ctypes.c_ulong):
        return kind.from_buffer(self.event, offset).value

    def pid_of(self, window):
        actual_type, actual_format = ctypes.c_ulong(), ctypes.c_int()
        count, after, data = ctypes.c_ulong(), ctypes.c_ulong(), ctypes.c_void_p()
        status = self.x.XGetWindowProperty(
            self.dpy, window, self.pid_atom, 0, 1, 0, XA_CARDINAL, ctypes.byref(actual_type),
            ctypes.byref(actual_format), ctypes.byref(count), ctypes.byref(after),
            ctypes.byref(data))
        pid = None
        if status == 0 and data.value:
            if count.value == 1 and actual_format.value == 32:
                pid = ctypes.cast(data, ctypes.POINTER(ctypes.c_ulong))[0]
            self.x.XFree(data)
        return pid

    def top_level(self, window):
        """The child of the root that holds `window`: a window manager's frame may hold the
        program's window inside windows of its own."""
        while True:
            root, parent = ctypes.c_ulong(), ctypes.c_ulong()
            children, count = ctypes.c_void_p(), ctypes.c_uint()
            if not self.x.XQueryTree(self.dpy, window, ctypes.byref(root), ctypes.byref(parent),
                                     ctypes.byref(children), ctypes.byref(count)):
                return window
            if children.value:
                self.x.XFree(children)
            if parent.value in (0, self.root):
                return window
            window = parent.value

    def drain(self):
        while self.x.XPending(self.dpy):
            self.x.XNextEvent(self.dpy, self.event)

    def wait_mapped(self, pid, timeout):
        """Waits until a top-level window of process `pid` is mapped. Returns the monotonic
        time of the map and the program's own window, or None after `timeout` seconds.

        With a reparenting window manager the program's window is mapped inside a frame, and
        the root sees the frame's map; an override-redirect window (a tray icon before it is
        embedded, a popup) never counts."""
        deadline = time.monotonic() + timeout
        frames = {}
        mapped = {}
        while True:
            while self.x.XPending(self.dpy):
                self.x.XNextEvent(self.dpy, self.event)
                now = time.monotonic()
                kind = self._field(0, ctypes.c_int)
                if kind == REPARENT_NOTIFY:
                    window, parent = self._field(40), self._field(48)
                    override = self._field(64, ctypes.c_int)
                    if parent != self.root and not override and self.pid_of(window) == pid:
                        frame = self.top_level(parent)
                        frames[frame] = window
                        if frame in mapped:
                            return mapped[frame], window
                elif kind == MAP_NOTIFY:
                    window, override = self._field(40), self._field(48, ctypes.c_int)
                    mapped[window] = now
                    if window in frames:
                        return now, frames[window]
            remaining = deadline - time.monotonic()
            if remaining <= 0:
                return None
            select.select([self.fd], [], [], remaining)


def read_fields(path, names):
    values = {}
    try:
        with open(path) as file:
            for line in file:
                key, _, rest = line.partition(":")
                if key.strip() in names:
                    values[key.strip()] = float(rest.split()[0])
    except OSError:
        pass
    return values


def memory_kib(pid):
    values = read_fields(f"/proc/{pid}/smaps_rollup", ("Rss", "Pss"))
    return values.get("Rss"), values.get("Pss")


def pss_by_mapping(pid):
    """PSS in KiB of each file `pid` maps (anonymous memory under "[anon]")."""
    sizes, name = {}, "[anon]"
    try:
        with open(f"/proc/{pid}/smaps") as smaps:
            for line in smaps:
                fields = line.split()
                if not fields[0].endswith(":"):
                    name = fields[5] if len(fields) > 5 else "[anon]"
                elif fields[0] == "Pss:":
                    sizes[name] = sizes.get(name, 0) + int(fields[1])
    except (OSError, IndexError, ValueError):
        pass
    return sizes


def thread_counters(pid):
    """CPU milliseconds and voluntary context switches of each thread of `pid`."""
    counters = {}
    tick_ms = 1000.0 / os.sysconf("SC_CLK_TCK")
    try:
        tids = os.listdir(f"/proc/{pid}/task")
    except OSError:
        return counters
    for tid in tids:
        base = f"/proc/{pid}/task/{tid}"
        switches = read_fields(f"{base}/status", ("voluntary_ctxt_switches",))
        cpu = read_fields(f"{base}/sched", ("se.sum_exec_runtime",)).get("se.sum_exec_runtime")
        if cpu is None:  # a kernel without scheduler statistics: clock ticks only
            try:
                with open(f"{base}/stat") as file:
                    fields = file.read().rsplit(")", 1)[1].split()
                cpu = (int(fields[11]) + int(fields[12])) * tick_ms
            except (OSError, IndexError, ValueError):
                cpu = 0.0
        counters[tid] = (cpu, switches.get("voluntary_ctxt_switches", 0))
    return counters


def idle_cost(before, after):
    """CPU ms and wakeups between two thread_counters() samples. A thread that began in
    between counts from zero; one that ended in between is no longer to be seen."""
    cpu = sum(after[t][0] - before.get(t, (0, 0))[0] for t in after)
    wakeups = sum(after[t][1] - before.get(t, (0, 0))[1] for t in after)
    return cpu, int(wakeups)


def xdotool(*args):
    return subprocess.run(["xdotool", *map(str, args)], capture_output=True, text=True,
                          timeout=20).stdout


def focus_text(window):
    """Activates the window and clicks into its middle, where each program has its text."""
    xdotool("windowactivate", "--sync", window)
    geometry = dict(line.split("=", 1) for line in
                    xdotool("getwindowgeometry", "--shell", window).split() if "=" in line)
    width, height = int(geometry.get("WIDTH", 100)), int(geometry.get("HEIGHT", 100))
    xdotool("mousemove", "--window", window, width // 2, height // 2, "click", "1")
    return xdotool("getactivewindow").strip() == str(window)


class Program:
    def __init__(self, kind, label, prepare, command):
        self.kind, self.label, self.prepare = kind, label, prepare
        self.command = shlex.split(command)
        self.startups, self.startup_cpu, self.rss, self.pss = [], [], [], []
        self.idle = None
        self.failures = 0
        # PSS by mapping, from the first run.
        self.mappings = {}
        self.process = None

    def start(self, display, timeout):
        if self.prepare:
            subprocess.run(self.prepare, shell=True, check=True)
        display.drain()
        started = time.monotonic()
        self.process = subprocess.Popen(self.command, stdin=subprocess.DEVNULL,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                        start_new_session=True)
        shown = display.wait_mapped(self.process.pid, timeout)
        if shown is None:
            self.failures += 1
            self.stop()
            return None
        # The CPU time it took to get there: less swayed by other load than the wall time.
        cpu = sum(cpu for cpu, _ in thread_counters(self.process.pid).values())
        return shown[0] - started, shown[0], shown[1], cpu

    def stop(self):
        if self.process is None:
            return
        try:
            self.process.send_signal(signal.SIGTERM)
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        self.process = None


def measure_startup(programs, display, args):
    for run in range(args.runs):
        for program in programs:
            shown = program.start(display, args.timeout)
            if shown:
                seconds, shown_at, _, cpu = shown
                program.startups.append(seconds * 1000)
                program.startup_cpu.append(cpu)
                time.sleep(max(0.0, shown_at + args.settle - time.monotonic()))
                rss, pss = memory_kib(program.process.pid)
                if rss is not None and pss is not None:
                    program.rss.append(rss / 1024)
                    program.pss.append(pss / 1024)
                if not program.mappings:
                    program.mappings = pss_by_mapping(program.process.pid)
            program.stop()
            time.sleep(0.3)
        print(f"  start-up run {run + 1}/{args.runs} done", file=sys.stderr)


def measure_idle(programs, display, args):
    for program in programs:
        shown = program.start(display, args.timeout)
        if not shown:
            continue
        _, shown_at, window, _ = shown
        focused = focus_text(window)
        # Counted once a text cursor that rests after a spell without input has come to rest
        # (GTK's and Velmora's after 10 s; a bare Qt editor's blinks on).
        clicked_at = time.monotonic()
        time.sleep(max(0.2, shown_at + args.settle - clicked_at,
                       clicked_at + args.rest - time.monotonic()))
        before = thread_counters(program.process.pid)
        time.sleep(args.idle)
        after = thread_counters(program.process.pid)
        program.idle = idle_cost(before, after) + (focused,)
        program.stop()
        time.sleep(0.3)
        print(f"  idle {program.label} done", file=sys.stderr)


def cell(value, floor, digits, ratio):
    if value is None:
        return "—"
    text = f"{value:.{digits}f}"
    if ratio and floor:
        text += f" ({value / floor:.2f}×)"
    return text


def floor_of(program, programs):
    """The floor a program is measured against: with as many floors as programs of ours, the
    one in the same place (each load of a memo beside a floor that loads the same text), else
    the first."""
    floors = [p for p in programs if p.kind == "floor"]
    ours = [p for p in programs if p.kind == "ours"]
    if program in ours and len(floors) == len(ours):
        return floors[ours.index(program)]
    return floors[0]


def print_table(programs, args):

    def figures(program):
        median = lambda values: statistics.median(values) if values else None
        idle = program.idle or (None, None, False)
        return [median(program.startups),
                min(program.startups) if program.startups else None,
                max(program.startups) if program.startups else None,
                median(program.startup_cpu), median(program.rss), median(program.pss),
                idle[0], idle[1]]

    headers = ["program", "start-up ms median", "min", "max", "CPU ms", "RSS MiB", "PSS MiB",
               f"CPU ms / {args.idle:g} s idle", f"wakeups / {args.idle:g} s idle"]
    digits = [1, 1, 1, 1, 1, 1, 0, 0]
    rows = []
    for program in programs:
        ratio = program.kind == "ours"
        values = figures(program)
        floor_figures = figures(floor_of(program, programs))
        row = [program.label] + [cell(v, f, d, ratio and i in (0, 3, 4, 5, 6, 7))
                                 for i, (v, f, d) in enumerate(zip(values, floor_figures, digits))]
        if program.failures:
            row[0] += f" ({program.failures} failed)"
        if program.idle and not program.idle[2]:
            row[-1] += " (unfocused)"
        rows.append(row)
    widths = [max(len(r[i]) for r in rows + [headers]) for i in range(len(headers))]
    line = lambda r: "  ".join(c.ljust(w) if i == 0 else c.rjust(w)
                               for i, (c, w) in enumerate(zip(r, widths)))
    print(line(headers))
    print("  ".join("-" * w for w in widths))
    for row in rows:
        print(line(row))
    print(f"""
start-up: exec to window mapped, {args.runs} runs each, the programs taking turns; CPU ms: CPU
  time of all its threads up to then (median; less swayed by other load than the wall time)
RSS, PSS: medians, {args.settle:g} s after the window appeared (/proc/PID/smaps_rollup)
idle: all threads over {args.idle:g} s from {args.rest:g} s after its text was focused by a click
  (when a resting text cursor has stopped blinking); wakeups: voluntary context switches
(n×): ratio to the floor of the same kind ({", ".join(
        f"{p.label}: {floor_of(p, programs).label}" for p in programs if p.kind == "ours")}),
  measured in this run""")
    for program in programs:
        if program.kind == "ours" and program.mappings:
            print_pss_beyond(program, floor_of(program, programs), "its floor")
    by_label = {program.label: program for program in programs}
    for ours_label, floor_label in args.compare:
        ours, floor = by_label[ours_label], by_label[floor_label]
        ratios = [cell(v, f, d, True) if i in (0, 3, 4, 5, 6, 7) else None
                  for i, (v, f, d) in enumerate(zip(figures(ours), figures(floor), digits))]
        names = ["start-up", None, None, "CPU", "RSS", "PSS", "idle CPU", "idle wakeups"]
        print(f"\n{ours.label} against {floor.label}: " +
              ", ".join(f"{name} {ratio}" for name, ratio in zip(names, ratios) if name))
        print_pss_beyond(ours, floor, floor.label)


def print_pss_beyond(program, floor, floor_name):
    beyond = sorted(((size - floor.mappings.get(name, 0), name)
                     for name, size in program.mappings.items()), reverse=True)
    print(f"\nPSS of {program.label} beyond {floor_name}, largest mappings (first run, KiB): " +
          ", ".join(f"{os.path.basename(name)} +{kib}" for kib, name in beyond[:5] if kib > 0))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    for kind in ("floor", "other-floor", "ours", "peer"):
        parser.add_argument(f"--{kind}", nargs=3, action="append", default=[],
                            metavar=("LABEL", "PREPARE", "COMMAND"),
                            help="a program: its label, a shell command run before each start "
                                 "(may be empty), and its command line")
    parser.add_argument("--compare", nargs=2, action="append", default=[],
                        metavar=("OURS", "FLOOR"),
                        help="also show the program labelled OURS as ratios to the other "
                             "floor labelled FLOOR")
    parser.add_argument("--runs", type=int, default=9)
    parser.add_argument("--idle", type=float, default=30.0)
    parser.add_argument("--settle", type=float, default=2.0)
    parser.add_argument("--rest", type=float, default=12.0,
                        help="seconds from the focusing click to the idle spell")
    parser.add_argument("--timeout", type=float, default=20.0)
    args = parser.parse_args()
    if not args.floor:
        parser.error("give at least one --floor")

    programs = [Program(kind, *entry) for kind in ("floor", "other-floor", "ours", "peer")
                for entry in getattr(args, kind.replace("-", "_"))]
    labels = {program.label for program in programs}
    for pair in args.compare:
        if not set(pair) <= labels:
            parser.error(f"--compare names a program not given: {pair}")
    display = XDisplay()
    try:
        measure_startup(programs, display, args)
        if args.idle > 0:
            measure_idle(programs, display, args)
    finally:
        for program in programs:
            program.stop()
    print_table(programs, args)
    return 0 if programs[0].startups else 1


if __name__ == "__main__":
    sys.exit(main())
