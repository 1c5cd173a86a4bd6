#!/usr/bin/python3
"""The studio's page in headless Chromium, against the built `s2draw studio`: it shows the file's
picture and moves the tile cursor; a pixel painted and saved leaves the file byte for byte as the
command-line import of the same picture leaves it; a refusal is shown, tile and lines, and the
file is untouched; a file changed on disk is not overwritten; the page's own PNGs are sound."""
import base64
import os
import struct
import subprocess
import unittest
import zlib
from random import Random

from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

from studio_session import S2DGEN, Page, ScreenFacts, Studio, cli_import, picture_of, read_bytes, start_chromium


class StudioPageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.driver = start_chromium()
        cls.addClassCleanup(cls.driver.quit)

    def setUp(self):
        self.studio = Studio()
        self.addCleanup(self.studio.close)
        self.original = read_bytes(self.studio.file)
        self.facts = ScreenFacts(self.studio.file)
        self.page = Page(self.driver, self.studio.url)

    def original_copy(self):
        """A copy of the file as it was before the page edited it, for the command line to edit."""
        path = os.path.join(self.studio.folder, 'cli.s2d')
        with open(path, 'wb') as file:
            file.write(self.original)
        return path

    def paint(self, x, y, index):
        self.page.pick_color(index)
        self.page.element('tool-pencil').click()
        self.page.click_pixel(x, y)

    def other_index(self, picture, x, y):
        return (picture.getpixel((x, y)) + 1) % 256

    def paint_on_sheet(self, word, k, pixels):
        """Paints byte k of word's cell on the sheet in a colour other than the first pixel's; the
        picture must show it at every pixel. Returns the index painted."""
        picture = picture_of(self.studio.file)
        index = self.other_index(picture, *pixels[0])
        self.page.pick_color(index)
        self.page.element('tool-pencil').click()
        self.page.click_sheet(self.facts.sheet_words.index(word), k)
        color = tuple(picture.getpalette()[3 * index:3 * index + 3])
        self.assertEqual(self.page.shown_colors(pixels), [color] * len(pixels))
        return index

    def test_shows_the_picture_and_moves_the_cursor(self):
        picture = picture_of(self.studio.file).convert('RGB')
        # Inside tiles all over the picture, clear of the marks drawn on tile edges.
        pixels = [(8 * column + 3, 8 * row + 4) for column in range(0, 64, 7) for row in range(0, 64, 5)]
        self.assertEqual(self.page.shown_colors(pixels), [picture.getpixel(p) for p in pixels])
        self.assertEqual(self.page.errors(), [])

        self.assertEqual(self.page.status(), self.facts.status(0, 0))
        self.page.keys('h', Keys.ARROW_UP)  # at the corner: it stays
        self.assertEqual(self.page.status(), self.facts.status(0, 0))
        self.page.keys('l', 'l', 'j', Keys.ARROW_RIGHT, Keys.ARROW_DOWN, Keys.ARROW_DOWN, 'k')
        self.assertEqual(self.page.status(), self.facts.status(3, 2))
        self.page.click_pixel(8 * 40 + 5, 8 * 21 + 1)
        self.assertEqual(self.page.status(), self.facts.status(40, 21))

    def test_the_status_tells_a_pattern_on_the_files_fields(self):
        # The map starts at offset 36 and pattern 0 at 52: word 0's bytes lie on the header and the map.
        fields = os.path.join(self.studio.folder, 'fields.s2d')
        subprocess.run([S2DGEN, '-o', fields, '-e', 'map-field 0', '-e', 'pattern-field 0', '-e', 'color-field 20000'],
                       check=True)
        studio = Studio(fields)
        self.addCleanup(studio.close)
        page = Page(self.driver, studio.url)
        self.assertEqual(page.status(), 'tile 0,0  word 0  pattern at 52  shared with 4094 tiles  on the header and the map')

    def test_a_painted_pixel_saves_as_the_command_line_imports_it(self):
        tile = next(t for t in range(4096) if self.facts.alone(t))
        x, y = 8 * (tile % 64) + 2, 8 * (tile // 64) + 6
        picture = picture_of(self.studio.file)
        index = self.other_index(picture, x, y)
        self.paint(x, y, index)
        self.assertEqual(self.page.body('unsaved'), 'true')

        # Undone and redone, the edit is the same edit.
        self.page.element('undo').click()
        self.assertEqual(self.page.body('unsaved'), 'false')
        self.assertFalse(self.page.asks_before_leaving())
        self.page.element('redo').click()
        self.assertEqual(self.page.body('unsaved'), 'true')
        self.assertTrue(self.page.asks_before_leaving())

        self.assertEqual(self.page.save(), 'saved', self.page.problems())
        self.assertEqual(self.page.body('unsaved'), 'false')
        self.assertFalse(self.page.asks_before_leaving())
        picture.putpixel((x, y), index)
        expected = cli_import(picture, self.original_copy())
        self.assertNotEqual(expected, self.original)
        self.assertEqual(read_bytes(self.studio.file), expected)

    def test_a_stroke_leaves_no_gaps_and_is_undone_whole(self):
        picture = picture_of(self.studio.file).convert('RGB')
        line = [(x, 300) for x in range(201, 219)]
        self.page.pick_color(1)
        self.page.element('tool-pencil').click()
        self.page.drag_pixels(line[0], line[-1])  # one pointer move between the ends
        color = tuple(picture_of(self.studio.file).getpalette()[3:6])
        seen = [p for p in line if p[0] % 8 not in (0, 7)]  # tile edges carry the cursor's and partners' marks
        self.assertNotIn(color, [picture.getpixel(p) for p in seen])
        self.assertEqual(self.page.shown_colors(seen), [color] * len(seen))
        self.page.element('undo').click()
        self.assertEqual(self.page.shown_colors(seen), [picture.getpixel(p) for p in seen])
        self.assertEqual(self.page.body('unsaved'), 'false')

    def test_a_refusal_is_shown_and_the_file_is_untouched(self):
        tile = next(t for t in range(4096) if self.facts.shares[t] > 0)
        column, row = tile % 64, tile // 64
        x, y = 8 * column + 1, 8 * row + 1
        picture = picture_of(self.studio.file)
        index = self.other_index(picture, x, y)
        self.paint(x, y, index)

        self.assertEqual(self.page.save(), 'refused')
        self.assertEqual(self.page.refused_tiles(), [f'{column},{row}'])
        self.assertTrue(any('shares pattern bytes' in line for line in self.page.problems()), self.page.problems())
        self.assertEqual(read_bytes(self.studio.file), self.original)
        self.assertEqual(self.page.body('unsaved'), 'true')  # the edit is kept, to be saved otherwise

        # With allocate the same edit goes in as the command line puts it in.
        self.page.element('allocate').click()
        self.assertEqual(self.page.save(), 'saved', self.page.problems())
        self.assertEqual(self.page.refused_tiles(), [])
        picture.putpixel((x, y), index)
        self.assertEqual(read_bytes(self.studio.file), cli_import(picture, self.original_copy(), '--allocate'))

    def test_a_file_changed_on_disk_is_not_overwritten(self):
        tile = next(t for t in range(4096) if self.facts.alone(t))
        x, y = 8 * (tile % 64) + 2, 8 * (tile // 64) + 3  # clear of the marks on the tile's edges
        picture = picture_of(self.studio.file)
        self.paint(x, y, self.other_index(picture, x, y))
        changed = self.other_index(picture, x + 1, y)
        picture.putpixel((x + 1, y), changed)
        on_disk = cli_import(picture, self.studio.file)  # another writer, after the page read the file

        self.assertEqual(self.page.save(), 'changed')
        self.assertEqual(read_bytes(self.studio.file), on_disk)
        self.assertTrue(self.page.element('reload').is_displayed())
        self.page.element('reload').click()
        self.page.wait_for_state('ready')
        self.assertEqual(self.page.body('unsaved'), 'false')
        self.assertEqual(self.page.shown_colors([(x + 1, y)]), [picture.convert('RGB').getpixel((x + 1, y))])


    def test_a_glyph_painted_on_the_sheet_changes_every_cell_that_shows_it(self):
        # A word on several tiles whose neighbours are on none: its pattern is its own.
        facts = self.facts
        word = next(w for w in facts.sheet_words if facts.count[w] > 1 and w - 1 not in facts.count
                    and w + 1 not in facts.count and facts.clear_of_areas(w))
        tiles = [t for t in range(4096) if facts.words[t] == word]
        k = 8 * 5 + 2
        pixels = [(8 * (t % 64) + 2, 8 * (t // 64) + 5) for t in tiles]
        index = self.paint_on_sheet(word, k, pixels)

        self.assertEqual(self.page.save(), 'saved', self.page.problems())
        after = read_bytes(self.studio.file)
        self.assertEqual(changed_offsets(self.original, after), [facts.pattern_base + 32 * word + k])
        self.assertEqual(after[facts.pattern_base + 32 * word + k], index)

    def test_a_glyph_painted_in_the_half_that_the_next_word_shows_changes_both(self):
        # Two neighbouring words on the map, and no others that read their bytes.
        facts = self.facts
        word = next(w for w in facts.sheet_words if w + 1 in facts.count and w - 1 not in facts.count
                    and w + 2 not in facts.count and facts.clear_of_areas(w) and facts.clear_of_areas(w + 1))
        k = 8 * 6 + 3  # in the lower half: byte 8 * 2 + 3 of the next word's pattern
        pixels = [(8 * (t % 64) + 3, 8 * (t // 64) + (6 if facts.words[t] == word else 2))
                  for t in range(4096) if facts.words[t] in (word, word + 1)]
        self.paint_on_sheet(word, k, pixels)

        self.assertEqual(self.page.save(), 'saved', self.page.problems())
        self.assertEqual(changed_offsets(self.original, read_bytes(self.studio.file)), [facts.pattern_base + 32 * word + k])

    def test_a_sheet_tile_placed_on_a_cell_is_a_map_edit(self):
        facts = self.facts
        tile = next(t for t in range(4096) if facts.alone(t))
        word = next(w for w in facts.sheet_words if w != facts.words[tile])
        shown = next(t for t in range(4096) if facts.words[t] == word)
        self.page.element('tool-place').click()
        self.page.click_sheet(facts.sheet_words.index(word), 0)
        self.page.click_pixel(8 * (tile % 64) + 4, 8 * (tile // 64) + 4)
        self.assertTrue(self.page.status().startswith(
            f'tile {tile % 64},{tile // 64}  word {word}  pattern at {facts.pattern_base + 32 * word}'), self.page.status())
        picture = picture_of(self.studio.file).convert('RGB')
        inside = [(x, y) for x in range(1, 7) for y in range(1, 7)]  # clear of the cursor's frame
        self.assertEqual(self.page.shown_colors([(8 * (tile % 64) + x, 8 * (tile // 64) + y) for x, y in inside]),
                         [picture.getpixel((8 * (shown % 64) + x, 8 * (shown // 64) + y)) for x, y in inside])

        self.assertEqual(self.page.save(), 'saved', self.page.problems())
        after = read_bytes(self.studio.file)
        at = facts.map_span[0] + 2 * tile
        self.assertEqual(changed_offsets(self.original, after), [o for o in (at, at + 1) if self.original[o] != after[o]])
        self.assertEqual(after[at:at + 2], bytes([word >> 8, word & 255]))
        self.assertEqual(self.page.status(), ScreenFacts(self.studio.file).status(tile % 64, tile // 64))

    def test_an_edited_colour_changes_the_colour_table_only(self):
        picture = picture_of(self.studio.file)
        x, y = 100, 100
        index = picture.getpixel((x, y))
        self.page.driver.execute_script(
            'arguments[0].dispatchEvent(new MouseEvent("dblclick", {bubbles: true}))',
            self.page.driver.find_element(By.CSS_SELECTOR, f'#palette [data-index="{index}"]'))
        at = self.facts.color_span[0] + 2 * index
        red = 0x1f ^ (self.original[at + 1] & 0x1f)  # another red; bits 0-4 of the word's low byte
        field = self.page.element('color-r')
        field.clear()
        field.send_keys(str(8 * red), Keys.TAB)  # the field's change event
        self.assertEqual(self.page.shown_colors([(x, y)])[0][0], 8 * red)
        self.assertEqual(self.page.body('unsaved'), 'true')

        self.assertEqual(self.page.save(), 'saved', self.page.problems())
        after = read_bytes(self.studio.file)
        self.assertEqual(changed_offsets(self.original, after), [at + 1])
        self.assertEqual(after[at + 1] & 0x1f, red)


    def test_one_save_of_several_kinds_is_one_import_of_them(self):
        facts = self.facts
        placed, painted = [t for t in range(4096) if facts.alone(t)][:2]
        word = next(w for w in facts.sheet_words if w != facts.words[placed])
        picture = picture_of(self.studio.file)
        x, y = 8 * (painted % 64) + 4, 8 * (painted // 64) + 4
        index = self.other_index(picture, x, y)
        self.page.element('tool-place').click()
        self.page.click_sheet(facts.sheet_words.index(word), 0)
        self.page.click_pixel(8 * (placed % 64) + 4, 8 * (placed // 64) + 4)
        self.paint(x, y, index)
        self.page.driver.execute_script(
            'arguments[0].dispatchEvent(new MouseEvent("dblclick", {bubbles: true}))',
            self.page.driver.find_element(By.CSS_SELECTOR, f'#palette [data-index="{index}"]'))
        palette = picture.getpalette()[:768]
        palette[3 * index] ^= 0xf8  # another red
        field = self.page.element('color-r')
        field.clear()
        field.send_keys(str(palette[3 * index]), Keys.TAB)

        self.assertEqual(self.page.save(), 'saved', self.page.problems())
        # The command line: the same map, colours and picture in one import.
        shown = next(t for t in range(4096) if facts.words[t] == word)
        for k in range(64):
            source = (8 * (shown % 64) + k % 8, 8 * (shown // 64) + k // 8)
            picture.putpixel((8 * (placed % 64) + k % 8, 8 * (placed // 64) + k // 8), picture.getpixel(source))
        picture.putpixel((x, y), index)
        picture.putpalette(palette)
        words = list(facts.words)
        words[placed] = word
        folder = self.studio.folder
        with open(f'{folder}/map.csv', 'w') as file:
            file.writelines(','.join(map(str, words[row * 64:row * 64 + 64])) + '\n' for row in range(64))
        with open(f'{folder}/colors.hex', 'w') as file:
            file.writelines(bytes(palette[i:i + 3]).hex() + '\n' for i in range(0, 768, 3))
        expected = cli_import(picture, self.original_copy(), '--map', f'{folder}/map.csv',
                              '--palette-file', f'{folder}/colors.hex')
        self.assertEqual(read_bytes(self.studio.file), expected)

    def test_a_refused_pixel_saved_with_a_placed_tile_changes_nothing(self):
        facts = self.facts
        placed = next(t for t in range(4096) if facts.alone(t))
        word = next(w for w in facts.sheet_words if w != facts.words[placed])
        refused = next(t for t in range(4096) if facts.shares[t] > 0 and t != placed)
        column, row = refused % 64, refused // 64
        x, y = 8 * column + 1, 8 * row + 1
        self.page.element('tool-place').click()
        self.page.click_sheet(facts.sheet_words.index(word), 0)
        self.page.click_pixel(8 * (placed % 64) + 4, 8 * (placed // 64) + 4)
        self.paint(x, y, self.other_index(picture_of(self.studio.file), x, y))

        # The map edit alone would go in; with the refused pixel, neither does.
        self.assertEqual(self.page.save(), 'refused')
        self.assertEqual(read_bytes(self.studio.file), self.original)
        self.assertEqual(self.page.refused_tiles(), [f'{column},{row}'])
        problems = self.page.problems()
        self.assertTrue(problems and all(line.startswith('picture: ') for line in problems), problems)
        self.assertTrue(any('shares pattern bytes' in line for line in problems), problems)
        self.assertIn('the file is as it was', self.page.element('message').text)
        self.assertEqual(self.page.body('unsaved'), 'true')

        # Both are kept: with allocate they go in together.
        self.page.element('allocate').click()
        self.assertEqual(self.page.save(), 'saved', self.page.problems())
        at = facts.map_span[0] + 2 * placed
        self.assertEqual(read_bytes(self.studio.file)[at:at + 2], bytes([word >> 8, word & 255]))
        self.assertEqual(self.page.body('unsaved'), 'false')


def changed_offsets(before, after):
    """The 0-based offsets at which two files differ (a longer one differs at each added byte)."""
    return [o for o in range(max(len(before), len(after))) if before[o:o + 1] != after[o:o + 1]]


class PngEncoderTest(unittest.TestCase):
    """The page's PNG encoder, run in the page, read back by the test's own chunk walk and zlib."""

    @classmethod
    def setUpClass(cls):
        cls.driver = start_chromium()
        cls.addClassCleanup(cls.driver.quit)
        studio = Studio()
        cls.addClassCleanup(studio.close)
        Page(cls.driver, studio.url, until=None)  # the modules are the origin's: the file need not load

    def encode(self, width, height, indices, palette):
        encoded = self.driver.execute_async_script('''
            const [width, height, indices, palette, done] = arguments;
            const bytes = (text) => Uint8Array.from(atob(text), (c) => c.charCodeAt(0));
            import('/pngEncoder.js').then(({ encodeIndexedPng }) => {
                const png = encodeIndexedPng(width, height, bytes(indices), bytes(palette));
                let text = '';
                for (const byte of png) text += String.fromCharCode(byte);
                done(btoa(text));
            });''', width, height, base64.b64encode(indices).decode(), base64.b64encode(palette).decode())
        return base64.b64decode(encoded)

    def test_chunks_checksums_and_pixels(self):
        random = Random(5)
        pictures = {
            'flat': (512, 512, lambda x, y: 7),  # runs as long as a match goes
            'rows': (512, 512, lambda x, y: (y // 3) & 255),  # the row above, again and again
            'tiles': (512, 512, lambda x, y: 1 if y % 8 == 0 else ((x // 8) * 5 + (y // 8) * 3) & 255),
            'noise': (300, 200, lambda x, y: random.randrange(256)),  # literals alone, all 256 of them
            'one pixel': (1, 1, lambda x, y: 200),
        }
        palette = bytes((i * 5) & 0xf8 for i in range(768))
        for name, (width, height, pixel) in pictures.items():
            with self.subTest(name):
                indices = bytes(pixel(x, y) for y in range(height) for x in range(width))
                png = self.encode(width, height, indices, palette)
                self.assertEqual(png[:8], b'\x89PNG\r\n\x1a\n')
                chunks, at = {}, 8
                while at < len(png):
                    length, kind = struct.unpack('>I4s', png[at:at + 8])
                    data = png[at + 8:at + 8 + length]
                    (crc,) = struct.unpack('>I', png[at + 8 + length:at + 12 + length])
                    self.assertEqual(crc, zlib.crc32(kind + data), kind)
                    chunks[kind] = data
                    at += 12 + length
                self.assertEqual(list(chunks), [b'IHDR', b'PLTE', b'IDAT', b'IEND'])
                self.assertEqual(chunks[b'IHDR'], struct.pack('>IIBBBBB', width, height, 8, 3, 0, 0, 0))
                self.assertEqual(chunks[b'PLTE'], palette)
                rows = zlib.decompress(chunks[b'IDAT'])  # checks the Adler-32 too
                self.assertEqual(rows, b''.join(b'\0' + indices[y * width:(y + 1) * width] for y in range(height)))
                if name not in ('noise', 'one pixel'):
                    self.assertLess(len(chunks[b'IDAT']), len(rows) // 20, 'a picture of runs takes little room')


if __name__ == '__main__':
    unittest.main()
