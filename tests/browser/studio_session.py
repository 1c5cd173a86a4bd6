"""What the browser tests of the studio share: the built `s2draw studio` on a copy of a screen file,
headless Chromium driven through Selenium on its page, and the test's own reading of the file.

Runs under Debian's /usr/bin/python3, which has Debian's selenium. Every wait is for an event (the
server's one line, a page state, a file's change), never for a time: WebDriverWait's limit only
bounds how long a broken page is waited for before it fails.
"""
import io
import json
import os
import shutil
import signal
import subprocess
import tempfile

from PIL import Image
from selenium import webdriver
from selenium.webdriver.chrome.options import Options
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.actions.action_builder import ActionBuilder
from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import WebDriverWait

S2DRAW = os.environ.get('S2DRAW', 'build/s2draw')
S2DGEN = os.environ.get('S2DGEN', os.path.join(os.path.dirname(S2DRAW), 'tools', 's2dgen'))
SOURCE_DIR = os.environ.get('S2DRAW_SOURCE_DIR', '.')
DEMO = os.path.join(SOURCE_DIR, 'samples', 'demo.s2d')
PAGE_WAIT = 60  # seconds before a page that never gets there fails the test


def run_s2draw(*args, cwd=None, data=None):
    """Runs the built program; fails the test on any exit status but 0."""
    return subprocess.run([S2DRAW, *args], cwd=cwd, input=data, capture_output=True, check=True).stdout


def read_bytes(path):
    with open(path, 'rb') as file:
        return file.read()


class ScreenFacts:
    """The test's own reading of a screen file: the places and areas from `info --json`, the map
    words read from the file's bytes (two bytes each, high first), each tile's pattern offset, how
    many other tiles read its pattern bytes (a word that differs by at most 1) and which of the
    file's fields its pattern lies on."""

    AreaNames = [('header', 'the header'), ('map', 'the map'), ('colors', 'the colour table')]

    def __init__(self, path):
        info = json.loads(run_s2draw('info', '--json', path))
        data = read_bytes(path)
        self.areas = info['areas']
        start = self.areas['map'][0]
        padded = data + bytes(2 * 4096)
        self.words = [padded[start + 2 * t] * 256 + padded[start + 2 * t + 1] for t in range(4096)]
        self.pattern_base = info['pattern_base']
        self.map_span = tuple(self.areas['map'])
        self.color_span = tuple(self.areas['colors'])
        count = {}
        for word in self.words:
            count[word] = count.get(word, 0) + 1
        self.shares = [count[w] - 1 + count.get(w - 1, 0) + count.get(w + 1, 0) for w in self.words]
        self.count = count
        self.sheet_words = sorted(count)  # the tile sheet's cells

    def pattern_offset(self, tile):
        return self.pattern_base + 32 * self.words[tile]

    def overlaps(self, word):
        start = self.pattern_base + 32 * word
        return [name for key, name in self.AreaNames if start < self.areas[key][1] and self.areas[key][0] < start + 64]

    def status(self, column, row):
        tile = row * 64 + column
        parts = [f'tile {column},{row}', f'word {self.words[tile]}', f'pattern at {self.pattern_offset(tile)}']
        if self.shares[tile]:
            parts.append(f'shared with {self.shares[tile]} tile{"" if self.shares[tile] == 1 else "s"}')
        areas = self.overlaps(self.words[tile])
        if areas:
            parts.append('on ' + (', '.join(areas[:-1]) + ' and ' if len(areas) > 1 else '') + areas[-1])
        return '  '.join(parts)

    def clear_of_areas(self, word):
        """Whether the word's pattern lies on none of the header, the map and the colour table."""
        return not self.overlaps(word)

    def alone(self, tile):
        """Whether an edit of the tile changes no other tile and no other area of the file."""
        return self.shares[tile] == 0 and self.clear_of_areas(self.words[tile])


