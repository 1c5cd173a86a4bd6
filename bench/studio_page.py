#!/usr/bin/python3
"""How soon the studio's page shows the picture, against the goal of 300 ms from the start of the
page's load: on the demo and on a random screen file of 2 MB, each loaded LOADS times in headless
Chromium against the built `s2draw studio`. The time is the page's own: performance.now() (counted
from the navigation's start) in the first frame that holds the picture; beside it, the time at which
the whole page is ready (the tiles' facts, the sheet and the palette too).

    bench/studio_page.py [--build build] [--loads 20]

Run from the project's folder after a build; it needs chromium, chromedriver and python3-selenium
(scripts/setup.sh installs them). Not part of ctest: a figure, never a verdict of a test.
"""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'tests', 'browser'))

GoalMs = 300


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('--build', default='build')
    parser.add_argument('--loads', type=int, default=20)
    options = parser.parse_args()
    os.environ.setdefault('S2DRAW', os.path.join(options.build, 's2draw'))
    os.environ.setdefault('S2DRAW_SOURCE_DIR', '.')
    import studio_session  # reads S2DRAW when it is imported

    folder = tempfile.mkdtemp(prefix='s2draw-bench-')
    random_file = os.path.join(folder, 'random.s2d')
    subprocess.run([os.path.join(options.build, 'tools', 's2dgen'), '--random', '1', '-o', random_file], check=True)
    files = [('demo', studio_session.DEMO), (f'random {os.path.getsize(random_file) / 1e6:.1f} MB', random_file)]

    driver = studio_session.start_chromium()
    worst = 0
    try:
        for name, path in files:
            studio = studio_session.Studio(path)
            try:
                times = []
                for _ in range(options.loads + 1):  # the first load warms the browser up and is not counted
                    page = studio_session.Page(driver, studio.url, until=None)  # timed from the page's own clock
                    page.wait_for_state('ready')
                    times.append((int(page.body('picture-shown-ms')), int(page.body('ready-ms'))))
                counted = [shown for shown, _ in times[1:]]
                ready = [whole for _, whole in times[1:]]
                worst = max(worst, max(counted))
                print(f'{name:>16}: picture shown in {statistics.median(counted):.0f} ms (median of {len(counted)}), '
                      f'{min(counted)} to {max(counted)} ms; first load {times[0][0]} ms; goal {GoalMs} ms; '
                      f'page ready in {statistics.median(ready):.0f} ms')
            finally:
                studio.close()
    finally:
        driver.quit()
    print('within the goal' if worst <= GoalMs else f'over the goal: {worst} ms')


if __name__ == '__main__':
    main()
