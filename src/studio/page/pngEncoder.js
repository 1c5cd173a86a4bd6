// An indexed PNG (colour type 3, 8 bits a pixel) of the page's own indices and palette, so that
// what import receives is exactly what was painted: no colour is ever turned into RGB and back.
// The zlib stream comes from the browser's CompressionStream('deflate') where it exists (that
// format is zlib, Adler-32 included); elsewhere it is made of stored blocks, which any reader takes.

const Signature = [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a];
const StoredBlockMost = 65535;  // a stored block's length field is 16 bits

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
export function crc32(bytes, crc = 0) {
    let c = ~crc >>> 0;
    for (let i = 0; i < bytes.length; ++i) c = crcTable[(c ^ bytes[i]) & 0xff] ^ (c >>> 8);
    return ~c >>> 0;
}

// Adler-32 of zlib's trailer. 5552 is the most bytes whose sums cannot pass 2^32 before the modulo.
export function adler32(bytes) {
    let a = 1, b = 0;
    for (let start = 0; start < bytes.length; start += 5552) {
        const end = Math.min(bytes.length, start + 5552);
        for (let i = start; i < end; ++i) {
            a += bytes[i];
            b += a;
        }
        a %= 65521;
        b %= 65521;
    }
    return ((b << 16) | a) >>> 0;
}

// A zlib stream of stored (uncompressed) blocks.
export function zlibStored(data) {
    const blocks = Math.max(1, Math.ceil(data.length / StoredBlockMost));
    const out = new Uint8Array(2 + blocks * 5 + data.length + 4);
    const view = new DataView(out.buffer);
    out[0] = 0x78;  // deflate, 32 KB window
    out[1] = 0x01;  // no dictionary, fastest; 0x7801 is a multiple of 31 as zlib's check asks
    let at = 2;
    for (let block = 0; block < blocks; ++block) {
        const start = block * StoredBlockMost;
        const length = Math.min(StoredBlockMost, data.length - start);
        out[at] = block === blocks - 1 ? 1 : 0;  // the last block's flag, block type 00
        view.setUint16(at + 1, length, true);
        view.setUint16(at + 3, ~length & 0xffff, true);
        out.set(data.subarray(start, start + length), at + 5);
        at += 5 + length;
    }
    view.setUint32(at, adler32(data));
    return out;
}

async function zlibCompressed(data) {
    const stream = new Blob([data]).stream().pipeThrough(new CompressionStream('deflate'));
    return new Uint8Array(await new Response(stream).arrayBuffer());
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
// compress: false takes stored blocks even where the browser could compress.
export async function encodeIndexedPng(width, height, indices, palette, { compress = true } = {}) {
    const header = new Uint8Array(13);
    const headerView = new DataView(header.buffer);
    headerView.setUint32(0, width);
    headerView.setUint32(4, height);
    header[8] = 8;  // bit depth
    header[9] = 3;  // indexed colour; compression, filter and interlace stay 0

    // Each row starts with its filter type, 0 (none): the indices pass unchanged.
    const rows = new Uint8Array(height * (width + 1));
    for (let y = 0; y < height; ++y) rows.set(indices.subarray(y * width, (y + 1) * width), y * (width + 1) + 1);
    const useStream = compress && typeof CompressionStream === 'function';
    const zlib = useStream ? await zlibCompressed(rows) : zlibStored(rows);

    const parts = [Uint8Array.from(Signature), chunk('IHDR', header), chunk('PLTE', palette),
                   chunk('IDAT', zlib), chunk('IEND', new Uint8Array(0))];
    const out = new Uint8Array(parts.reduce((sum, part) => sum + part.length, 0));
    let at = 0;
    for (const part of parts) {
        out.set(part, at);
        at += part.length;
    }
    return out;
}
