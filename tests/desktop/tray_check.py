#!/usr/bin/python3
"""Quarn on a real desktop with the D-Bus tray (StatusNotifierItem), as a table of steps.

    tray_check.py wayland|x11 QUARN WORKDIR

Runs inside a private session bus (dbus-run-session). Starts the desktop (sway with swaybar on
a headless output, or Xvfb with openbox and a StatusNotifierWatcher), starts Quarn from WORKDIR
and plays the user through the tray: the item, its tooltip, a click, the menu, Exit.
Screenshots land in WORKDIR. Exit status 0 when every step passed, 1 when one failed, 77 when
the desktop could not start at all."""

import json
import os
import re
import subprocess
import sys
import time

from gi.repository import Gio, GLib

HERE = os.path.dirname(os.path.abspath(__file__))
# Beside this file when tray_desktop.sh copied both into the test's folder.
sys.path.append(os.path.join(HERE, "..", "support"))
from desktop_kit import (WAIT, start_xvfb, stop, wait_for, wm_running,  # noqa: E402
                         write_png, x_screen)

SKIP = 77
WATCHER = "org.kde.StatusNotifierWatcher"
ITEM = "org.kde.StatusNotifierItem"
MENU = "com.canonical.dbusmenu"
APP_ID = "io.github.quarn.Quarn"
APPLICATION = "org.freedesktop.Application"
TITLE = "QUARN: Vantimor, ver 5.23-d-42"

# The tray menu as the desktop receives it: "&" marks become "_", separators have no label.
MENU_ITEMS = ["_Restore", "-", "Copy _Date", "Copy _Quarn", "_Copy Both", "S_ave", "-",
              "_Set", "Con_vert", "-", "E_xit"]


class Skip(Exception):
    pass


# Quarn runs at a chosen moment on a fake clock (libfaketime), so the tooltip it must show is
# a literal, whatever day the test runs on: 18 December 2026, 12:00 UTC, a BoomTime.
FAKE_START = "@2026-12-18 12:00:00"
TOOLTIP = "BoomTime, The Aftermath 60, 3192"
# The window's date line on that day, in zone +1, and the form of its time line (the fake clock
# runs on): what the copy commands copy.
CLIP_DATE = " BoomTime, day 60 of The Aftermath, YOLD: 3192 (movement) "
CLIP_TIME = r" [0-9]{2}:[0-9]{2}:[0-9]{2} \(1\)"
# Activation tokens as a launcher and the desktop would pass them.
LAUNCHER_TOKEN = "quarn-check-launcher-1"
DESKTOP_TOKEN = "quarn-check-desktop-2"


def coloured(pixels, box):
    """How many pixels in box (x, y, w, h) of an RGB image have a colour of their own."""
    width, rows = pixels
    x0, y0, w, h = box
    count = 0
    for y in range(y0, y0 + h):
        row = rows[y]
        for x in range(x0, x0 + w):
            r, g, b = row[3 * x], row[3 * x + 1], row[3 * x + 2]
            if max(r, g, b) - min(r, g, b) > 60:
                count += 1
    return count


class Bus:
    def __init__(self):
        self.conn = Gio.bus_get_sync(Gio.BusType.SESSION, None)

    def call(self, name, path, iface, method, args=None, reply=None):
        return self.conn.call_sync(name, path, iface, method, args,
                                   GLib.VariantType(reply) if reply else None,
                                   Gio.DBusCallFlags.NONE, int(WAIT * 1000), None).unpack()

    def prop(self, name, path, iface, prop):
        return self.call(name, path, "org.freedesktop.DBus.Properties", "Get",
                         GLib.Variant("(ss)", (iface, prop)), "(v)")[0]

    def names(self):
        return self.call("org.freedesktop.DBus", "/org/freedesktop/DBus",
                         "org.freedesktop.DBus", "ListNames", None, "(as)")[0]

    def pid(self, name):
        return self.call("org.freedesktop.DBus", "/org/freedesktop/DBus",
                         "org.freedesktop.DBus", "GetConnectionUnixProcessID",
                         GLib.Variant("(s)", (name,)), "(u)")[0]


