// The studio page: loads the file through the API, then ties the views, the tools, the history and
// saving together. The picture is drawn as soon as its indices and colours arrive; the tiles'
// facts (for the cursor's status, the sharing and the sheet) follow.

import * as api from './api.js';
import { TileCursor } from './cursor.js';
import { ScreenDocument } from './document.js';
import { History } from './history.js';
import { PaletteView } from './paletteView.js';
import { PictureView } from './pictureView.js';
import { Saver } from './save.js';
import { ImageSide, tileAt, tileColumn, tileOfPixel, tileRow } from './screen.js';
import { SheetView } from './sheetView.js';

const element = (id) => document.getElementById(id);
const body = document.body;

const state = {
    document: null,  // a ScreenDocument once the whole file has arrived
    history: new History(),
    cursor: new TileCursor(),
    tool: null,  // 'pencil', 'place' or none (a click only moves the cursor)
    sheetWord: null,  // the sheet tile that the place tool puts down
    refused: { tiles: new Set(), words: new Set() },
};

const picture = new PictureView(element('picture'), () => ({
    cursor: state.cursor.tile,
    partners: state.document ? state.document.partners(state.cursor.tile) : [],
    refused: state.refused.tiles,
}));
const sheet = new SheetView(element('sheet'), () => ({
    selected: state.sheetWord,
    cursorWord: state.document ? state.document.word(state.cursor.tile) : null,
    refusedWords: state.refused.words,
}));
const palette = new PaletteView({
    panel: element('palette'),
    editor: element('color-editor'),
    title: element('color-editor-title'),
    picker: element('color-picker'),
    fields: ['color-r', 'color-g', 'color-b'].map(element),
}, (index, rgb) => edit('colour', (document) => document.setColor(index, rgb)));
const saver = new Saver({
    save: element('save'),
    allocate: element('allocate'),
    nearest: element('nearest'),
    problems: element('problems'),
    reload: element('reload'),
    message: element('message'),
}, { onRefused: markRefused, onSaved: load });

// ---- loading

async function load() {
    body.dataset.state = 'loading';
    try {
        const tiles = api.getTiles();  // asked for at once, awaited after the picture is shown
        const info = api.getInfo();
        const [indices, colors] = await Promise.all([api.getIndices(), api.getPalette()]);
        picture.show({ indices, palette: colors });
        // The picture goes on screen before the rest is built. The times are the benchmark's.
        await new Promise((shown) => requestAnimationFrame(shown));
        body.dataset.pictureShownMs ??= Math.round(performance.now());
        const facts = await info;
        const screen = new ScreenDocument({ indices, palette: colors, tiles: await tiles, areas: facts.areas ?? {} });
        screen.addEventListener('change', (event) => changed(event.detail));
        state.document = screen;
        state.history.clear();
        state.sheetWord = null;
        markRefused([]);
        picture.show(screen);
        sheet.show(screen);
        palette.show(screen);
        const name = facts.file;
        element('file-name').textContent = name;
        document.title = `${name}: s2draw studio`;
        cursorMoved();
        updateButtons();
        body.dataset.readyMs ??= Math.round(performance.now());
        body.dataset.state = 'ready';
    } catch (error) {
        element('message').textContent = `The file could not be read: ${error.message}`;
        body.dataset.state = 'failed';
    }
}

// ---- editing

// One edit, undone as one: make(document) makes its changes.
function edit(what, make) {
    if (!state.document) return;
    state.document.begin(what);
    make(state.document);
    finishEdit();
}

function finishEdit() {
    const done = state.document.finish();
    if (done) state.history.push(done);
    updateButtons();
}

function changed({ tiles, sheet: sheetChanged, colors, words }) {
    picture.refresh(colors ? null : tiles);
    if (sheetChanged || colors) sheet.refresh();
    if (colors) palette.refresh();
    if (words) cursorMoved();
}

function undoOrRedo(undo) {
    if (!state.document || state.document.pending) return;
    const done = undo ? state.history.undo() : state.history.redo();
    if (done) state.document.apply(done, undo ? 'before' : 'after');
    updateButtons();
}

