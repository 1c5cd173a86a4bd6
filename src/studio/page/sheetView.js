// The tile sheet beside the picture: the file's distinct map words, ascending, 16 cells a row, as
// the tiles command lays them out. Each cell is drawn from the document's pattern bytes, so a glyph
// painted here shows at once in every cell of the picture that reads it.

import { SheetColumns } from './document.js';
import { CellSize, PatternBytes } from './screen.js';
import { canvasColors } from './pictureView.js';

const Zoom = 3;

export class SheetView {
    // marks() gives {selected, cursorWord, refusedWords}: two words (or null) and a Set of words.
    constructor(canvas, marks) {
        this.canvas = canvas;
        this.marks = marks;
        this.document = null;
        this.words = [];
        this.cellOfWord = new Map();
    }

    show(document) {
        this.document = document;
        this.words = document.sheetWords;
        this.cellOfWord = new Map(this.words.map((word, cell) => [word, cell]));
        const rows = Math.max(1, Math.ceil(this.words.length / SheetColumns));
        this.image = new OffscreenCanvas(SheetColumns * CellSize, rows * CellSize);
        this.pixels = new ImageData(this.image.width, this.image.height);
        this.canvas.width = this.image.width * Zoom;
        this.canvas.height = this.image.height * Zoom;
        this.canvas.dataset.zoom = Zoom;  // for scripts and tests that point at a cell
        this.refresh();
    }

    // The glyphs or the colours changed.
    refresh() {
        const colors = canvasColors(this.document.palette);
        const out = new Uint32Array(this.pixels.data.buffer);
        const width = this.image.width;
        this.words.forEach((word, cell) => {
            const left = (cell % SheetColumns) * CellSize, top = Math.floor(cell / SheetColumns) * CellSize;
            const glyph = this.document.glyph(word);
            for (let k = 0; k < PatternBytes; ++k) out[(top + Math.floor(k / CellSize)) * width + left + (k % CellSize)] = colors[glyph[k]];
        });
        this.image.getContext('2d').putImageData(this.pixels, 0, 0);
        this.render();
    }

    render() {
        if (this.document === null) return;
        const context = this.canvas.getContext('2d');
        context.imageSmoothingEnabled = false;
        context.clearRect(0, 0, this.canvas.width, this.canvas.height);
        context.drawImage(this.image, 0, 0, this.canvas.width, this.canvas.height);
        const { selected, cursorWord, refusedWords } = this.marks();
        for (const word of refusedWords) this.#markWord(context, word, '#ff2020', 2);
        this.#markWord(context, cursorWord, '#ffd700', 1);
        this.#markWord(context, selected, '#ffffff', 2);
    }

    // The word and the pattern byte under a pointer event, or null past the last cell.
    cellAt(event) {
        if (this.document === null) return null;
        const box = this.canvas.getBoundingClientRect();
        const x = Math.floor((event.clientX - box.left) / Zoom), y = Math.floor((event.clientY - box.top) / Zoom);
        const cell = Math.floor(y / CellSize) * SheetColumns + Math.floor(x / CellSize);
        if (x < 0 || y < 0 || x >= this.image.width || cell >= this.words.length) return null;
        return { word: this.words[cell], k: (y % CellSize) * CellSize + (x % CellSize) };
    }

    // Scrolls the sheet's panel so that the word's cell shows.
    reveal(word) {
        const cell = this.cellOfWord.get(word);
        if (cell === undefined) return;
        const top = Math.floor(cell / SheetColumns) * CellSize * Zoom;
        const panel = this.canvas.parentElement;
        if (top < panel.scrollTop || top + CellSize * Zoom > panel.scrollTop + panel.clientHeight) {
            panel.scrollTop = top - panel.clientHeight / 2;
        }
    }

    #markWord(context, word, stroke, width) {
        const cell = this.cellOfWord.get(word);
        if (cell === undefined) return;
        const size = CellSize * Zoom;
        const left = (cell % SheetColumns) * size, top = Math.floor(cell / SheetColumns) * size;
        context.strokeStyle = stroke;
        context.lineWidth = width;
        context.strokeRect(left + 0.5, top + 0.5, size - 1, size - 1);
    }
}
