// What the page edits: the picture's colour indices, the 256 colours, the map words and the pattern
// bytes that the tile sheet shows, each beside the value that the file holds. Never RGB: what is
// painted is an index, so that what import receives is what the page shows.
//
// Pattern bytes are counted from the pattern base, so byte 32 W + k is byte k of word W's pattern;
// a glyph painted on the sheet is a pattern byte, and so it changes every tile that reads that
// byte, tiles of the neighbouring word included.

import { Edit } from './history.js';
import {
    CellSize, ColorCount, ImageSide, MapTiles, PatternBytes, PatternUnit, TileCount, WordCount,
    WordIndex, pixelOfTile, tileOfPixel, wordsReading,
} from './screen.js';

export const SheetColumns = 16;  // as the tiles command lays out its sheet
const OverlapAreas = ['header', 'map', 'colors'];

export class ScreenDocument extends EventTarget {
    // indices and palette from the API; tiles: the facts of /api/tiles, in map order; areas: the
    // 0-based [start, end) of the header, the map and the colour table, as info --json gives them.
    constructor({ indices, palette, tiles, areas }) {
        super();
        this.indices = indices;
        this.palette = palette;
        this.facts = tiles;
        this.areas = OverlapAreas.map((name) => ({ name, span: areas[name] })).filter((area) => area.span);
        this.words = Uint16Array.from(tiles, (fact) => fact.word);
        this.patternBase = tiles[0].pattern[0] - PatternUnit * tiles[0].word;
        this.index = new WordIndex(this.words);
        // The sheet of the file as it was read: a word placed away stays there, to be placed back.
        this.sheetWords = this.index.distinctWords();
        this.patterns = new Uint8Array(PatternUnit * WordCount + PatternUnit);
        for (const word of this.sheetWords) {
            const tile = this.index.tilesWith(word)[0];
            for (let k = 0; k < PatternBytes; ++k) this.patterns[PatternUnit * word + k] = indices[pixelOfTile(tile, k)];
        }
        this.base = { palette: palette.slice(), words: this.words.slice(), patterns: this.patterns.slice() };
        this.pending = null;
    }

    // ---- reading

    word(tile) { return this.words[tile]; }
    patternOffset(tile) { return this.patternBase + PatternUnit * this.words[tile]; }
    partners(tile) { return this.index.partners(tile, this.words[tile]); }
    // The areas that the tile's pattern bytes lie on ('header', 'map', 'colors'), in that order: an
    // edit there would change the file's own fields, as info --tiles tells in its overlaps.
    overlaps(tile) {
        const start = this.patternOffset(tile), end = start + PatternBytes;
        return this.areas.filter(({ span }) => start < span[1] && span[0] < end).map(({ name }) => name);
    }
    glyph(word) { return this.patterns.subarray(PatternUnit * word, PatternUnit * word + PatternBytes); }
    color(index) { return this.palette.subarray(3 * index, 3 * index + 3); }

    // ---- editing: every change goes into the edit begun, then the views are told

    begin(what) {
        this.pending = new Edit(what);
        this.told = { tiles: new Set(), sheet: false, colors: false, words: false };
    }

    // The edit, or null when it changed nothing.
    finish() {
        const edit = this.pending;
        this.pending = null;
        return edit && !edit.empty ? edit : null;
    }

    // points: [{x, y}, ...], told to the views once.
    paintPixels(points, value) {
        for (const { x, y } of points) this.#set('pixel', y * ImageSide + x, value);
        this.#tell();
    }

    // Byte k of word's pattern: every tile that reads it shows it.
    paintPattern(word, k, value) {
        const offset = PatternUnit * word + k;
        this.#set('byte', offset, value);
        for (const reader of wordsReading(offset)) {
            for (const tile of this.index.tilesWith(reader)) this.#set('pixel', pixelOfTile(tile, offset - PatternUnit * reader), value);
        }
        this.#tell();
    }

    // A map edit: the tile shows word's pattern.
    place(tile, word) {
        this.#set('word', tile, word);
        const glyph = this.glyph(word);
        for (let k = 0; k < PatternBytes; ++k) this.#set('pixel', pixelOfTile(tile, k), glyph[k]);
        this.#tell();
    }

