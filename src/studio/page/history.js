// Undo and redo. An edit is the set of values it changed, each with its value before and after, in
// the stores of the document (picture pixels, pattern bytes, map words, colours). A stroke of the
// pencil is one edit however many pixels it passes, and a pixel that it passes twice keeps its
// first value before and its last value after.

export class Edit {
    constructor(what) {
        this.what = what;  // a few words for the undo button's title
        this.changes = new Map();  // "store:key" -> {store, key, before, after}
    }

    record(store, key, before, after) {
        const id = `${store}:${key}`;
        const known = this.changes.get(id);
        if (known) known.after = after;
        else this.changes.set(id, { store, key, before, after });
    }

    get empty() {
        for (const change of this.changes.values()) if (change.before !== change.after) return false;
        return true;
    }
}

export class History {
    constructor() {
        this.done = [];
        this.undone = [];
    }

    push(edit) {
        this.done.push(edit);
        this.undone = [];
    }

    undo() {
        const edit = this.done.pop();
        if (edit) this.undone.push(edit);
        return edit;
    }

    redo() {
        const edit = this.undone.pop();
        if (edit) this.done.push(edit);
        return edit;
    }

    get canUndo() { return this.done.length > 0; }
    get canRedo() { return this.undone.length > 0; }

    // After a save or a reload the page starts again from the file: what was done before is
    // no longer what the file holds, so it cannot be undone.
    clear() {
        this.done = [];
        this.undone = [];
    }
}
