#!/usr/bin/python3
"""The real quarn.exe from the portable zip, under Wine on an X desktop of the test's own (Xvfb
with openbox and trayer), played through as a user would: a first start in an empty folder, the
main window, Save, copies, the about box and its chime, the tray, a second start, Start with
the desktop, Exit, and a copy in a folder the user may not write. Each step prints a line;
screenshots and logs stay in OUT.

    wine_desktop.py ZIP OUT

Exit status 0 when every step passed, 1 when one failed (the first failure ends the run)."""

import functools
import os
import pwd
import re
import select
import shutil
import subprocess
import sys
import tempfile
import time
import zipfile

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.append(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import desktop_kit  # noqa: E402
from desktop_kit import WAIT, start_xvfb, stop, wm_running, write_png, x_screen  # noqa: E402
from settings_file import HEADER  # noqa: E402

TITLE = "QUARN: Vantimor, ver 5.23-d-42"
SETTINGS = "QUARN: Settings"
BOX = "Quarn"
ABOUT = "About QUARN"
# What the zip holds, and nothing else.
PORTABLE = sorted([
    "quarn.exe", "Qt6Core.dll", "Qt6Gui.dll", "Qt6Widgets.dll", "platforms/qwindows.dll",
    "styles/qwindowsvistastyle.dll", "libgcc_s_seh-1.dll", "libstdc++-6.dll",
    "libwinpthread-1.dll",
])
RUN_KEY = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Run"
WEEKDAYS = ["Sweetmorn", "BoomTime", "Pungenday", "PricklePrickle", "Setting Orange"]
DDATE_WEEKDAYS = ["Sweetmorn", "Boomtime", "Pungenday", "Prickle-Prickle", "Setting Orange"]
SEASONS = ["Chaos", "Discord", "Confusion", "Bureaucracy", "The Aftermath"]


# Asked less often than on Linux's desktops: each look walks Wine's whole window tree.
wait_for = functools.partial(desktop_kit.wait_for, every=0.2)


class Desktop:
    """Xvfb, openbox and trayer; Wine's windows are X windows the window manager frames, and
    Wine docks tray icons into trayer."""

    def __init__(self, out):
        self.out = out
        self.procs = []
        self.shots = 0
        self.x = None

    def spawn(self, args, log, env=None, cwd=None):
        proc = subprocess.Popen(args, env=env or self.env, cwd=cwd, stdin=subprocess.DEVNULL,
                                stdout=open(os.path.join(self.out, log), "ab"),
                                stderr=subprocess.STDOUT)
        self.procs.append(proc)
        return proc

    def start(self):
        xvfb, display_name = start_xvfb("1024x768x24")
        self.procs.append(xvfb)
        assert display_name, "Xvfb could not start"
        self.env = dict(os.environ, DISPLAY=display_name)
        for name in ("WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "WINEPATH", "WINESERVER"):
            self.env.pop(name, None)
        from Xlib import display
        self.x = display.Display(self.env["DISPLAY"])
        self.root = self.x.screen().root
        self.spawn(["openbox"], "openbox.log")
        wait_for("openbox", lambda: wm_running(self.x), 60)
        self.spawn(["trayer", "--edge", "top", "--align", "right", "--widthtype", "pixel",
                    "--width", "100", "--height", "24"], "trayer.log")
        tray = self.atom("_NET_SYSTEM_TRAY_S%d" % self.x.get_default_screen())
        wait_for("trayer", lambda: self.x.get_selection_owner(tray) not in (0, None) and
                 getattr(self.x.get_selection_owner(tray), "id", 1) != 0, 60)

    def stop(self):
        stop(self.procs)

    def atom(self, name):
        return self.x.intern_atom(name)

    def windows(self, window=None):
        """Every window below the root, depth first, with its WM_CLASS and name."""
        window = window or self.root
        found = []
        try:
            children = window.query_tree().children
        except Exception:  # gone meanwhile, as tooltips and menus go
            return found
        for child in children:
            try:
                name = child.get_wm_name()
                cls = child.get_wm_class()
                attrs = child.get_attributes()
                geometry = child.get_geometry()
            except Exception:
                continue
            found.append((child, name if isinstance(name, str) else None,
                          cls[1] if cls else None, attrs.map_state == 2, geometry))
            found += self.windows(child)
        return found

    def shown(self, name, program="quarn.exe"):
        return [w for w, n, c, viewable, g in self.windows()
                if viewable and n == name and c == program]

    def window(self, name):
        found = self.shown(name)
        return found[0] if found else None

    def tray_icon(self):
        """Quarn's icon, which Wine's explorer docks into the tray: its middle on the screen."""
        for w, n, c, viewable, g in self.windows():
            if viewable and c == "explorer.exe" and 8 <= g.width <= 64 and 8 <= g.height <= 64:
                try:
                    at = w.translate_coords(self.root, 0, 0)
                except Exception:
                    continue
                return (-at.x + g.width // 2, -at.y + g.height // 2)
        return None

    def active(self):
        value = self.root.get_full_property(self.atom("_NET_ACTIVE_WINDOW"), 0)
        return value.value[0] if value else None

    def xdotool(self, *args):
        subprocess.run(["xdotool", *args], env=self.env, check=True)

    def key_to(self, window, *keys):
        """Keys as typed on the keyboard, once the window has the focus (Wine takes no keys
        sent to a window)."""
        self.xdotool("windowactivate", "--sync", str(window.id))
        self.xdotool("key", *keys)

    def press_until_gone(self, window, key):
        """The key, again should a loaded machine lose it, until the window is gone."""
        for attempt in range(3):
            self.key_to(window, key)
            try:
                return wait_for("the window closed", lambda: window.id not in [
                    w.id for w, n, c, viewable, g in self.windows() if viewable], 20)
            except AssertionError:
                if attempt == 2:
                    raise

    def click(self, at, button=1):
        self.xdotool("mousemove", str(at[0]), str(at[1]), "click", str(button))

    def minimize(self, window):
        self.xdotool("windowminimize", "--sync", str(window.id))

    def screenshot(self, name):
        width, rows = x_screen(self.x)
        self.shots += 1
        write_png(os.path.join(self.out, "%02d-%s.png" % (self.shots, name)), width, rows)


class Play:
    def __init__(self, zip_path, out):
        self.zip_path, self.out = zip_path, out
        self.desktop = Desktop(out)
        self.wine = shutil.which("wine64") or shutil.which("wine") or "/usr/lib/wine/wine64"
        self.scratch = tempfile.mkdtemp(prefix="quarn-wine-")
        self.folder = os.path.join(self.scratch, "Quarn")
        self.quarn = None
        self.other_prefix = None  # (how to run as its user, environment)

    def wine_env(self):
        # A clean prefix of its own; no Mono or Gecko to ask for. Sound goes to the test's own
        # PulseAudio server (tests/sound/with_pulse.sh) when there is one, else nowhere.
        sound = "winealsa.drv" if os.environ.get("PULSE_SERVER") else "winealsa.drv,winepulse.drv"
        return dict(self.desktop.env, WINEPREFIX=os.path.join(self.scratch, "prefix"),
                    WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=;%s=d" % sound)

    def start_quarn(self, log):
        return self.desktop.spawn([self.wine, os.path.join(self.folder, "quarn.exe")], log,
                                  env=self.wine_env(), cwd=self.folder)

    def running(self):
        return self.quarn is not None and self.quarn.poll() is None

    def wine_windows_path(self, path):
        return "Z:" + path.replace("/", "\\")

    def run_value(self):
        """The Run key's value Quarn, or None."""
        out = subprocess.run([self.wine, "reg", "query", RUN_KEY, "/v", "Quarn"],
                             env=self.wine_env(), capture_output=True, text=True,
                             timeout=WAIT).stdout
        m = re.search(r"Quarn\s+REG_SZ\s+(.*?)\s*$", out, re.M)
        return m.group(1) if m else None

    def tray_menu(self):
        def menu():
            for w, n, c, viewable, g in self.desktop.windows():
                if viewable and c == "quarn.exe" and n != TITLE and 100 < g.height < 400 \
                        and g.width < 300:
                    return w
            return None
        for attempt in range(3):
            self.desktop.click(self.desktop.tray_icon(), button=3)
            try:
                found = wait_for("the tray menu", menu, 20)
                break
            except AssertionError:
                if attempt == 2:
                    raise
        self.desktop.screenshot("tray-menu")
        return found

    def clipboard(self):
        """The X CLIPBOARD's text, which Wine offers for Windows' clipboard; None when empty."""
        try:
            got = subprocess.run(["xclip", "-selection", "clipboard", "-o"],
                                 env=self.desktop.env, capture_output=True, timeout=10)
        except subprocess.TimeoutExpired:  # Wine busy with the clipboard: asked again
            return None
        return got.stdout.decode("utf-8", "replace") if got.returncode == 0 else None

    def stop(self):
        if getattr(self.desktop, "env", None):
            wineserver = shutil.which("wineserver") or "/usr/lib/wine/wineserver"
            subprocess.run([wineserver, "-k"], env=self.wine_env(), stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL)
            if self.other_prefix:
                run_as, env = self.other_prefix
                subprocess.run(run_as + [wineserver, "-k"], env=env, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
        for root, dirs, files in os.walk(self.scratch):
            for name in dirs:
                os.chmod(os.path.join(root, name), 0o755)
        self.desktop.stop()
        shutil.rmtree(self.scratch, ignore_errors=True)

    # Steps.

    def zip_holds_the_program(self):
        """The zip holds quarn.exe, Qt, its two plugins and the compiler's run-time, no more."""
        with zipfile.ZipFile(self.zip_path) as z:
            files = [n for n in z.namelist() if not n.endswith("/")]
            tops = {n.split("/", 1)[0] for n in z.namelist()}
            names = sorted(n.split("/", 1)[1] for n in files)
            assert len(tops) == 1, "the zip has more than one top folder: %s" % tops
            assert names == PORTABLE, "the zip holds %s" % names
            os.makedirs(self.folder)
            for info in z.infolist():
                if info.filename.endswith("/"):
                    continue
                target = os.path.join(self.folder, info.filename.split("/", 1)[1])
                os.makedirs(os.path.dirname(target), exist_ok=True)
                with z.open(info) as src, open(target, "wb") as dst:
                    shutil.copyfileobj(src, dst)
        return "%d files unzipped into an empty folder" % len(names)

    def desktop_and_prefix(self):
        """Xvfb, openbox and trayer up; a new Wine prefix."""
        self.desktop.start()
        subprocess.run([self.wine, "wineboot", "--init"], env=self.wine_env(), check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=600)
        self.desktop.screenshot("desktop")
        return "display %s" % self.desktop.env["DISPLAY"]

    def first_start(self):
        """A first start in the empty folder: two boxes, then the settings dialog."""
        self.quarn = self.start_quarn("quarn.log")
        self.settings = self.boxes_then_settings(self.quarn, "box")
        return "two boxes, then the settings dialog"

    def boxes_then_settings(self, quarn, shot):
        """A first start's two boxes, each answered OK, then its settings dialog."""
        seen = []
        while True:
            def next_window():
                assert quarn.poll() is None, "Quarn ended with %s" % quarn.returncode
                return self.desktop.window(SETTINGS) or next(
                    (w for w in self.desktop.shown(BOX) if w.id not in seen), None)
            window = wait_for("a box or the settings dialog", next_window)
            if window.get_wm_name() == SETTINGS:
                break
            assert len(seen) < 2, "a third box before the settings dialog"
            seen.append(window.id)
            self.desktop.screenshot("%s-%d" % (shot, len(seen)))
            # Its default button: OK.
            self.desktop.press_until_gone(window, "Return")
        assert len(seen) == 2, "%d boxes before the settings dialog" % len(seen)
        self.desktop.screenshot("%s-settings" % shot)
        return window

    def ok_writes_settings(self):
        """OK in the settings dialog writes the 28-byte quarn.cfg beside quarn.exe."""
        path = os.path.join(self.folder, "quarn.cfg")

        def read():
            try:
                with open(path, "rb") as f:
                    return f.read()
            except OSError:
                return None
        before = read()
        self.desktop.press_until_gone(self.settings, "Return")
        data = wait_for("quarn.cfg written", lambda: read() != before and read())
        assert len(data) == 28 and data.startswith(HEADER), "quarn.cfg: %r" % data
        self.cfg = data
        return "quarn.cfg: %s" % data.hex()

    def main_window(self):
        """The main window comes up under Quarn's title."""
        self.main = wait_for("the main window", lambda: self.desktop.window(TITLE))
        time.sleep(1)
        self.desktop.screenshot("main")
        return "%r" % TITLE

    def save_writes_lines(self):
        """Save in the tray menu writes quarn.now: the date line and the time line, each ending
        in CR LF; the date is ddate's."""
        path = os.path.join(self.folder, "quarn.now")
        wait_for("Quarn's icon in the tray", self.desktop.tray_icon)
        self.tray_menu()
        self.desktop.xdotool("key", "a")
        wait_for("quarn.now", lambda: os.path.exists(path) and os.path.getsize(path) > 0)
        time.sleep(0.5)
        with open(path, "rb") as f:
            data = f.read()
        assert data.endswith(b"\r\n") and data.count(b"\r\n") == 2, "quarn.now: %r" % data
        assert b"\n" not in data.replace(b"\r\n", b""), "a bare LF in quarn.now: %r" % data
        date_line, time_line = data.decode("latin-1").split("\r\n")[:2]
        m = re.fullmatch(r" (%s), day (\d+) of (%s), YOLD: (\d+) .*" %
                         ("|".join(WEEKDAYS), "|".join(SEASONS)), date_line)
        assert m or date_line.startswith(" St. Tib's Day"), "date line %r" % date_line
        assert re.fullmatch(r" \d{1,3}:\d\d:\d\d \(1\)\s*", time_line), "time line %r" % time_line
        if m and shutil.which("ddate"):
            ddate = subprocess.run(["ddate", "+%{%A|%B|%d%}|%Y"], capture_output=True,
                                   text=True).stdout.strip()
            weekday, season, number, year = ddate.split("|")
            expected = (WEEKDAYS[DDATE_WEEKDAYS.index(weekday)], re.sub(r"\D", "", number),
                        season, year)
            assert m.groups() == expected, "date line %r, ddate says %r" % (date_line, ddate)
        self.date_line = date_line
        return "%r / %r" % (date_line, time_line)

    def copy_reaches_the_clipboard(self):
        """Copy Date (Ctrl+D) and Copy Both (Ctrl+C) in the main window reach the X clipboard
        through Wine's: the date line Save wrote, then it with the time line."""
        self.desktop.key_to(self.main, "ctrl+d")
        wait_for("the date line on the clipboard", lambda: self.clipboard() == self.date_line)
        self.desktop.key_to(self.main, "ctrl+c")
        both = wait_for("both lines on the clipboard",
                        lambda: (self.clipboard() or "").startswith(self.date_line + "\n") and
                        self.clipboard())
        time_line = both[len(self.date_line) + 1:]
        assert re.fullmatch(r" \d{1,3}:\d\d:\d\d \(1\)\s*", time_line), "clipboard %r" % both
        self.desktop.screenshot("copied")
        return "%r, then %r" % (self.date_line, both)

    def about_box_and_chime(self):
        """F1 in the main window opens the about box, which plays the chime: sound on the test's
        own PulseAudio server (Wine's sound driver on it), heard on its sink's monitor; Escape
        closes the box."""
        monitor = None
        if os.environ.get("PULSE_SERVER"):
            monitor = subprocess.Popen(["parec", "--raw", "--format=s16le", "--channels=1",
                                        "--rate=8000", "--device=@DEFAULT_MONITOR@"],
                                       stdout=subprocess.PIPE)
        try:
            for attempt in range(3):
                self.desktop.key_to(self.main, "F1")
                try:
                    about = wait_for("the about box", lambda: self.desktop.window(ABOUT), 30)
                    break
                except AssertionError:
                    if attempt == 2:
                        raise
            heard = "no sound server"
            if monitor:
                def loudest():
                    data = b""
                    while select.select([monitor.stdout], [], [], 0)[0]:
                        part = os.read(monitor.stdout.fileno(), 16000)
                        if not part:
                            break
                        data += part
                    samples = memoryview(data[:len(data) // 2 * 2]).cast("h")
                    peak = max((abs(v) for v in samples), default=0)
                    return peak > 1000 and peak
                heard = "the chime on the sink, peak %d" % wait_for("the chime", loudest, 60)
            time.sleep(1)
            self.desktop.screenshot("about")
        finally:
            if monitor:
                monitor.kill()
                monitor.wait()
        self.desktop.press_until_gone(about, "Escape")
        assert self.desktop.window(TITLE), "the main window went with the about box"
        return "%r; %s" % (ABOUT, heard)

    def tray_click_restores(self):
        """The icon is in the tray; minimized, the window leaves the screen, and a click on
        the icon brings it back."""
        self.desktop.minimize(self.main)
        wait_for("the window gone", lambda: self.desktop.window(TITLE) is None)
        self.desktop.screenshot("in-tray")
        self.desktop.click(self.desktop.tray_icon())
        wait_for("the window back", lambda: self.desktop.window(TITLE))
        time.sleep(1)
        self.desktop.screenshot("restored")
        return "gone on minimize, back on a click at %s" % (self.desktop.tray_icon(),)

    def second_start(self):
        """A second start of the same copy brings the first forward and ends with status 0."""
        self.desktop.minimize(self.main)
        wait_for("the window gone", lambda: self.desktop.window(TITLE) is None)
        second = self.start_quarn("second.log")
        wait_for("the second start to end", lambda: second.poll() is not None)
        assert second.returncode == 0, "the second start ended with %d" % second.returncode
        window = wait_for("the first Quarn's window back", lambda: self.desktop.window(TITLE))
        assert self.running(), "the first Quarn ended"
        wait_for("Quarn's window in front", lambda: self.desktop.active() == window.id, 30)
        self.desktop.screenshot("second-start")
        return "the second ended with 0; the first in front"

    def start_with_the_desktop(self):
        """The settings' Start with the desktop writes the Run value that starts this
        quarn.exe minimized, and removes it; quarn.cfg keeps its 28 bytes."""
        assert self.run_value() is None, "a Run value before: %r" % self.run_value()
        expected = '"%s" --minimized' % self.wine_windows_path(
            os.path.join(self.folder, "quarn.exe"))
        for on in (True, False):
            self.tray_menu()
            self.desktop.xdotool("key", "s")
            dialog = wait_for("the settings dialog", lambda: self.desktop.window(SETTINGS))
            self.desktop.key_to(dialog, "alt+s")
            time.sleep(0.5)
            self.desktop.screenshot("autostart-%s" % ("on" if on else "off"))
            self.desktop.key_to(dialog, "Return")
            wait_for("the settings dialog closed", lambda: self.desktop.window(SETTINGS) is None)
            value = wait_for("the Run value %s" % ("written" if on else "removed"),
                             lambda: (self.run_value() or "") == expected if on
                             else self.run_value() is None, 60)
            assert value
        with open(os.path.join(self.folder, "quarn.cfg"), "rb") as f:
            assert f.read() == self.cfg, "quarn.cfg changed"
        return "HKCU\\...\\Run\\Quarn = %s, then removed" % expected

    def appdata_fallback(self):
        """A copy in a folder the user may not write keeps its files in %APPDATA%\\Quarn: a first
        start writes quarn.cfg there and nothing beside quarn.exe, and Exit ends it with status
        0. Wine as root writes anywhere, so a root test runs this copy as nobody, with a prefix
        of its own."""
        folder = os.path.join(self.scratch, "locked", "Quarn")
        shutil.copytree(self.folder, folder, ignore=shutil.ignore_patterns("quarn.cfg", "quarn.now"))
        program = sorted(os.listdir(folder))
        env = self.wine_env()
        run_as = []
        if os.geteuid() == 0:
            nobody = pwd.getpwnam("nobody")
            run_as = ["setpriv", "--reuid=%d" % nobody.pw_uid, "--regid=%d" % nobody.pw_gid,
                      "--clear-groups"]
            home = os.path.join(self.scratch, "nobody")
            os.makedirs(os.path.join(home, "prefix"))
            for path in (home, os.path.join(home, "prefix")):
                os.chown(path, nobody.pw_uid, nobody.pw_gid)
            os.chmod(self.scratch, 0o755)
            # Nobody's own; its sound may reach no server.
            env = dict(env, HOME=home, USER="nobody", LOGNAME="nobody",
                       WINEPREFIX=os.path.join(home, "prefix"),
                       WINEDLLOVERRIDES="mscoree,mshtml=;winealsa.drv,winepulse.drv=d")
            env.pop("XDG_RUNTIME_DIR", None)
            subprocess.run(run_as + [self.wine, "wineboot", "--init"], env=env, check=True,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=600)
            self.other_prefix = (run_as, env)
        for path in (folder, os.path.dirname(folder)):
            os.chmod(path, 0o555)
        quarn = self.desktop.spawn(run_as + [self.wine, os.path.join(folder, "quarn.exe")],
                                   "locked.log", env=env, cwd=folder)
        settings = self.boxes_then_settings(quarn, "locked")
        self.desktop.press_until_gone(settings, "Return")
        users = os.path.join(env["WINEPREFIX"], "drive_c", "users")
        def written():
            for user in os.listdir(users):
                path = os.path.join(users, user, "AppData", "Roaming", "Quarn", "quarn.cfg")
                if os.path.exists(path) and os.path.getsize(path) == 28:
                    return path
            return None
        path = wait_for("quarn.cfg in %APPDATA%\\Quarn", written)
        with open(path, "rb") as f:
            data = f.read()
        assert data.startswith(HEADER), "quarn.cfg: %r" % data
        assert sorted(os.listdir(folder)) == program, "written beside quarn.exe: %s" % (
            sorted(set(os.listdir(folder)) - set(program)))
        wait_for("its main window", lambda: self.desktop.window(TITLE))
        self.desktop.screenshot("locked-main")
        self.tray_menu()
        self.desktop.xdotool("key", "x")
        wait_for("Quarn to end", lambda: quarn.poll() is not None)
        assert quarn.returncode == 0, "Quarn ended with %d" % quarn.returncode
        return "%s (%s)" % (path[len(users) + 1:], "as nobody" if run_as else "read-only folder")

    def exit_status(self):
        """Exit in the tray menu ends Quarn with status 0; the icon leaves the tray."""
        self.tray_menu()
        self.desktop.xdotool("key", "x")
        wait_for("Quarn to end", lambda: not self.running())
        assert self.quarn.returncode == 0, "Quarn ended with %d" % self.quarn.returncode
        wait_for("the icon gone", lambda: self.desktop.tray_icon() is None, 30)
        self.desktop.screenshot("ended")
        return "status 0"


def main():
    zip_path, out = sys.argv[1:3]
    shutil.rmtree(out, ignore_errors=True)
    os.makedirs(out)
    play = Play(os.path.abspath(zip_path), out)
    steps = [play.zip_holds_the_program, play.desktop_and_prefix, play.first_start,
             play.ok_writes_settings, play.main_window, play.save_writes_lines,
             play.copy_reaches_the_clipboard, play.about_box_and_chime, play.tray_click_restores, play.second_start, play.start_with_the_desktop,
             play.exit_status, play.appdata_fallback]
    status = 0
    try:
        for step in steps:
            try:
                print("ok   %-24s %s" % (step.__name__, step()), flush=True)
            except Exception as error:  # the step failed: say which and why, stop there
                print("FAIL %-24s %s\n     %s: %s" % (step.__name__, step.__doc__,
                                                   type(error).__name__, error), flush=True)
                try:
                    play.desktop.screenshot("failed")
                    for w, n, c, viewable, g in play.desktop.windows():
                        if c in ("quarn.exe", "explorer.exe") and viewable:
                            print("     window %r %s %dx%d" % (n, c, g.width, g.height))
                except Exception:
                    pass
                status = 1
                break
    finally:
        play.stop()
    print("screenshots and logs:", out)
    return status


if __name__ == "__main__":
    sys.exit(main())