    // rgb: three bytes, each a 5-bit component x 8.
    setColor(index, rgb) {
        rgb.forEach((component, c) => this.#set('color', 3 * index + c, component & 0xf8));
        this.#tell();
    }

    // Undo (side 'before') or redo (side 'after') of a finished edit.
    apply(edit, side) {
        this.told = { tiles: new Set(), sheet: false, colors: false, words: false };
        for (const change of edit.changes.values()) this.#store(change.store, change.key, change[side]);
        this.#tell();
    }

    #set(store, key, value) {
        const before = this.#read(store, key);
        this.pending?.record(store, key, before, value);
        this.#store(store, key, value);
    }

    #read(store, key) {
        switch (store) {
        case 'pixel': return this.indices[key];
        case 'byte': return this.patterns[key];
        case 'word': return this.words[key];
        default: return this.palette[key];
        }
    }

    #store(store, key, value) {
        switch (store) {
        case 'pixel':
            this.indices[key] = value;
            this.told.tiles.add(tileOfPixel(key % ImageSide, Math.floor(key / ImageSide)));
            break;
        case 'byte':
            this.patterns[key] = value;
            this.told.sheet = true;
            break;
        case 'word':
            this.words[key] = value;
            this.told.words = true;
            this.told.sheet = true;
            break;
        default:
            this.palette[key] = value;
            this.told.colors = true;
        }
    }

    #tell() {
        if (this.told.words) this.index = new WordIndex(this.words);
        this.dispatchEvent(new CustomEvent('change', { detail: this.told }));
        this.told = { tiles: new Set(), sheet: false, colors: false, words: false };
    }

    // ---- what differs from the file, and the bodies that put it there

    // The kinds that differ, all saved in one plan: the colours first, so that the pixels are
    // matched against the new colour table; the map before the sheet, so that the sheet holds the
    // distinct words that the file then has; the picture last, over what the others made.
    unsavedKinds() {
        const kinds = [];
        if (!sameBytes(this.palette, this.base.palette)) kinds.push('palette');
        if (!sameBytes(this.words, this.base.words)) kinds.push('map');
        if (this.index.distinctWords().some((word) => this.#patternChanged(word))) kinds.push('tiles');
        if (this.#pictureOffPatterns()) kinds.push('picture');
        return kinds;
    }

    #patternChanged(word) {
        const start = PatternUnit * word;
        for (let at = start; at < start + PatternBytes; ++at) if (this.patterns[at] !== this.base.patterns[at]) return true;
        return false;
    }

    // Whether some pixel differs from what its tile's pattern gives: an edit of the picture itself.
    #pictureOffPatterns() {
        for (let tile = 0; tile < TileCount; ++tile) {
            const glyph = this.glyph(this.words[tile]);
            for (let k = 0; k < PatternBytes; ++k) if (this.indices[pixelOfTile(tile, k)] !== glyph[k]) return true;
        }
        return false;
    }

    // The palette file of kind hex: one RRGGBB a line.
    paletteHex() {
        const lines = [];
        for (let index = 0; index < ColorCount; ++index) {
            lines.push([...this.color(index)].map((c) => c.toString(16).padStart(2, '0')).join(''));
        }
        return lines.join('\n') + '\n';
    }

    // The map as the map command writes it: 64 lines of 64 decimal words.
    mapCsv() {
        const lines = [];
        for (let row = 0; row < MapTiles; ++row) lines.push(Array.from(this.words.subarray(row * MapTiles, (row + 1) * MapTiles)).join(','));
        return lines.join('\n') + '\n';
    }

    // The sheet of the map's distinct words as the tiles command lays it out: ascending, 16 cells a
    // row, the cells past the last of index 0.
    sheet() {
        const words = this.index.distinctWords();
        const width = SheetColumns * CellSize;
        const height = Math.ceil(words.length / SheetColumns) * CellSize;
        const indices = new Uint8Array(width * height);
        words.forEach((word, cell) => {
            const left = (cell % SheetColumns) * CellSize;
            const top = Math.floor(cell / SheetColumns) * CellSize;
            const glyph = this.glyph(word);
            for (let k = 0; k < PatternBytes; ++k) indices[(top + Math.floor(k / CellSize)) * width + left + (k % CellSize)] = glyph[k];
        });
        return { width, height, indices };
    }

    // The file now holds what the page sent of this kind.
    landed(kind) {
        if (kind === 'palette') this.base.palette = this.palette.slice();
        if (kind === 'map') this.base.words = this.words.slice();
        if (kind === 'tiles') this.base.patterns = this.patterns.slice();
    }
}

function sameBytes(a, b) {
    for (let i = 0; i < a.length; ++i) if (a[i] !== b[i]) return false;
    return true;
}
