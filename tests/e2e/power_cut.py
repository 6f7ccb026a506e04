#!/usr/bin/env python3
"""Power cuts: lumo-debug runs a page that writes a map, settings and a text file in a loop and is
killed with SIGKILL at random moments. After every kill each file parses and holds a whole value that
is not older than what the previous kill left; the text file is whole.

usage: power_cut.py LUMO_DEBUG FIXTURE_APP_DIR [KILLS]
The moments are drawn from a seed, printed first: LUMO_POWER_CUT_SEED=<seed> replays a run.
"""
import os
import pathlib
import plistlib
import random
import re
import signal
import subprocess
import sys
import tempfile
import time

VALUE = re.compile(r'^(\d+):x{200}$')
START_TIMEOUT = 60.0


def wait_for_tick(log_path, process):
    deadline = time.monotonic() + START_TIMEOUT
    while time.monotonic() < deadline:
        if process.poll() is not None:
            raise AssertionError('lumo-debug ended by itself: %s' % log_path.read_text(errors='replace'))
        if log_path.exists() and 'tick ' in log_path.read_text(errors='replace'):
            return
        time.sleep(0.02)
    raise AssertionError('the page wrote nothing in %d s' % START_TIMEOUT)


def stamps(values, where):
    """The numbers of a {key: "n:xxx"} map; every value must be whole."""
    found = {}
    for key, value in values.items():
        match = VALUE.match(value) if isinstance(value, str) else None
        assert match, '%s: %r holds a broken value %r' % (where, key, value)
        found[key] = int(match.group(1))
    return found


def check(home, before):
    documents = home / 'Documents'
    with open(documents / 'power', 'rb') as file:
        map_stamps = stamps(plistlib.load(file), 'map')
    preferences = list((home / 'Library' / 'Preferences').glob('*.plist'))
    assert len(preferences) == 1, preferences
    with open(preferences[0], 'rb') as file:
        settings = plistlib.load(file)
    setting_stamps = stamps({k: v for k, v in settings.items() if k.startswith('zk:')}, 'settings')
    text = (documents / 'notes.txt').read_text()
    match = re.fullmatch(r'begin (\d+)\ny{100000}\nend (\d+)\n', text)
    assert match and match.group(1) == match.group(2), 'the text file is not whole: %r' % text[:80]
    now = dict(map_stamps, **setting_stamps, text=int(match.group(1)))
    for key, stamp in before.items():
        assert now.get(key, -1) >= stamp, '%s went back from %d to %s' % (key, stamp, now.get(key))
    return now


def main():
    lumo, app = sys.argv[1], pathlib.Path(sys.argv[2]).resolve()
    kills = int(sys.argv[3]) if len(sys.argv) > 3 else 50
    seed = int(os.environ.get('LUMO_POWER_CUT_SEED', time.time_ns() % 1000000007))
    print('seed %d: LUMO_POWER_CUT_SEED=%d replays this run' % (seed, seed), flush=True)
    rng = random.Random(seed)
    with tempfile.TemporaryDirectory() as scratch:
        scratch = pathlib.Path(scratch)
        home = scratch / 'home'
        runtime = scratch / 'runtime'
        runtime.mkdir(mode=0o700)
        env = dict(os.environ, QT_QPA_PLATFORM='offscreen', XDG_RUNTIME_DIR=str(runtime))
        page = (app / 'www' / 'powercut.html').as_uri() + '?documents=' + str(home / 'Documents')
        before = {}
        started = time.monotonic()
        for kill in range(kills):
            log_path = scratch / ('log-%d.txt' % kill)
            process = subprocess.Popen(
                [lumo, '--app', str(app), '--home', str(home), '--start-page', page, '--headless',
                 '--log', str(log_path)],
                env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
            try:
                wait_for_tick(log_path, process)
                time.sleep(rng.uniform(0.0, 0.4))
            finally:
                os.killpg(process.pid, signal.SIGKILL)
                process.wait()
            before = check(home, before)
        print('%d kills, every file whole and never older, in %.1f s' % (kills, time.monotonic() - started))


if __name__ == '__main__':
    main()