class Desktop:
    """What both desktops share: processes to stop, Quarn, the tray item on the bus."""

    def __init__(self, quarn, work):
        self.quarn_path = quarn
        self.work = work
        self.procs = []
        self.quarn = None
        self.bus = Bus()
        self.item = None  # (bus name, object path)

    def spawn(self, args, env=None, log=None):
        out = open(os.path.join(self.work, log), "wb") if log else subprocess.DEVNULL
        proc = subprocess.Popen(args, env=env, stdout=out, stderr=subprocess.STDOUT,
                                stdin=subprocess.DEVNULL)
        self.procs.append(proc)
        return proc

    def stop(self):
        stop(self.procs)

    def quarn_env(self):
        return dict(self.env(), QT_QPA_PLATFORM=self.platform, TZ="UTC",
                    LD_PRELOAD=os.environ["QUARN_FAKETIME_LIB"], FAKETIME=FAKE_START,
                    FAKETIME_DONT_FAKE_MONOTONIC="1")

    def start_quarn(self):
        self.quarn = self.spawn([self.quarn_path], env=self.quarn_env(), log="quarn.log")

    def second_start(self, env=None):
        """A second start with the same settings asks the first to show itself and ends."""
        run = subprocess.run([self.quarn_path], env=env or self.quarn_env(), capture_output=True,
                             timeout=WAIT)
        assert run.returncode == 0, "second start: status %d, %s" % (
            run.returncode, run.stderr.decode(errors="replace").strip())

    def instance_name(self):
        """The bus name under which Quarn answers org.freedesktop.Application."""
        def find():
            for name in self.bus.names():
                if name.startswith(APP_ID + ".Settings_") and self.bus.pid(name) == self.quarn.pid:
                    return name
            return None
        return wait_for("Quarn's name on the bus", find)

    def quarn_running(self):
        assert self.quarn.poll() is None, "Quarn ended with status %s" % self.quarn.returncode

    # The steps both desktops share.

    def registered(self):
        """Quarn's item is registered with the StatusNotifierWatcher."""
        wait_for("the panel's watcher", lambda: WATCHER in self.bus.names())

        def find():
            for entry in self.bus.prop(WATCHER, "/StatusNotifierWatcher", WATCHER,
                                       "RegisteredStatusNotifierItems"):
                name, _, path = entry.partition("/")
                if name in self.bus.names() and self.bus.pid(name) == self.quarn.pid:
                    return name, "/" + path
            self.quarn_running()
            return None
        self.item = wait_for("Quarn's item at the watcher", find)
        return "%s%s" % self.item

    def title(self):
        """The item's Title names the program: "Quarn"."""
        title = self.bus.prop(self.item[0], self.item[1], ITEM, "Title")
        assert title == "Quarn", "title %r" % title
        return repr(title)

    def tooltip(self):
        """The item's ToolTip holds the date."""
        def read():
            tip = self.bus.prop(self.item[0], self.item[1], ITEM, "ToolTip")
            return tip if tip[2] else None
        # The first tick may not have come yet.
        tip = wait_for("a tooltip", read)
        assert tip[2] == TOOLTIP, "tooltip title %r, expected %r" % (tip[2], TOOLTIP)
        return repr(tip[2])

    def layout(self):
        menu_path = self.bus.prop(self.item[0], self.item[1], ITEM, "Menu")
        _, (_, _, children) = self.bus.call(self.item[0], menu_path, MENU, "GetLayout",
                                            GLib.Variant("(iias)", (0, -1, [])),
                                            "(u(ia{sv}av))")
        items = []
        for child in children:
            ident, props, _ = child
            label = "-" if props.get("type") == "separator" else props.get("label", "")
            items.append((ident, label, props.get("visible", True)))
        return menu_path, items

    def menu(self):
        """Its com.canonical.dbusmenu object lists the tray menu's items in order."""
        _, items = self.layout()
        labels = [label for _, label, visible in items if visible]
        assert labels == MENU_ITEMS, "menu %r" % labels
        return " | ".join(labels)

    def click_menu(self, label):
        menu_path, items = self.layout()
        ident = [i for i, item_label, _ in items if item_label == label][0]
        self.bus.call(self.item[0], menu_path, MENU, "Event",
                      GLib.Variant("(isvu)", (ident, "clicked", GLib.Variant("i", 0), 0)))

    def activate(self):
        """Activate (a click on the icon) brings the window back."""
        how = self.put_away()
        self.bus.call(self.item[0], self.item[1], ITEM, "Activate",
                      GLib.Variant("(ii)", (0, 0)))
        try:
            wait_for("the window back in front", self.window_in_front)
        except AssertionError as error:
            raise AssertionError("%s (%s)" % (error, self.where()))
        return how + ", back after Activate"

    def context_menu(self):
        """A right click on a panel without a menu of its own (ContextMenu) brings the window."""
        how = self.put_away()
        self.bus.call(self.item[0], self.item[1], ITEM, "ContextMenu",
                      GLib.Variant("(ii)", (0, 0)))
        try:
            wait_for("the window back in front", self.window_in_front)
        except AssertionError as error:
            raise AssertionError("%s (%s)" % (error, self.where()))
        return how + ", back after ContextMenu"

    def restore(self):
        """Restore in the menu brings the window back."""
        how = self.put_away()
        self.click_menu("_Restore")
        wait_for("the window back in front", self.window_in_front)
        return how + ", back after Restore"

    def window_back(self, how):
        try:
            wait_for("the window back in front", self.window_in_front)
        except AssertionError as error:
            raise AssertionError("%s (%s)" % (error, self.where()))
        return how

    def second_start_from_tray(self):
        """A second start brings the window back from where the desktop put it."""
        how = self.put_away()
        self.second_start()
        return self.window_back(how + ", back after a second start")

    def exit(self):
        """Exit through the menu ends Quarn."""
        self.click_menu("E_xit")
        try:
            status = self.quarn.wait(WAIT)
        except subprocess.TimeoutExpired:
            raise AssertionError("Quarn still runs")
        assert status == 0, "exit status %d" % status
        return "exit status 0"