function updateButtons() {
    element('undo').disabled = !state.history.canUndo;
    element('redo').disabled = !state.history.canRedo;
    body.dataset.unsaved = String(Boolean(state.document) && state.document.unsavedKinds().length > 0);
}

function markRefused(problems) {
    const tiles = new Set(), words = new Set();
    for (const problem of problems) {
        for (const word of problem.words ?? []) words.add(word);
        if (problem.tile) {
            tiles.add(tileAt(problem.tile[0], problem.tile[1]));
        } else {
            // A problem of words alone (a sheet's halves): every tile that shows them is in it.
            for (const word of problem.words ?? []) for (const tile of state.document?.index.tilesWith(word) ?? []) tiles.add(tile);
        }
    }
    state.refused = { tiles, words };
    picture.render();
    sheet.render();
}

function selectTool(tool) {
    state.tool = state.tool === tool ? null : tool;
    for (const name of ['pencil', 'place']) element(`tool-${name}`).setAttribute('aria-pressed', String(state.tool === name));
    body.dataset.tool = state.tool ?? '';
}

// ---- the cursor

function cursorMoved() {
    if (state.document) {
        element('status').textContent = state.cursor.status(state.document);
        sheet.reveal(state.document.word(state.cursor.tile));
    }
    picture.showTile(state.cursor.tile);
    picture.render();
    sheet.render();
}

function moveCursorTo(tile) {
    if (state.cursor.moveTo(tileColumn(tile), tileRow(tile))) cursorMoved();
}

// ---- the picture's pointer: the cursor, the pencil, the place tool, pan

let stroke = null;  // the last pixel painted while the pencil is down
let pan = null;  // the pointer's last place while the picture is dragged
let spaceDown = false;

// Every pixel after `from` up to `to`, so that a quick stroke leaves no gaps between two events.
function lineTo(from, to) {
    const steps = Math.max(Math.abs(to.x - from.x), Math.abs(to.y - from.y));
    const points = [];
    for (let step = 1; step <= steps; ++step) {
        points.push({ x: Math.round(from.x + ((to.x - from.x) * step) / steps), y: Math.round(from.y + ((to.y - from.y) * step) / steps) });
    }
    return points;
}

const canvas = element('picture');
canvas.addEventListener('pointerdown', (event) => {
    if (event.button === 1 || (event.button === 0 && spaceDown)) {
        pan = { x: event.clientX, y: event.clientY };
        canvas.setPointerCapture(event.pointerId);
        event.preventDefault();
        return;
    }
    const at = picture.pixelAt(event);
    if (event.button !== 0 || !at || !state.document) return;
    const tile = tileOfPixel(at.x, at.y);
    moveCursorTo(tile);
    if (event.altKey) {
        palette.pick(state.document.indices[at.y * ImageSide + at.x]);
    } else if (state.tool === 'pencil') {
        state.document.begin('pencil');
        state.document.paintPixels([at], palette.picked);
        stroke = at;
        canvas.setPointerCapture(event.pointerId);
    } else if (state.tool === 'place' && state.sheetWord !== null) {
        const word = state.sheetWord;
        edit('place', (document) => document.place(tile, word));
    }
});
canvas.addEventListener('pointermove', (event) => {
    if (pan) {
        picture.panBy(event.clientX - pan.x, event.clientY - pan.y);
        pan = { x: event.clientX, y: event.clientY };
    } else if (stroke) {
        const at = picture.pixelAt(event);
        if (!at) return;
        state.document.paintPixels(lineTo(stroke, at), palette.picked);
        stroke = at;
    }
});
const endDrag = () => {
    pan = null;
    if (stroke) {
        stroke = null;
        finishEdit();
    }
};
canvas.addEventListener('pointerup', endDrag);
canvas.addEventListener('pointercancel', endDrag);
// A wheel's notch is a zoom step; a touchpad's many small deltas add up to one.
let wheelTurned = 0;
const WheelStep = 100;
canvas.addEventListener('wheel', (event) => {
    event.preventDefault();
    wheelTurned += event.deltaY;
    if (Math.abs(wheelTurned) < WheelStep) return;
    const steps = Math.trunc(wheelTurned / WheelStep);
    wheelTurned -= steps * WheelStep;
    const box = canvas.getBoundingClientRect();
    picture.zoomAt(picture.zoom - steps, event.clientX - box.left, event.clientY - box.top);
}, { passive: false });

