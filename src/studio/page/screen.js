// The shape of a screen file's picture, as the page needs it: 64 x 64 tiles of 8 x 8 pixels, a
// map word per tile that counts its pattern's place in 32-byte units (so the patterns of two
// neighbouring words overlap by half), and 256 colours.

export const MapTiles = 64;
export const TileCount = MapTiles * MapTiles;  // row-major: tile = row * 64 + column
export const CellSize = 8;
export const ImageSide = MapTiles * CellSize;  // 512
export const PatternBytes = CellSize * CellSize;
export const PatternUnit = 32;
export const ColorCount = 256;
export const WordCount = 65536;

export const tileColumn = (tile) => tile % MapTiles;
export const tileRow = (tile) => Math.floor(tile / MapTiles);
export const tileAt = (column, row) => row * MapTiles + column;
export const tileOfPixel = (x, y) => tileAt(Math.floor(x / CellSize), Math.floor(y / CellSize));

// The picture index of byte k (0 ... 63, row by row) of a tile's pattern.
export function pixelOfTile(tile, k) {
    const x = tileColumn(tile) * CellSize + (k % CellSize);
    const y = tileRow(tile) * CellSize + Math.floor(k / CellSize);
    return y * ImageSide + x;
}

// The words whose 64 pattern bytes include byte `offset` (counted in 32-byte units from the
// pattern base): the word that starts in its unit, and the one before, whose lower half it is.
export function wordsReading(offset) {
    const unit = Math.floor(offset / PatternUnit);
    return [unit - 1, unit].filter((word) => word >= 0 && word < WordCount);
}

// Where tiles lie by their map word, so that "every tile showing word W" and "the tiles that read
// bytes of this tile's pattern" (the same word or one more or one less) are quick to ask.
export class WordIndex {
    constructor(words) {
        this.byWord = new Map();
        words.forEach((word, tile) => {
            if (!this.byWord.has(word)) this.byWord.set(word, []);
            this.byWord.get(word).push(tile);
        });
    }

    tilesWith(word) {
        return this.byWord.get(word) ?? [];
    }

    // The other tiles that read any of the bytes that `word` reads, ascending.
    partners(tile, word) {
        const all = [word - 1, word, word + 1].flatMap((w) => this.tilesWith(w));
        return all.filter((other) => other !== tile).sort((a, b) => a - b);
    }

    // The distinct words, ascending: the order of the tile sheet.
    distinctWords() {
        return [...this.byWord.keys()].sort((a, b) => a - b);
    }
}