class Wayland(Desktop):
    platform = "wayland"

    def __init__(self, quarn, work):
        super().__init__(quarn, work)
        self.runtime = os.path.join(work, "run")
        os.makedirs(self.runtime, mode=0o700)
        self.go = os.path.join(work, "bar.go")
        bar = os.path.join(work, "bar.sh")
        with open(bar, "w") as f:
            # The panel comes up when the test says so: after Quarn, as it may on a real desktop.
            f.write("#!/bin/sh\nwhile [ ! -e '%s' ]; do sleep 0.1; done\nexec swaybar \"$@\"\n"
                    % self.go)
        os.chmod(bar, 0o755)
        config = os.path.join(work, "sway.cfg")
        with open(config, "w") as f:
            f.write("output HEADLESS-1 resolution 800x600 bg #336699 solid_color\n"
                    "focus_on_window_activation focus\n"
                    "bar {\n    swaybar_command %s\n    position top\n    tray_output *\n"
                    "    colors { background #000000 }\n}\n" % bar)
        self.wayland = None
        self.sway_env = dict(os.environ, XDG_RUNTIME_DIR=self.runtime, WLR_BACKENDS="headless",
                             WLR_RENDERER="pixman", WLR_LIBINPUT_NO_DEVICES="1",
                             WLR_HEADLESS_OUTPUTS="1")
        self.sway_env.pop("WAYLAND_DISPLAY", None)
        self.sway_env.pop("DISPLAY", None)
        self.sway = self.spawn(["sway", "-c", config], env=self.sway_env, log="sway.log")

        def up():
            if self.sway.poll() is not None:
                return "ended"
            names = os.listdir(self.runtime)
            sockets = [n for n in names if n.startswith("wayland-") and not n.endswith(".lock")]
            ipc = [n for n in names if n.startswith("sway-ipc.")]
            return (sockets[0], ipc[0]) if sockets and ipc else None
        try:
            state = wait_for("sway", up, 60)
        except AssertionError:
            state = "ended"
        if state == "ended":
            with open(os.path.join(work, "sway.log"), errors="replace") as f:
                tail = f.read()[-1500:]
            raise Skip("sway could not start a headless output:\n" + tail)
        self.wayland, ipc = state
        self.ipc = os.path.join(self.runtime, ipc)

    def env(self):
        env = dict(self.sway_env, WAYLAND_DISPLAY=self.wayland, SWAYSOCK=self.ipc)
        return env

    def quarn_env(self):
        # Quarn's requests to the compositor go to its log: the activation token is seen there.
        return dict(super().quarn_env(), WAYLAND_DEBUG="client")

    def requests_sent(self):
        with open(os.path.join(self.work, "quarn.log"), errors="replace") as f:
            return f.read()

    def activated_with(self, token):
        wait_for("activation with %r in Quarn's requests" % token,
                 lambda: self.quarn_running() or
                 ('xdg_activation_v1@' in self.requests_sent() and
                  '.activate("%s", wl_surface@' % token in self.requests_sent()))

    def swaymsg(self, *args):
        # A loaded sway may drop an IPC answer: asked again, a few times, then the failure told.
        for attempt in range(10):
            run = subprocess.run(["swaymsg"] + list(args), env=self.env(), capture_output=True)
            if run.returncode == 0:
                out = run.stdout
                return json.loads(out) if out.strip() else None
            time.sleep(0.5)
        raise AssertionError("swaymsg %s: status %d, %s" % (
            " ".join(args), run.returncode,
            (run.stderr or run.stdout).decode(errors="replace").strip()))

    def view(self):
        """Quarn's window in sway's tree, with the workspace it sits on."""
        def walk(node, workspace):
            if node.get("type") == "workspace":
                workspace = node.get("name")
            if node.get("name") == TITLE and node.get("pid") == self.quarn.pid:
                return node, workspace
            for child in node.get("nodes", []) + node.get("floating_nodes", []):
                found = walk(child, workspace)
                if found:
                    return found
            return None
        return walk(self.swaymsg("-t", "get_tree"), None)

    def window_in_front(self):
        found = self.view()
        self.quarn_running()
        return found and found[0].get("visible") and found[0].get("focused") and \
            found[1] != "__i3_scratch"

    def where(self):
        found = self.view()
        if not found:
            return "no window in sway's tree"
        node, workspace = found
        return "on workspace %s, visible %s, focused %s" % (workspace, node.get("visible"),
                                                            node.get("focused"))

    def put_away(self):
        # sway has no minimize; its scratchpad hides a window the same way, without telling it.
        self.swaymsg('[pid=%d] move scratchpad' % self.quarn.pid)
        wait_for("the window in the scratchpad",
                 lambda: (lambda found: found and not found[0].get("visible"))(self.view()))
        # The click follows at once: Quarn may not yet have heard that its window is no longer
        # active, and must bring it back all the same.
        return "moved to the scratchpad"

    def screenshot(self, name):
        path = os.path.join(self.work, name)
        subprocess.run(["grim", path + ".png"], env=self.env(), check=True)
        ppm = subprocess.run(["grim", "-t", "ppm", "-"], env=self.env(), check=True,
                             capture_output=True).stdout
        # P6 header: magic, width, height, maximum, then the pixels.
        fields = ppm.split(b"\n", 3)
        width, height = map(int, fields[1].split())
        data = fields[3]
        return width, [data[y * width * 3:(y + 1) * width * 3] for y in range(height)]

    # Steps.

    def shows_window(self):
        """Quarn starts as a native Wayland client and shows its window (screenshot)."""
        self.start_quarn()
        node, workspace = wait_for("Quarn's window", lambda: self.quarn_running() or self.view())
        assert node.get("shell") == "xdg_shell", "shell %r" % node.get("shell")
        wait_for("the window in front", self.window_in_front)
        rect = node["rect"]
        # The window has drawn itself: its toolbar icons and texts are on the screen.
        pixels = wait_for("the window drawn", lambda: (lambda p: coloured(p, (
            rect["x"], rect["y"], rect["width"], rect["height"])) > 100 and p)(
                self.screenshot("wayland-window")))
        del pixels
        return "xdg_shell window on workspace %s, %dx%d" % (workspace, rect["width"],
                                                             rect["height"])

    def no_tray_yet(self):
        """Without a tray Quarn runs on, and its icon waits for the panel."""
        names = self.bus.names()
        assert WATCHER not in names, "a watcher is already there"
        assert not any(n.startswith(ITEM) for n in names), "an item without a watcher"
        self.quarn_running()
        assert self.window_in_front()
        # The panel now comes up, after Quarn.
        open(self.go, "w").close()
        return "window up, no item; panel started now"

    def second_start_with_token(self):
        """A second start from a launcher with a token: the window comes out of the scratchpad
        and the compositor is asked to activate it with that token."""
        how = self.put_away()
        self.second_start(dict(self.quarn_env(), XDG_ACTIVATION_TOKEN=LAUNCHER_TOKEN))
        self.window_back(how)
        self.activated_with(LAUNCHER_TOKEN)
        return how + ", back after a second start, activated with the launcher's token"

    def second_start_other_workspace(self):
        """A second start brings the window from another workspace to the one in view."""
        self.swaymsg("[pid=%d] move to workspace 2" % self.quarn.pid)
        wait_for("the window on workspace 2",
                 lambda: (lambda found: found and found[1] == "2")(self.view()))
        self.second_start()
        return self.window_back("moved to workspace 2, back after a second start")

    def activate_with_token(self):
        """The desktop's Activate on Quarn's bus name, with a token: the window comes, activated
        with it."""
        how = self.put_away()
        self.bus.call(self.instance_name(), "/io/github/quarn/Quarn", APPLICATION, "Activate",
                      GLib.Variant("(a{sv})",
                                   ({"activation-token": GLib.Variant("s", DESKTOP_TOKEN)},)))
        self.window_back(how)
        self.activated_with(DESKTOP_TOKEN)
        return how + ", back after Activate, activated with its token"

    def pasted(self, pattern):
        """What a program pastes (wl-paste, through data-control) matches pattern, whole."""
        def read():
            run = subprocess.run(["wl-paste", "--no-newline"], env=self.env(),
                                 capture_output=True, timeout=WAIT)
            return run.stdout.decode(errors="replace")
        try:
            return wait_for("%r on the clipboard" % pattern,
                            lambda: (lambda text: re.fullmatch(pattern, text) and text)(read()))
        except AssertionError as error:
            raise AssertionError("%s; it holds %r" % (error, read()))

    def tray_copy_unfocused(self):
        """Copy Date and Copy Both from the tray while Quarn's window has no focus: the text is
        on the clipboard, through the compositor's data-control."""
        how = self.put_away()
        # Answered once Quarn's event loop has come round: it has heard that it lost the focus.
        self.bus.prop(self.item[0], self.item[1], ITEM, "Status")
        assert not self.window_in_front()
        self.click_menu("Copy _Date")
        self.pasted(re.escape(CLIP_DATE))
        self.click_menu("_Copy Both")
        both = self.pasted(re.escape(CLIP_DATE + "\r\n") + CLIP_TIME)
        return how + ", %r pasted" % both

    def icon_in_bar(self):
        """The bar draws Quarn's icon."""
        def drawn():
            width, rows = self.screenshot("wayland")
            # swaybar's tray sits at the right end of the black bar along the top.
            found = coloured((width, rows), (width - 60, 2, 60, 16))
            return found > 20 and found
        return "%d coloured pixels at the right end of the bar" % wait_for("the icon", drawn)