def picture_of(path):
    """convert's indexed PNG of a screen file, as a PIL image."""
    return Image.open(io.BytesIO(run_s2draw('convert', '-o', '-', path)))


def cli_import(picture, screen_file, *options):
    """What the command line makes of a picture: import --in-place into screen_file."""
    folder = os.path.dirname(screen_file)
    picture.save(os.path.join(folder, 'cli.png'))
    run_s2draw('import', '-q', *options, os.path.join(folder, 'cli.png'), screen_file, '--in-place')
    return read_bytes(screen_file)


class Studio:
    """`s2draw studio` on a copy of a screen file in a folder of its own."""

    def __init__(self, source=DEMO):
        self.folder = tempfile.mkdtemp(prefix='s2draw-studio-')
        self.file = os.path.join(self.folder, 'screen.s2d')
        shutil.copyfile(source, self.file)
        self.server = subprocess.Popen([S2DRAW, 'studio', self.file, '--port', '0'], stdout=subprocess.PIPE, text=True)
        self.url = self.server.stdout.readline().strip()  # the server's one line: it listens
        if not self.url.startswith('http://127.0.0.1:'):
            self.close()
            raise RuntimeError(f'studio printed {self.url!r}')

    def close(self):
        """Ends the server as a user's SIGTERM does: it must end of itself, with status 0."""
        self.server.send_signal(signal.SIGTERM)
        status = self.server.wait()
        self.server.stdout.close()
        shutil.rmtree(self.folder, ignore_errors=True)
        if status != 0:
            raise AssertionError(f'studio ended with status {status}')


class Chromium(webdriver.Chrome):
    """Headless Chromium in a profile folder of its own, which goes when it quits (each run would
    otherwise leave some megabytes behind in the temporary folder)."""

    def __init__(self):
        self.profile = tempfile.mkdtemp(prefix='s2draw-chromium-')
        options = Options()
        options.binary_location = os.environ.get('CHROMIUM', shutil.which('chromium') or '/usr/bin/chromium')
        for flag in ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
                     '--disable-component-update', '--disable-sync', '--window-size=1700,1300']:
            options.add_argument(flag)
        options.add_argument('--user-data-dir=' + self.profile)
        if hasattr(os, 'geteuid') and os.geteuid() == 0:
            options.add_argument('--no-sandbox')  # Chromium will not start as root without it
        options.set_capability('goog:loggingPrefs', {'browser': 'ALL'})
        driver_path = os.environ.get('CHROMEDRIVER', shutil.which('chromedriver') or '/usr/bin/chromedriver')
        try:
            super().__init__(service=Service(driver_path), options=options)
        except BaseException:
            shutil.rmtree(self.profile, ignore_errors=True)
            raise

    def quit(self):
        try:
            super().quit()
        finally:
            shutil.rmtree(self.profile, ignore_errors=True)


def start_chromium():
    return Chromium()


