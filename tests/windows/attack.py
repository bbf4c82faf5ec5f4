#!/usr/bin/python3
"""Files under attack, for quarn.exe's file layer under Wine: whatever sits at quarn.cfg (loaded
at start) or at quarn.now (written by Save), set up from Linux; what the user is told, which
file a failure names, what is on disk after. Windows has folders, read-only files and folders
it may not write; a Linux named pipe, which Wine shows as a pipe, stands for the named pipe.
Wine as root writes anywhere, so a root test runs the probe as nobody, with a prefix of its own.

    attack.py PROBE

Everything happens in a temporary folder open to that user. Prints a line a row; exit status 0 when every row held, 1 otherwise."""

import os
import pwd
import shutil
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.append(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from settings_file import ZONE_UNSET, settings_bytes  # noqa: E402

WINE_RUN = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts",
                        "wine_run.sh")
# A good settings file: zone 2.
GOOD = settings_bytes(2)
SNAPSHOT = b"date\r\ntime\r\n"
# Wine's words for the system's codes, and Quarn's own for a file that is no regular file.
ACCESS_DENIED = "Access denied."
NOT_REGULAR = "Not a regular file"
# What a first start writes: the defaults.
FRESH = settings_bytes(ZONE_UNSET)

# name, file, what sits there, what the user is told and how it ends ("{path}" the file), what
# the path holds after. "in config" things put Quarn's files in %APPDATA%\Quarn: the program's
# folder may not be written.
ROWS = [
    ("SettingsMissing", "quarn.cfg", "nothing", "told;ok", "fresh"),
    ("SettingsFolder", "quarn.cfg", "folder", "error: %s [{path}]" % ACCESS_DENIED, "folder"),
    # Opened for writing, so refused before anything is read.
    ("SettingsReadOnly", "quarn.cfg", "read-only", "error: %s [{path}]" % ACCESS_DENIED,
     "as before"),
    # Wine refuses a pipe opened for reading and writing at once.
    ("SettingsPipe", "quarn.cfg", "pipe", "error: Invalid parameter. [{path}]", "pipe"),
    ("SettingsInReadOnlyFolders", "quarn.cfg", "nothing in config, read-only",
     "told;error: %s [{path}]" % ACCESS_DENIED, "missing"),
    ("SettingsGoodInReadOnlyFolder", "quarn.cfg", "good in config", "ok", "as before"),
    ("SnapshotMissing", "quarn.now", "nothing", "ok", "snapshot"),
    ("SnapshotFolder", "quarn.now", "folder", "error: %s [{path}]" % ACCESS_DENIED, "folder"),
    ("SnapshotReadOnly", "quarn.now", "read-only", "error: %s [{path}]" % ACCESS_DENIED,
     "as before"),
    ("SnapshotPipe", "quarn.now", "pipe", "error: %s [{path}]" % NOT_REGULAR, "pipe"),
    ("SnapshotInReadOnlyFolders", "quarn.now", "nothing in config, read-only",
     "error: %s [{path}]" % ACCESS_DENIED, "missing"),
]


class Wine:
    """The probe under Wine in a prefix of its own, as nobody when the test is root."""

    def __init__(self, probe, work):
        # Copies the user can reach, wherever the build lies.
        self.probe = shutil.copy(probe, work)
        self.wine_run = shutil.copy(WINE_RUN, work)
        home = os.path.join(work, "home")
        os.makedirs(home)
        self.env = dict(os.environ, HOME=home, WINEPREFIX=os.path.join(home, "prefix"))
        self.run_as = []
        self.user = pwd.getpwuid(os.geteuid())
        if os.geteuid() == 0:
            self.user = pwd.getpwnam("nobody")
            self.run_as = ["setpriv", "--reuid=%d" % self.user.pw_uid,
                           "--regid=%d" % self.user.pw_gid, "--clear-groups"]
            os.chown(home, self.user.pw_uid, self.user.pw_gid)
            os.chmod(work, 0o755)
            self.env.update(USER=self.user.pw_name, LOGNAME=self.user.pw_name)
        # Where %APPDATA%\Quarn lies, in Linux's and in Windows' form.
        self.config = os.path.join(home, "prefix", "drive_c", "users", self.user.pw_name,
                                   "AppData", "Roaming", "Quarn")
        self.config_windows = "C:\\users\\%s\\AppData\\Roaming\\Quarn" % self.user.pw_name

    def give(self, path):
        """As the user's own, so that what a row says of "the user" holds when root."""
        if self.run_as:
            os.lchown(path, self.user.pw_uid, self.user.pw_gid)

    def probe_run(self, which, exe):
        try:
            got = subprocess.run(self.run_as + [self.wine_run, self.probe, which, exe],
                                 env=self.env, capture_output=True, text=True, timeout=120)
        except subprocess.TimeoutExpired:
            return "hung"
        return got.stdout.strip() or "status %d: %s" % (got.returncode, got.stderr.strip())