class X11(Desktop):
    platform = "xcb"

    def __init__(self, quarn, work):
        super().__init__(quarn, work)
        from Xlib import display as xdisplay
        self.xvfb, self.display_name = start_xvfb(
            "800x600x24", open(os.path.join(work, "xvfb.log"), "wb"), ["-noreset"])
        self.procs.append(self.xvfb)
        if not self.display_name:
            raise Skip("Xvfb could not start")
        self.x = xdisplay.Display(self.display_name)
        self.spawn(["openbox", "--sm-disable"], env=self.env(), log="openbox.log")
        wait_for("openbox", lambda: wm_running(self.x))
        watcher = self.spawn([sys.executable, os.path.join(HERE, "sni_watcher.py")],
                             log="watcher.log")
        wait_for("the watcher", lambda: watcher.poll() is None and WATCHER in self.bus.names())
        self.window = None

    def env(self):
        env = dict(os.environ, DISPLAY=self.display_name)
        env.pop("WAYLAND_DISPLAY", None)
        return env

    def find_window(self):
        def walk(window):
            try:
                name = window.get_wm_name()
                if name == TITLE:
                    return window
                children = window.query_tree().children
            except Exception:
                return None
            for child in children:
                found = walk(child)
                if found:
                    return found
            return None
        return walk(self.x.screen().root)

    def wm_state(self):
        atom = self.x.intern_atom("WM_STATE")
        prop = self.window.get_full_property(atom, atom)
        return prop.value[0] if prop else 0  # 0 withdrawn, 1 normal, 3 iconic

    def window_in_front(self):
        self.quarn_running()
        attrs = self.window.get_attributes()
        if attrs.map_state != 2 or self.wm_state() != 1:  # viewable, normal
            return False
        # In front: the window manager made it the active window.
        active = self.x.screen().root.get_full_property(
            self.x.intern_atom("_NET_ACTIVE_WINDOW"), 0)
        return active is not None and active.value[0] == self.window.id

    def where(self):
        attrs = self.window.get_attributes()
        return "map state %d, WM_STATE %d" % (attrs.map_state, self.wm_state())

    def put_away(self):
        # The minimize box of the frame: the window manager iconifies, Quarn is told and hides
        # in the tray, leaving the taskbar. First a call to Quarn's item, answered once its event
        # loop has come round: a restore just seen on the screen has then ended inside Quarn too.
        self.bus.prop(self.item[0], self.item[1], ITEM, "Status")
        from Xlib import X
        from Xlib.protocol import event
        root = self.x.screen().root
        message = event.ClientMessage(window=self.window,
                                      client_type=self.x.intern_atom("WM_CHANGE_STATE"),
                                      data=(32, [3, 0, 0, 0, 0]))
        root.send_event(message, event_mask=X.SubstructureRedirectMask |
                        X.SubstructureNotifyMask)
        self.x.flush()
        wait_for("the window hidden in the tray", lambda: self.quarn_running() or (
            self.window.get_attributes().map_state == 0 and self.wm_state() != 3))
        return "minimized, hidden in the tray"

    def screenshot(self, name):
        width, rows = x_screen(self.x)
        write_png(os.path.join(self.work, name + ".png"), width, rows)
        return width, rows

    # Steps.

    def shows_window(self):
        """Quarn starts on X11 and shows its window (screenshot)."""
        self.start_quarn()
        self.window = wait_for("Quarn's window", lambda: self.quarn_running() or
                               self.find_window())
        wait_for("the window mapped", self.window_in_front)
        geometry = self.window.get_geometry()
        origin = self.window.translate_coords(self.x.screen().root, 0, 0)
        box = (-origin.x, -origin.y, geometry.width, geometry.height)
        wait_for("the window drawn",
                 lambda: coloured(self.screenshot("x11"), box) > 100)
        return "window %dx%d mapped" % (geometry.width, geometry.height)


