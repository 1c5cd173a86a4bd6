// The tile cursor: where it is, how keys move it, and its status line, which reads as the
// terminal viewer's inspector so that both tell a tile the same way.

import { MapTiles, tileAt } from './screen.js';

// Arrows and the vi keys, as the terminal viewer takes them.
const Moves = {
    ArrowLeft: [-1, 0], h: [-1, 0],
    ArrowRight: [1, 0], l: [1, 0],
    ArrowUp: [0, -1], k: [0, -1],
    ArrowDown: [0, 1], j: [0, 1],
};

const AreaNames = { header: 'the header', map: 'the map', colors: 'the colour table' };

const clamp = (value) => Math.max(0, Math.min(MapTiles - 1, value));

export class TileCursor {
    constructor() {
        this.column = 0;
        this.row = 0;
    }

    get tile() { return tileAt(this.column, this.row); }

    // Whether it moved: at an edge it stays.
    moveTo(column, row) {
        const [c, r] = [clamp(column), clamp(row)];
        if (c === this.column && r === this.row) return false;
        [this.column, this.row] = [c, r];
        return true;
    }

    // The move that a key asks for, or null for a key that is not a move.
    static moveOf(key) {
        return Moves[key] ?? null;
    }

    // `tile C,R  word W  pattern at OFFSET`, then `shared with N tiles` when other tiles read some
    // of its pattern bytes, and `on the map and the colour table` when it lies on the file's fields.
    status(document) {
        const tile = this.tile;
        const parts = [`tile ${this.column},${this.row}`, `word ${document.word(tile)}`, `pattern at ${document.patternOffset(tile)}`];
        const partners = document.partners(tile).length;
        if (partners > 0) parts.push(`shared with ${partners} tile${partners === 1 ? '' : 's'}`);
        const areas = document.overlaps(tile).map((area) => AreaNames[area]);
        if (areas.length > 0) parts.push(`on ${areas.length > 1 ? `${areas.slice(0, -1).join(', ')} and ` : ''}${areas.at(-1)}`);
        return parts.join('  ');
    }
}