class Page:
    """The studio's page in the browser, with the reads and gestures that the tests use."""

    def __init__(self, driver, url, until='ready'):
        self.driver = driver
        driver.get_log('browser')  # what an earlier page logged is not this page's
        driver.get(url)
        if until:
            self.wait_for_state(until)

    def element(self, id):
        return self.driver.find_element(By.ID, id)

    def wait_for(self, condition):
        return WebDriverWait(self.driver, PAGE_WAIT).until(lambda driver: condition())

    def body(self, name):
        return self.driver.find_element(By.TAG_NAME, 'body').get_attribute('data-' + name)

    def wait_for_state(self, state):
        self.wait_for(lambda: self.body('state') in (state, 'failed'))
        assert self.body('state') == state, self.element('message').text

    def status(self):
        return self.element('status').text

    def placement(self):
        """Where the picture lies on its canvas: zoom, origin x and y, and the canvas's viewport place."""
        return self.driver.execute_script('''
            const canvas = document.getElementById('picture');
            const box = canvas.getBoundingClientRect();
            return [Number(canvas.dataset.zoom), Number(canvas.dataset.originX), Number(canvas.dataset.originY),
                    box.left, box.top];''')

    def shown_colors(self, pixels):
        """The canvas's colour at the centre of each picture pixel (x, y), as (R, G, B)."""
        return [tuple(c) for c in self.driver.execute_script('''
            const canvas = document.getElementById('picture');
            const zoom = Number(canvas.dataset.zoom), left = Number(canvas.dataset.originX), top = Number(canvas.dataset.originY);
            const context = canvas.getContext('2d');
            return arguments[0].map(([x, y]) => Array.from(
                context.getImageData(left + x * zoom + Math.floor(zoom / 2), top + y * zoom + Math.floor(zoom / 2), 1, 1).data.slice(0, 3)));
            ''', [list(p) for p in pixels])]

    def click_pixel(self, x, y):
        """A real click (through the browser's input) on the centre of picture pixel (x, y)."""
        zoom, origin_x, origin_y, left, top = self.placement()
        self._click(left + origin_x, top + origin_y, zoom, x, y)

    def click_sheet(self, cell, k):
        """A real click on pixel k (0 ... 63, row by row) of the sheet's cell (16 cells a row)."""
        canvas = self.element('sheet')
        self.driver.execute_script('arguments[0].scrollIntoView({block: "center"})', canvas)
        box = self.driver.execute_script('return arguments[0].getBoundingClientRect()', canvas)
        zoom = int(canvas.get_attribute('data-zoom'))
        self._click(box['left'], box['top'], zoom, 8 * (cell % 16) + k % 8, 8 * (cell // 16) + k // 8)

    def drag_pixels(self, start, end):
        """A real drag with the left button from one picture pixel to another, in one move."""
        zoom, origin_x, origin_y, left, top = self.placement()
        at = lambda x, y: (int(left + origin_x + x * zoom + zoom / 2), int(top + origin_y + y * zoom + zoom / 2))
        actions = ActionBuilder(self.driver, duration=0)  # no pointer events between the two places
        actions.pointer_action.move_to_location(*at(*start))
        actions.pointer_action.pointer_down()
        actions.pointer_action.move_to_location(*at(*end))
        actions.pointer_action.pointer_up()
        actions.perform()

    def _click(self, left, top, zoom, x, y):
        assert zoom >= 2, 'a pixel narrower than two canvas pixels cannot be hit for sure'
        actions = ActionBuilder(self.driver)
        actions.pointer_action.move_to_location(int(left + x * zoom + zoom / 2), int(top + y * zoom + zoom / 2))
        actions.pointer_action.click()
        actions.perform()

    def asks_before_leaving(self):
        """Whether the page's beforeunload handler holds the page (the browser then asks)."""
        return self.driver.execute_script('''
            const event = new Event('beforeunload', { cancelable: true });
            window.dispatchEvent(event);
            return event.defaultPrevented;''')

    def keys(self, *keys):
        ActionChains(self.driver).send_keys(*keys).perform()

    def pick_color(self, index):
        self.driver.find_element(By.CSS_SELECTOR, f'#palette [data-index="{index}"]').click()

    def save(self):
        """Clicks Save and answers how it ended: saved, refused, changed, failed or nothing."""
        self.driver.execute_script('delete document.body.dataset.save')
        self.element('save').click()
        self.wait_for(lambda: self.body('save') is not None)
        if self.body('save') == 'saved':
            self.wait_for_state('ready')  # the file read anew
        return self.body('save')

    def refused_tiles(self):
        return self.element('picture').get_attribute('data-refused').split()

    def problems(self):
        return [item.text for item in self.element('problems').find_elements(By.TAG_NAME, 'li')]

    def errors(self):
        """What the page logged as severe: a failed load, a refused script or style, an error."""
        return [entry['message'] for entry in self.driver.get_log('browser') if entry['level'] == 'SEVERE']