def main():
    mode, quarn, work = sys.argv[1:4]
    try:
        desktop = (Wayland if mode == "wayland" else X11)(quarn, work)
    except Skip as reason:
        print("SKIP:", reason)
        return SKIP
    steps = [desktop.shows_window]
    if mode == "wayland":
        steps += [desktop.no_tray_yet]
    steps += [desktop.registered]
    if mode == "wayland":
        steps += [desktop.icon_in_bar]
    steps += [desktop.title, desktop.tooltip, desktop.activate]
    if mode == "wayland":
        steps += [desktop.context_menu, desktop.second_start_with_token,
                  desktop.second_start_other_workspace, desktop.activate_with_token,
                  desktop.tray_copy_unfocused]
    else:
        steps += [desktop.second_start_from_tray]
    steps += [desktop.restore, desktop.menu, desktop.exit]
    passed = failed = 0
    try:
        for step in steps:
            try:
                detail = step()
                passed += 1
                print("ok    %-70s %s" % (step.__doc__, detail), flush=True)
            except Exception as error:
                failed += 1
                print("FAIL  %-70s %s" % (step.__doc__, error), flush=True)
                break
    finally:
        desktop.stop()
    if failed:
        with open(os.path.join(work, "quarn.log"), errors="replace") as f:
            # Without the protocol's lines (WAYLAND_DEBUG), which start with a time in brackets.
            lines = [line for line in f if not line.startswith("[")]
            print("Quarn's output:\n" + "".join(lines)[-2000:])
    print("%s: %d passed, %d failed, %d not run" % (mode, passed, failed,
                                                     len(steps) - passed - failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
