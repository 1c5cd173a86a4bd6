// Saving: every kind of edit that the page holds goes to the file in one request, put in through
// import's one plan, so that the file takes all of them or none. A refusal of any leaves the file
// as it was and the page with every edit, and the problems are shown (the tiles marked on the
// picture, import's lines listed). A file changed on disk is never overwritten: the page offers
// to reload it instead.

import { postEdit } from './api.js';
import { encodeIndexedPng } from './pngEncoder.js';
import { ImageSide } from './screen.js';

// What a kind of edit sends: a palette file of kind hex, a map CSV, or an indexed PNG.
function bodyOf(kind, document) {
    if (kind === 'palette') return document.paletteHex();
    if (kind === 'map') return document.mapCsv();
    if (kind === 'tiles') {
        const sheet = document.sheet();
        return encodeIndexedPng(sheet.width, sheet.height, sheet.indices, document.palette);
    }
    return encodeIndexedPng(ImageSide, ImageSide, document.indices, document.palette);
}

// The parts of one save: a painted picture shows what the sheet's glyphs became as well, and one
// plan takes the pixels of a picture or of a sheet, so the sheet goes only without the picture.
function partsOf(kinds, document) {
    const sent = kinds.includes('picture') ? kinds.filter((kind) => kind !== 'tiles') : kinds;
    return Object.fromEntries(sent.map((kind) => [kind, bodyOf(kind, document)]));
}

// A line for the summary that import gives: the counts that are not 0, in its own order.
function summaryText(summary) {
    const counts = Object.entries(summary ?? {}).filter(([, value]) => typeof value === 'number' && value !== 0);
    if (counts.length === 0) return 'nothing changed';
    return counts.map(([name, value]) => `${name.replaceAll('_', ' ')} ${value}`).join(', ');
}

export class Saver {
    // elements: {save, allocate, nearest, problems, reload, message};
    // onRefused(problems) marks them; onSaved() reads the file anew.
    constructor(elements, { onRefused, onSaved }) {
        this.elements = elements;
        this.onRefused = onRefused;
        this.onSaved = onSaved;
    }

    // Answers what happened: 'saved', 'nothing', 'refused', 'changed' or 'failed'.
    async save(document) {
        const started = performance.now();
        const kinds = document.unsavedKinds();
        this.#clear();
        if (kinds.length === 0) return this.#end('nothing', 'nothing to save');
        const flags = { allocate: this.elements.allocate.checked, nearest: this.elements.nearest.checked };
        this.elements.save.disabled = true;
        let summary;
        try {
            const { status, answer } = await postEdit(partsOf(kinds, document), flags);
            if (status === 409 && answer.changed) {
                this.elements.reload.hidden = false;
                return this.#end('changed', answer.reason ?? 'the file changed on disk');
            }
            if (status !== 200) {
                const problems = answer.problems ?? [{ reason: `the server answered ${status}` }];
                this.#list(problems);
                if (status === 409) this.onRefused(problems);
                const why = status === 409 ? 'import refused the edit' : `the server answered ${status}`;
                return this.#end(status === 409 ? 'refused' : 'failed', `nothing saved: ${why}; the file is as it was`);
            }
            for (const kind of kinds) document.landed(kind);
            summary = summaryText(answer);
        } catch (error) {
            return this.#end('failed', `saving failed: ${error.message}`);
        } finally {
            this.elements.save.disabled = false;
        }
        // How long the edits took to reach the file (the bodies made, sent and answered), for the benchmark.
        window.document.body.dataset.saveMs = (performance.now() - started).toFixed(1);
        await this.onSaved();
        return this.#end('saved', `saved ${kinds.join(', ')}: ${summary}`);
    }

    #clear() {
        this.elements.problems.replaceChildren();
        this.elements.reload.hidden = true;
        this.onRefused([]);
    }

    #list(problems) {
        this.elements.problems.replaceChildren(...problems.map((problem) => {
            const item = window.document.createElement('li');
            item.textContent = problem.part ? `${problem.part}: ${problem.reason}` : problem.reason;
            return item;
        }));
    }

    #end(outcome, text) {
        this.elements.message.textContent = text;
        window.document.body.dataset.save = outcome;
        return outcome;
    }
}
