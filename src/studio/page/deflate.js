// A zlib stream (RFC 1950) of one deflate block with the fixed Huffman codes (RFC 1951), whose
// only matches are runs: of the byte just before, or of the row above. A picture of tiles is made
// of little else, so the demo's 263 KB of rows take about 4 KB, made in under a millisecond. The
// browser's own CompressionStream('deflate') took about 10 ms for the same picture, and stored
// blocks, as quick to make, cost more in sending 263 KB through the browser than this costs.

const LongestMatch = 258;
const ShortestMatch = 3;

// Deflate's length codes 257 ... 285: the first length of each, and its extra bits.
const LengthBase = [3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 15, 17, 19, 23, 27, 31, 35, 43, 51, 59, 67, 83, 99, 115,
                    131, 163, 195, 227, 258];
const LengthExtra = [0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0];
// The distance codes 0 ... 29 likewise.
const DistanceBase = [1, 2, 3, 4, 5, 7, 9, 13, 17, 25, 33, 49, 65, 97, 129, 193, 257, 385, 513, 769, 1025, 1537,
                      2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577];
const DistanceExtra = [0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13];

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

function reversed(value, length) {
    let out = 0;
    for (let i = 0; i < length; ++i) out |= ((value >>> i) & 1) << (length - 1 - i);
    return out;
}

// The fixed literal/length code of each symbol 0 ... 287, bit-reversed as the stream takes it.
const SymbolLengths = Uint8Array.from({ length: 288 }, (_, s) => (s < 144 ? 8 : s < 256 ? 9 : s < 280 ? 7 : 8));
const SymbolCodes = Uint16Array.from({ length: 288 }, (_, s) => {
    const code = s < 144 ? 0x30 + s : s < 256 ? 0x190 + s - 144 : s < 280 ? s - 256 : 0xc0 + s - 280;
    return reversed(code, SymbolLengths[s]);
});
const DistanceCodes = Uint8Array.from({ length: 30 }, (_, d) => reversed(d, 5));

// Bits in deflate's order: each value from its lowest bit (the codes above are reversed for it).
class BitWriter {
    constructor(most) {
        this.bytes = new Uint8Array(most);
        this.at = 0;
        this.held = 0;
        this.count = 0;
    }

    bits(value, count) {
        this.held |= value << this.count;
        this.count += count;
        while (this.count >= 8) {
            this.bytes[this.at++] = this.held & 0xff;
            this.held >>>= 8;
            this.count -= 8;
        }
    }

    symbol(value) {
        this.bits(SymbolCodes[value], SymbolLengths[value]);
    }

    match(length, distance) {
        let code = LengthBase.length - 1;
        while (LengthBase[code] > length) --code;
        this.symbol(257 + code);
        this.bits(length - LengthBase[code], LengthExtra[code]);
        let place = DistanceBase.length - 1;
        while (DistanceBase[place] > distance) --place;
        this.bits(DistanceCodes[place], 5);
        this.bits(distance - DistanceBase[place], DistanceExtra[place]);
    }

    finish() {
        if (this.count > 0) this.bytes[this.at++] = this.held & 0xff;
        return this.bytes.subarray(0, this.at);
    }
}

// How far the bytes from `at` on repeat those `distance` before them.
function runLength(data, at, distance) {
    if (at < distance) return 0;
    const end = Math.min(data.length, at + LongestMatch);
    let i = at;
    while (i < end && data[i] === data[i - distance]) ++i;
    return i - at;
}

// The zlib stream of data; rowLength is how far the row above lies (a PNG row with its filter byte).
export function zlibOfRuns(data, rowLength) {
    const out = new BitWriter(2 + Math.ceil((data.length * 9) / 8) + 8);
    out.bits(0x78, 8);  // deflate, 32 KB window
    out.bits(0x01, 8);  // no dictionary, fastest; 0x7801 is a multiple of 31 as zlib's check asks
    out.bits(1, 1);  // the last block
    out.bits(1, 2);  // of the fixed codes
    for (let at = 0; at < data.length;) {
        const before = runLength(data, at, 1);
        const above = rowLength <= 32768 ? runLength(data, at, rowLength) : 0;
        const length = Math.max(before, above);
        if (length < ShortestMatch) {
            out.symbol(data[at++]);
            continue;
        }
        out.match(length, above > before ? rowLength : 1);
        at += length;
    }
    out.symbol(256);  // the block's end
    const deflated = out.finish();
    const stream = new Uint8Array(deflated.length + 4);
    stream.set(deflated);
    new DataView(stream.buffer).setUint32(deflated.length, adler32(data));
    return stream;
}
