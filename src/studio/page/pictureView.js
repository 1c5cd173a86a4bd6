// The picture in its canvas at an integer zoom (pixels stay square and sharp), with pan, and the
// marks drawn over it: the tile cursor, the tiles that share with it, the tiles of a refusal.
// The picture itself lives in a 512 x 512 canvas of its own, updated tile by tile, so that a pencil
// stroke costs 64 pixels and not the whole picture.

import { CellSize, ColorCount, ImageSide, TileCount, tileColumn, tileRow } from './screen.js';

const MostZoom = 32;
const KeptInView = 32;  // canvas pixels of the picture that a pan always leaves in view

// The colours as canvas pixels (RGBA bytes in memory order, read as one 32-bit word).
export function canvasColors(palette) {
    const colors = new Uint32Array(ColorCount);
    const bytes = new Uint8Array(colors.buffer);
    for (let index = 0; index < ColorCount; ++index) {
        bytes.set(palette.subarray(3 * index, 3 * index + 3), 4 * index);
        bytes[4 * index + 3] = 255;
    }
    return colors;
}

export class PictureView {
    // marks() gives {cursor, partners, refused}: a tile, and two lists of tiles.
    constructor(canvas, marks) {
        this.canvas = canvas;
        this.document = null;
        this.marks = marks;
        this.zoom = 1;
        this.originX = 0;  // where the picture's top-left pixel lies on the canvas
        this.originY = 0;
        this.image = new OffscreenCanvas(ImageSide, ImageSide);
        this.pixels = new ImageData(ImageSide, ImageSide);
        this.words = new Uint32Array(this.pixels.data.buffer);
        this.#sizeToBox();
        this.fit();
        new ResizeObserver(() => {
            this.#sizeToBox();
            this.render();
        }).observe(canvas);
    }

    // What the view shows: anything with the picture's indices and its palette (the document, or
    // before it is whole the two alone, so that the picture shows before the tiles' facts arrive).
    show(source) {
        this.document = source;
        this.refresh();
    }

    // The document changed: tiles (a Set) or, when none is given, everything.
    refresh(tiles = null) {
        if (this.document === null) return;
        const colors = canvasColors(this.document.palette);
        const indices = this.document.indices;
        const context = this.image.getContext('2d');
        if (tiles === null) {
            for (let i = 0; i < indices.length; ++i) this.words[i] = colors[indices[i]];
            context.putImageData(this.pixels, 0, 0);
        } else {
            for (const tile of tiles) {
                const left = tileColumn(tile) * CellSize, top = tileRow(tile) * CellSize;
                for (let y = top; y < top + CellSize; ++y) {
                    for (let x = left; x < left + CellSize; ++x) this.words[y * ImageSide + x] = colors[indices[y * ImageSide + x]];
                }
                context.putImageData(this.pixels, 0, 0, left, top, CellSize, CellSize);
            }
        }
        this.render();
    }

    // The largest zoom at which the whole picture fits, centred.
    fit() {
        const side = Math.min(this.canvas.width, this.canvas.height);
        this.zoom = Math.max(1, Math.min(MostZoom, Math.floor(side / ImageSide)));
        this.originX = Math.round((this.canvas.width - ImageSide * this.zoom) / 2);
        this.originY = Math.round((this.canvas.height - ImageSide * this.zoom) / 2);
        this.render();
    }

    // A new zoom that keeps the picture's point under canvas point (x, y) where it is.
    zoomAt(zoom, x, y) {
        zoom = Math.max(1, Math.min(MostZoom, zoom));
        if (zoom === this.zoom) return;
        const pictureX = (x - this.originX) / this.zoom, pictureY = (y - this.originY) / this.zoom;
        this.zoom = zoom;
        this.originX = Math.round(x - pictureX * zoom);
        this.originY = Math.round(y - pictureY * zoom);
        this.#keepInReach();
        this.render();
    }

    panBy(dx, dy) {
        this.originX += Math.round(dx);
        this.originY += Math.round(dy);
        this.#keepInReach();
        this.render();
    }

    // Pans as little as it takes to show the whole tile (the cursor never leaves the view).
    showTile(tile) {
        const size = CellSize * this.zoom;
        const left = this.originX + tileColumn(tile) * size, top = this.originY + tileRow(tile) * size;
        const shift = (start, length, shown) => {
            if (start < 0) return -start;
            if (start + length > shown) return shown - (start + length);
            return 0;
        };
        const dx = shift(left, size, this.canvas.width), dy = shift(top, size, this.canvas.height);
        if (dx !== 0 || dy !== 0) this.panBy(dx, dy);
    }

    // The picture pixel under a pointer event, or null off the picture.
    pixelAt(event) {
        const box = this.canvas.getBoundingClientRect();
        const x = Math.floor((event.clientX - box.left - this.originX) / this.zoom);
        const y = Math.floor((event.clientY - box.top - this.originY) / this.zoom);
        return x >= 0 && y >= 0 && x < ImageSide && y < ImageSide ? { x, y } : null;
    }

    render() {
        const context = this.canvas.getContext('2d');
        context.imageSmoothingEnabled = false;
        context.clearRect(0, 0, this.canvas.width, this.canvas.height);
        context.drawImage(this.image, this.originX, this.originY, ImageSide * this.zoom, ImageSide * this.zoom);
        const { cursor, partners, refused } = this.marks();
        this.#markTiles(context, refused, 'rgba(255, 32, 32, 0.35)', '#ff2020', 2);
        // Half seen: a word like a blank background's may be shared by thousands of tiles.
        this.#markTiles(context, partners, null, 'rgba(255, 215, 0, 0.5)', 1);
        this.#markTiles(context, [cursor], null, '#000000', 3);
        this.#markTiles(context, [cursor], null, '#ffffff', 1);
        // Where the picture lies, for scripts and tests that read the canvas.
        Object.assign(this.canvas.dataset, {
            zoom: this.zoom, originX: this.originX, originY: this.originY,
            refused: [...refused].map((tile) => `${tileColumn(tile)},${tileRow(tile)}`).join(' '),
        });
    }

    // One path for all the tiles: thousands of outlines are then one stroke, not thousands.
    #markTiles(context, tiles, fill, stroke, width) {
        const size = CellSize * this.zoom;
        context.beginPath();
        for (const tile of tiles) {
            if (tile < 0 || tile >= TileCount) continue;
            context.rect(this.originX + tileColumn(tile) * size + 0.5, this.originY + tileRow(tile) * size + 0.5, size - 1, size - 1);
        }
        if (fill) {
            context.fillStyle = fill;
            context.fill();
        }
        context.strokeStyle = stroke;
        context.lineWidth = width;
        context.stroke();
    }

    #sizeToBox() {
        const width = Math.max(1, Math.floor(this.canvas.clientWidth)), height = Math.max(1, Math.floor(this.canvas.clientHeight));
        if (this.canvas.width !== width) this.canvas.width = width;
        if (this.canvas.height !== height) this.canvas.height = height;
    }

    #keepInReach() {
        const side = ImageSide * this.zoom;
        this.originX = Math.min(this.canvas.width - KeptInView, Math.max(KeptInView - side, this.originX));
        this.originY = Math.min(this.canvas.height - KeptInView, Math.max(KeptInView - side, this.originY));
    }
}