def windows_path(path):
    return "Z:" + path.replace("/", "\\")


def run_row(wine, work, row):
    name, file_name, thing, report, after = row
    problems = []
    program = os.path.join(work, name, "program")
    os.makedirs(program)
    wine.give(program)
    shutil.rmtree(wine.config, ignore_errors=True)
    in_config = "in config" in thing
    folder = wine.config if in_config else program
    if in_config:
        os.makedirs(folder)
        wine.give(folder)
    path = os.path.join(folder, file_name)
    settings = os.path.join(folder, "quarn.cfg")
    if file_name == "quarn.now":  # beside every snapshot, a good settings file
        with open(settings, "wb") as f:
            f.write(GOOD)
        wine.give(settings)
    if thing == "folder":
        os.mkdir(path)
    elif thing == "pipe":
        os.mkfifo(path, 0o600)
    elif thing in ("read-only", "good in config"):
        with open(path, "wb") as f:
            f.write(GOOD if file_name == "quarn.cfg" else b"an older snapshot\r\n")
    if os.path.lexists(path):
        wine.give(path)
    if thing == "read-only":
        os.chmod(path, 0o444)
    before = open(path, "rb").read() if os.path.isfile(path) else None
    if in_config:
        os.chmod(program, 0o555)
    if thing == "nothing in config, read-only":
        os.chmod(folder, 0o555)

    named = windows_path(path) if not in_config else wine.config_windows + "\\" + file_name
    expected = report.format(path=named)
    got = wine.probe_run(file_name == "quarn.cfg" and "settings" or "snapshot",
                         windows_path(os.path.join(program, "quarn.exe")))
    if got != expected:
        problems.append("told %r, expected %r" % (got, expected))

    def content():
        with open(path, "rb") as f:
            return f.read()
    checks = {
        "fresh": lambda: os.path.isfile(path) and content() == FRESH,
        "snapshot": lambda: os.path.isfile(path) and content() == SNAPSHOT,
        "as before": lambda: os.path.isfile(path) and content() == before,
        "folder": lambda: os.path.isdir(path) and not os.listdir(path),
        "pipe": lambda: os.path.exists(path) and not os.path.isfile(path) and
        not os.path.isdir(path),
        "missing": lambda: not os.path.lexists(path),
    }
    if not checks[after]():
        problems.append("%s is not %s after" % (file_name, after))
    if file_name == "quarn.now":
        with open(settings, "rb") as f:
            if f.read() != GOOD:
                problems.append("the settings file beside it was touched")
    left = sorted(set(os.listdir(folder)) - {"quarn.cfg", "quarn.now"})
    if left:
        problems.append("left behind: %s" % left)
    if not in_config and os.path.exists(wine.config):
        problems.append("files went to %APPDATA%\\Quarn")
    for path in (program, folder):
        os.chmod(path, 0o755)
    return got, problems


def main():
    work = tempfile.mkdtemp(prefix="quarn-attack-")
    wine = Wine(os.path.abspath(sys.argv[1]), work)
    failed = 0
    try:
        for row in ROWS:
            got, problems = run_row(wine, work, row)
            print("%-4s %-30s %s" % ("FAIL" if problems else "ok", row[0], got), flush=True)
            for problem in problems:
                print("     " + problem)
            failed += bool(problems)
    finally:
        wineserver = shutil.which("wineserver") or "/usr/lib/wine/wineserver"
        subprocess.run(wine.run_as + [wineserver, "-k"], env=wine.env,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        shutil.rmtree(work, ignore_errors=True)
    print("%d of %d rows held" % (len(ROWS) - failed, len(ROWS)))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
