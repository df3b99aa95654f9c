#!/usr/bin/env python3
"""Plays systemd's part for the player and its install helper inside a throw-away root that has no
systemd running (a chroot). It follows the units the package ships:

  velquor.service (user):  Type=notify with READY=1 and WATCHDOG=1 over NOTIFY_SOCKET, WatchdogSec=30,
                           TimeoutStartSec=90, Restart=on-failure, RestartSec=5,
                           RestartForceExitStatus=75, SuccessExitStatus=75.
  velquor-updater.service: Restart=on-failure, RestartSec=5; the helper listens on its own socket
                           (--socket) instead of a systemd socket unit.

Both run inside the root through chroot, the player as the display's account. Every line they print,
and every start, stop and notification, goes to the journal file as
"HH:MM:SS.mmm unit[pid]: text". The pid of each running service is in STATE/<unit>.pid, so a test can
kill it; SIGTERM to this manager stops both and ends it.
"""
import argparse
import os
import select
import signal
import socket
import subprocess
import sys
import threading
import time

lock = threading.Lock()


def stamp():
    now = time.time()
    return time.strftime("%H:%M:%S", time.localtime(now)) + ".%03d" % int((now % 1) * 1000)


class Journal:
    def __init__(self, path):
        self.file = open(path, "a", buffering=1)

    def write(self, unit, pid, text):
        with lock:
            self.file.write("%s %s[%s]: %s\n" % (stamp(), unit, pid, text.rstrip("\n")))


class Service:
    def __init__(self, name, argv, journal, state, notify=None, restart_sec=5.0, start_timeout=90.0,
                 watchdog=30.0, force_restart=(), success=(0,)):
        self.name, self.argv, self.journal, self.state = name, argv, journal, state
        self.notify, self.restart_sec, self.start_timeout = notify, restart_sec, start_timeout
        self.watchdog, self.force_restart, self.success = watchdog, force_restart, success
        self.process = None
        self.ready = False
        self.started_at = 0.0
        self.last_ping = 0.0
        self.stopping = False
        self.restart_at = None
        self.killed_by_us = None

    def start(self):
        self.ready = False
        self.killed_by_us = None
        self.process = subprocess.Popen(self.argv, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                        stdin=subprocess.DEVNULL, start_new_session=True)
        self.started_at = time.monotonic()
        self.last_ping = self.started_at
        pid = self.process.pid
        with open(os.path.join(self.state, self.name + ".pid"), "w") as f:
            f.write("%d\n" % pid)
        self.journal.write("systemd", 1, "Starting %s (pid %d)." % (self.name, pid))
        threading.Thread(target=self.pump, args=(self.process,), daemon=True).start()

    def pump(self, process):
        for raw in process.stdout:
            self.journal.write(self.name, process.pid, raw.decode("utf-8", "replace"))

    def notified(self, message):
        for line in message.decode("utf-8", "replace").splitlines():
            if line == "READY=1" and not self.ready:
                self.ready = True
                self.journal.write("systemd", 1, "Started %s." % self.name)
            elif line == "WATCHDOG=1":
                self.last_ping = time.monotonic()
            elif line == "STOPPING=1":
                self.journal.write("systemd", 1, "Stopping %s..." % self.name)

    def kill(self, sig, why):
        if self.process and self.process.poll() is None:
            self.journal.write("systemd", 1, "%s: %s" % (self.name, why))
            self.killed_by_us = why
            try:
                os.killpg(self.process.pid, sig)
            except ProcessLookupError:
                pass

    def poll(self):
        now = time.monotonic()
        if self.process is None:
            if self.restart_at is not None and now >= self.restart_at and not self.stopping:
                self.restart_at = None
                self.start()
            return
        code = self.process.poll()
        if code is None:
            if self.notify and not self.ready and now - self.started_at > self.start_timeout:
                self.kill(signal.SIGTERM, "Start operation timed out. Terminating.")
            elif self.notify and self.ready and self.watchdog and now - self.last_ping > self.watchdog:
                self.kill(signal.SIGABRT, "Watchdog timeout (limit %ds)!" % self.watchdog)
            return
        pid = self.process.pid
        self.process = None
        status = ("exited, code=%d" % code) if code >= 0 else ("killed, signal=%s" % signal.Signals(-code).name)
        failed = code not in self.success or self.killed_by_us is not None
        self.journal.write("systemd", 1, "%s: Main process %s (pid %d)%s." %
                           (self.name, status, pid, ", status failure" if failed else ""))
        if self.stopping:
            return
        if code in self.force_restart or failed:
            self.journal.write("systemd", 1, "%s: Scheduled restart in %gs." % (self.name, self.restart_sec))
            self.restart_at = now + self.restart_sec
        else:
            self.journal.write("systemd", 1, "%s: Deactivated successfully." % self.name)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--root", required=True)
    parser.add_argument("--journal", required=True)
    parser.add_argument("--state", required=True)
    parser.add_argument("--user", default="display")
    parser.add_argument("--display", default=":170")
    parser.add_argument("--ready-timeout", default="60")
    parser.add_argument("--stable", default="20")
    parser.add_argument("--start-timeout", type=float, default=90.0)
    args = parser.parse_args()

    journal = Journal(args.journal)
    os.makedirs(args.state, exist_ok=True)
    root = os.path.abspath(args.root)
    notify_path = "/run/velquor-notify.sock"
    host_notify = root + notify_path
    if os.path.exists(host_notify):
        os.unlink(host_notify)
    notify = socket.socket(socket.AF_UNIX, socket.SOCK_DGRAM)
    notify.bind(host_notify)
    os.chmod(host_notify, 0o666)

    helper = Service("velquor-updater", [
        "chroot", root, "/usr/lib/velquor/velquor-updater", "--socket", "/run/velquor-updater.sock",
        "--ready-timeout", args.ready_timeout, "--stable", args.stable, "--idle-exit", "0"],
        journal, args.state, restart_sec=5.0)
    player = Service("velquor", [
        "chroot", "--userspec=%s:%s" % (args.user, args.user), root, "/usr/bin/env", "-i",
        "HOME=/home/" + args.user, "USER=" + args.user, "PATH=/usr/bin:/bin", "DISPLAY=" + args.display,
        "QT_QPA_PLATFORM=xcb", "LANG=C.UTF-8", "XDG_RUNTIME_DIR=/tmp/runtime-" + args.user,
        "DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent", "NOTIFY_SOCKET=" + notify_path,
        "WATCHDOG_USEC=30000000", "QTWEBENGINE_DISABLE_SANDBOX=1", "/usr/bin/velquor"],
        journal, args.state, notify=True, restart_sec=5.0, start_timeout=args.start_timeout, watchdog=30.0,
        force_restart=(75,), success=(0, 75))
    services = [helper, player]

    def stop(*_):
        for service in services:
            service.stopping = True
            service.kill(signal.SIGTERM, "Stopping.")
        deadline = time.monotonic() + 15
        while time.monotonic() < deadline and any(s.process and s.process.poll() is None for s in services):
            time.sleep(0.1)
        for service in services:
            service.kill(signal.SIGKILL, "Killing.")
        journal.write("systemd", 1, "Stopped.")
        sys.exit(0)

    signal.signal(signal.SIGTERM, stop)
    signal.signal(signal.SIGINT, stop)
    helper.start()
    time.sleep(1.0)
    player.start()
    while True:
        readable, _, _ = select.select([notify], [], [], 0.2)
        if readable:
            player.notified(notify.recv(4096))
        for service in services:
            service.poll()


if __name__ == "__main__":
    main()
