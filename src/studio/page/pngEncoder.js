// An indexed PNG (colour type 3, 8 bits a pixel) of the page's own indices and palette, so that
// what import receives is exactly what was painted: no colour is ever turned into RGB and back.

import { zlibOfRuns } from './deflate.js';

const Signature = [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a];

const crcTable = (() => {
    const table = new Uint32Array(256);
    for (let n = 0; n < 256; ++n) {
        let c = n;
        for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
        table[n] = c >>> 0;
    }
    return table;
})();

// CRC-32 of the PNG chunks (ISO 3309), over the chunk's type and data.
function crc32(bytes) {
    let c = 0xffffffff;
    for (let i = 0; i < bytes.length; ++i) c = crcTable[(c ^ bytes[i]) & 0xff] ^ (c >>> 8);
    return ~c >>> 0;
}

function chunk(type, data) {
    const out = new Uint8Array(12 + data.length);
    const view = new DataView(out.buffer);
    view.setUint32(0, data.length);
    for (let i = 0; i < 4; ++i) out[4 + i] = type.charCodeAt(i);
    out.set(data, 8);
    view.setUint32(8 + data.length, crc32(out.subarray(4, 8 + data.length)));
    return out;
}

// width x height indices (row by row) and a palette of 256 [R, G, B] bytes in a Uint8Array(768).
export function encodeIndexedPng(width, height, indices, palette) {
    const header = new Uint8Array(13);
    const headerView = new DataView(header.buffer);
    headerView.setUint32(0, width);
    headerView.setUint32(4, height);
    header[8] = 8;  // bit depth
    header[9] = 3;  // indexed colour; compression, filter and interlace stay 0

    // Each row starts with its filter type, 0 (none): the indices pass unchanged.
    const rows = new Uint8Array(height * (width + 1));
    for (let y = 0; y < height; ++y) rows.set(indices.subarray(y * width, (y + 1) * width), y * (width + 1) + 1);
    const parts = [Uint8Array.from(Signature), chunk('IHDR', header), chunk('PLTE', palette),
                   chunk('IDAT', zlibOfRuns(rows, width + 1)), chunk('IEND', new Uint8Array(0))];
    const out = new Uint8Array(parts.reduce((sum, part) => sum + part.length, 0));
    let at = 0;
    for (const part of parts) {
        out.set(part, at);
        at += part.length;
    }
    return out;
}
