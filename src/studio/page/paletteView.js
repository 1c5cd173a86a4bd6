// The palette panel: the 256 colours, a click picks the pencil's index, a double click opens the
// colour's editor. A colour's components are 5 bits each in the file, shown as convert shows them
// (x 8), so an edited component is taken down to a multiple of 8: the value the file can hold.

import { ColorCount } from './screen.js';

const hexOf = (rgb) => '#' + [...rgb].map((c) => c.toString(16).padStart(2, '0')).join('');
const fileComponent = (value) => Math.max(0, Math.min(255, Math.round(Number(value) || 0))) & 0xf8;

export class PaletteView {
    // elements: {panel, editor, title, picker, fields: [r, g, b]};
    // onEdit(index, [r, g, b]) is called for each change that the editor makes.
    constructor(elements, onEdit) {
        this.elements = elements;
        this.document = null;
        this.onEdit = onEdit;
        this.picked = 0;
        this.editing = null;
        this.cells = [];
        for (let index = 0; index < ColorCount; ++index) {
            const cell = window.document.createElement('div');
            cell.className = 'color';
            cell.dataset.index = index;
            cell.addEventListener('click', () => this.pick(index));
            cell.addEventListener('dblclick', () => this.edit(index));
            this.cells.push(cell);
        }
        elements.panel.replaceChildren(...this.cells);
        elements.picker.addEventListener('change', () => {
            const hex = elements.picker.value;
            this.#commit([1, 3, 5].map((at) => parseInt(hex.slice(at, at + 2), 16)));
        });
        for (const field of elements.fields) {
            field.addEventListener('change', () => this.#commit(elements.fields.map((f) => f.value)));
        }
        elements.editor.querySelector('.close').addEventListener('click', () => this.edit(null));
        this.pick(0);
    }

    show(document) {
        this.document = document;
        this.refresh();
    }

    pick(index) {
        this.cells[this.picked].classList.remove('picked');
        this.cells[this.picked].removeAttribute('aria-selected');
        this.picked = index;
        this.cells[index].classList.add('picked');
        this.cells[index].setAttribute('aria-selected', 'true');
    }

    // Opens the editor on a colour (it picks it too), or closes it for null.
    edit(index) {
        if (this.document === null) return;
        this.editing = index;
        this.elements.editor.hidden = index === null;
        if (index === null) return;
        this.pick(index);
        this.#showEdited();
        this.elements.fields[0].focus();
    }

    refresh() {
        if (this.document === null) return;
        this.cells.forEach((cell, index) => {
            const rgb = this.document.color(index);
            cell.style.backgroundColor = `rgb(${rgb[0]}, ${rgb[1]}, ${rgb[2]})`;
            cell.title = `${index}: ${rgb.join(', ')}`;
        });
        if (this.editing !== null) this.#showEdited();
    }

    #showEdited() {
        const rgb = this.document.color(this.editing);
        this.elements.title.textContent = `colour ${this.editing}`;
        this.elements.picker.value = hexOf(rgb);
        this.elements.fields.forEach((field, c) => { field.value = rgb[c]; });
    }

    #commit(values) {
        if (this.editing === null) return;
        this.onEdit(this.editing, values.map(fileComponent));
        this.#showEdited();
    }
}
