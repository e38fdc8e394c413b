#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
# quillet-render --follow on a private Xvfb (bare X11, the root window's
# wallpaper, Full Screen Display on one 1920 x 1080 monitor): its memory and
# CPU while idle, what one composition and set costs (quillet-render --apply
# in the same session, as the follower runs it), and how long a saved note
# and an added monitor take to reach the screen.
#
#   follow.py RENDER SETTINGS NOTE PICTURE FOLDER RUNS IDLE-SECONDS
import os, select, shutil, statistics, subprocess, sys, tempfile, time

render, settings, note, picture, folder = sys.argv[1:6]
runs, idle_seconds = int(sys.argv[6]), float(sys.argv[7])
output = os.path.join(folder, "OutTest.BMP")
files = ["--settings", settings, "--note", note, "--picture", picture, "--output", output]

scratch = tempfile.mkdtemp()
runtime = os.path.join(scratch, "runtime")
os.mkdir(runtime, 0o700)
read_fd, write_fd = os.pipe()
xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_fd), "-noreset", "-nolisten", "tcp",
                         "-screen", "0", "1920x1080x24"], pass_fds=[write_fd],
                        stderr=subprocess.DEVNULL)
os.close(write_fd)
display = ":" + os.read(read_fd, 16).decode().strip()
env = {k: v for k, v in os.environ.items()
       if k not in ("QT_QPA_PLATFORM", "DBUS_SESSION_BUS_ADDRESS", "XDG_CURRENT_DESKTOP",
                    "WAYLAND_DISPLAY", "SWAYSOCK")}
env.update(DISPLAY=display, HOME=scratch, XDG_RUNTIME_DIR=runtime,
           XDG_CONFIG_HOME=os.path.join(scratch, "config"))


def ticks(pid):
    fields = open(f"/proc/{pid}/stat").read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])


def rss_kb(pid):
    for line in open(f"/proc/{pid}/status"):
        if line.startswith("VmRSS:"):
            return int(line.split()[1])
    return 0


def next_composition(follower, timeout=300):
    """Seconds until the follower prints the output's path again."""
    start = time.monotonic()
    said = []
    while time.monotonic() - start < timeout and follower.poll() is None:
        if select.select([follower.stdout], [], [], 1)[0]:
            said.append(follower.stdout.readline().strip())
            if said[-1] == output:
                return time.monotonic() - start
    raise SystemExit(f"the follower did not compose (exit {follower.poll()}): " + " / ".join(said))


follower = None
for name in os.listdir(folder):
    if name.startswith("OutTest"):  # the first wallpaper is composed at the start
        os.remove(os.path.join(folder, name))
try:
    follower = subprocess.Popen([render, "--follow", *files], env=env, text=True,
                                stdout=subprocess.PIPE)
    next_composition(follower)
    time.sleep(2)
    before, rss = ticks(follower.pid), rss_kb(follower.pid)
    time.sleep(idle_seconds)
    idle_cpu = (ticks(follower.pid) - before) / os.sysconf("SC_CLK_TCK")

    applies = []
    for _ in range(runs):
        start = time.monotonic()
        subprocess.run([render, "--apply", *files], env=env, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        applies.append(time.monotonic() - start)

    saved = []
    for i in range(runs):
        with open(note, "a") as f:
            f.write(f"\r\nline {i}")
        saved.append(next_composition(follower))
    subprocess.run(["xrandr", "-d", display, "--setmonitor", "LEFT", "960/254x1080/286+0+0",
                    "none"], check=True)
    subprocess.run(["xrandr", "-d", display, "--setmonitor", "RIGHT", "960/254x1080/286+960+0",
                    "none"], check=True)
    monitor = next_composition(follower)

    print(f"Follower (quillet-render --follow), 1920 x 1080, Full Screen Display:")
    print(f"  idle: {rss / 1024:.1f} MB resident, {idle_cpu:.2f} s CPU in {idle_seconds:.0f} s")
    print(f"  one composition and set (quillet-render --apply), median of {runs}: "
          f"{statistics.median(applies) * 1000:.0f} ms")
    print(f"  note saved -> wallpaper set, median of {runs}: "
          f"{statistics.median(saved) * 1000:.0f} ms (0.3 s of it waiting for the writes to end)")
    print(f"  monitor added -> both monitors' wallpapers set: {monitor * 1000:.0f} ms "
          f"(1 s of it waiting for the change to settle)")
finally:
    if follower:
        follower.kill()
    xvfb.kill()
    shutil.rmtree(scratch, ignore_errors=True)
