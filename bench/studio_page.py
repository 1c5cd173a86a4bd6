#!/usr/bin/python3
"""The studio's page in headless Chromium against the built `s2draw studio`, on the demo and on a
random screen file of 2 MB:
- how soon the page shows the picture (goal: 300 ms from the start of the page's load), each file
  loaded LOADS times; the time is the page's own, performance.now() (counted from the navigation's
  start) in the first frame that holds the picture; beside it, when the whole page is ready (the
  tiles' facts, the sheet and the palette too);
- a save's round trip (goal: at most twice the command line's import of the same picture): a
  pixel painted and saved SAVES times, from the click to the answer of the last request (the PNG
  made in the page, sent, planned and written), against `s2draw import --allocate --in-place` of
  the same pictures run as a process, in alternate turns.

    bench/studio_page.py [--build build] [--loads 20] [--saves 10]

Run from the project's folder after a build; it needs chromium, chromedriver and python3-selenium
(scripts/setup.sh installs them). Not part of ctest: figures, never the verdict of a test.
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'tests', 'browser'))

LoadGoalMs = 300
SaveGoal = 2  # times the command line's import


def spread(values):
    return f'{statistics.median(values):.0f} ms (median of {len(values)}, {min(values):.0f} to {max(values):.0f})'


def time_loads(session, driver, studio, loads):
    shown, ready = [], []
    for turn in range(loads + 1):  # the first load warms the browser up and is not counted
        page = session.Page(driver, studio.url, until=None)  # timed from the page's own clock
        page.wait_for_state('ready')
        if turn > 0:
            shown.append(int(page.body('picture-shown-ms')))
            ready.append(int(page.body('ready-ms')))
    return shown, ready


def time_saves(session, driver, studio, saves):
    """The page's saves of one pixel, each followed by the command line's import of the same picture
    into a copy of the file as it was before that save."""
    page = session.Page(driver, studio.url)
    page.element('allocate').click()
    page.element('tool-pencil').click()
    before = os.path.join(studio.folder, 'before.s2d')
    picture_path = os.path.join(studio.folder, 'picture.png')
    x, y = 123, 45
    page_ms, command_ms = [], []
    for turn in range(saves):
        shutil.copyfile(studio.file, before)
        picture = session.picture_of(studio.file)
        index = (picture.getpixel((x, y)) + 1) % 256
        page.pick_color(index)
        page.click_pixel(x, y)
        # The painted pixel on screen first, as a person's click on Save comes after it.
        driver.execute_async_script('requestAnimationFrame(() => requestAnimationFrame(arguments[0]))')
        assert page.save() == 'saved', page.problems()
        page_ms.append(float(page.body('save-ms')))
        picture.putpixel((x, y), index)
        picture.save(picture_path)
        started = time.perf_counter()
        subprocess.run([session.S2DRAW, 'import', '-q', '--allocate', picture_path, before, '--in-place'], check=True)
        command_ms.append(1000 * (time.perf_counter() - started))
    return page_ms, command_ms


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('--build', default='build')
    parser.add_argument('--loads', type=int, default=20)
    parser.add_argument('--saves', type=int, default=10)
    options = parser.parse_args()
    os.environ.setdefault('S2DRAW', os.path.join(options.build, 's2draw'))
    os.environ.setdefault('S2DRAW_SOURCE_DIR', '.')
    import studio_session as session  # reads S2DRAW when it is imported

    folder = tempfile.mkdtemp(prefix='s2draw-bench-')
    random_file = os.path.join(folder, 'random.s2d')
    subprocess.run([os.path.join(options.build, 'tools', 's2dgen'), '--random', '1', '-o', random_file], check=True)
    files = [('demo', session.DEMO), (f'random {os.path.getsize(random_file) / 1e6:.1f} MB', random_file)]

    driver = session.start_chromium()
    within = True
    try:
        for name, path in files:
            studio = session.Studio(path)
            try:
                shown, ready = time_loads(session, driver, studio, options.loads)
                page_ms, command_ms = time_saves(session, driver, studio, options.saves)
            finally:
                studio.close()
            ratio = statistics.median(page_ms) / statistics.median(command_ms)
            within = within and max(shown) <= LoadGoalMs and ratio <= SaveGoal
            print(f'{name}:')
            print(f'  picture shown in {spread(shown)}, goal {LoadGoalMs} ms; page ready in {spread(ready)}')
            print(f'  save of a pixel in {spread(page_ms)}; import --in-place in {spread(command_ms)}; '
                  f'ratio {ratio:.2f}, goal {SaveGoal} or less')
    finally:
        driver.quit()
        shutil.rmtree(folder, ignore_errors=True)
    print('within the goals' if within else 'over a goal')


if __name__ == '__main__':
    main()