// ---- the sheet: the pencil paints a glyph, any other tool picks the tile to place

const sheetCanvas = element('sheet');
let sheetStroke = false;
sheetCanvas.addEventListener('pointerdown', (event) => {
    const cell = sheet.cellAt(event);
    if (event.button !== 0 || !cell) return;
    if (state.tool === 'pencil') {
        state.document.begin('sheet pencil');
        state.document.paintPattern(cell.word, cell.k, palette.picked);
        sheetStroke = true;
        sheetCanvas.setPointerCapture(event.pointerId);
    } else {
        state.sheetWord = cell.word;
        sheet.render();
    }
});
sheetCanvas.addEventListener('pointermove', (event) => {
    const cell = sheetStroke && sheet.cellAt(event);
    if (cell) state.document.paintPattern(cell.word, cell.k, palette.picked);
});
const endSheetStroke = () => {
    if (!sheetStroke) return;
    sheetStroke = false;
    finishEdit();
};
sheetCanvas.addEventListener('pointerup', endSheetStroke);
sheetCanvas.addEventListener('pointercancel', endSheetStroke);

// ---- keys

// Keys typed into a field are the field's; on a button or a switch, Enter and Space are its own.
const typing = (target) => target.closest('input:not([type="checkbox"]), textarea, select, [contenteditable]') !== null;
const pressing = (target, key) => (key === 'Enter' || key === ' ') && target.closest('button, input') !== null;

window.addEventListener('keydown', (event) => {
    if (typing(event.target) || pressing(event.target, event.key)) {
        if (event.key === 'Escape') palette.edit(null);
        return;
    }
    if (event.key === ' ') spaceDown = true;
    const command = event.ctrlKey || event.metaKey;
    const key = event.key;
    if (command && key.toLowerCase() === 'z') undoOrRedo(!event.shiftKey);
    else if (command && key === 'y') undoOrRedo(false);
    else if (command || event.altKey) return;
    else if (TileCursor.moveOf(key)) {
        const [dc, dr] = TileCursor.moveOf(key);
        if (state.cursor.moveTo(state.cursor.column + dc, state.cursor.row + dr)) cursorMoved();
    } else if (key === '+' || key === '=') picture.zoomAt(picture.zoom + 1, canvas.width / 2, canvas.height / 2);
    else if (key === '-') picture.zoomAt(picture.zoom - 1, canvas.width / 2, canvas.height / 2);
    else if (key === '0') picture.fit();
    else if (key === 'Enter' && state.tool === 'place' && state.sheetWord !== null) {
        const tile = state.cursor.tile, word = state.sheetWord;
        edit('place', (document) => document.place(tile, word));
    } else return;
    event.preventDefault();
});
window.addEventListener('keyup', (event) => {
    if (event.key === ' ') spaceDown = false;
});

// ---- buttons

element('tool-pencil').addEventListener('click', () => selectTool('pencil'));
element('tool-place').addEventListener('click', () => selectTool('place'));
element('undo').addEventListener('click', () => undoOrRedo(true));
element('redo').addEventListener('click', () => undoOrRedo(false));
element('save').addEventListener('click', async () => {
    if (!state.document || state.document.pending) return;
    await saver.save(state.document);
    updateButtons();
});
element('reload').addEventListener('click', () => load());

// Leaving with edits that the file does not hold asks first.
window.addEventListener('beforeunload', (event) => {
    if (!state.document || state.document.unsavedKinds().length === 0) return;
    event.preventDefault();
    event.returnValue = '';
});

load();
