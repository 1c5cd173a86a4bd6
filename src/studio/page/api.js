// The studio server's API. No request names the token: the page was opened at /?token=..., whose
// answer set the HttpOnly cookie that every same-origin request below carries.

import { ColorCount, ImageSide, TileCount } from './screen.js';

async function fetchOk(path) {
    const answer = await fetch(path, { cache: 'no-store' });
    if (!answer.ok) throw new Error(`${path}: ${answer.status} ${answer.statusText}`);
    return answer;
}

export async function getInfo() {
    return (await fetchOk('/api/info')).json();
}

// The 262,144 colour indices, row by row.
export async function getIndices() {
    const bytes = new Uint8Array(await (await fetchOk('/api/indices')).arrayBuffer());
    if (bytes.length !== ImageSide * ImageSide) throw new Error(`/api/indices: ${bytes.length} bytes`);
    return bytes;
}

// The 256 colours as [R, G, B] bytes one after another.
export async function getPalette() {
    const colors = await (await fetchOk('/api/palette')).json();
    if (colors.length !== ColorCount) throw new Error(`/api/palette: ${colors.length} colours`);
    return Uint8Array.from(colors.flat());
}

// The facts of the 4,096 tiles in map order: {tile, word, pattern, shares_with, overlaps}.
export async function getTiles() {
    const text = await (await fetchOk('/api/tiles')).text();
    const tiles = text.split('\n').filter((line) => line.trim() !== '').map((line) => JSON.parse(line));
    if (tiles.length !== TileCount) throw new Error(`/api/tiles: ${tiles.length} tiles`);
    return tiles;
}

// An edit of the file, every part in one request that the server applies as one plan: parts maps
// a kind (picture, tiles, map, palette) to the file's bytes (a Uint8Array) or its text. Answers
// {status, answer}: 200 with import's summary, 409 with a refusal ({refused, problems}, each
// problem naming its part) or a change on disk ({changed, reason}), 400 or 500 with {problems};
// a refused or changed edit has changed nothing.
export async function postEdit(parts, { allocate = false, nearest = false } = {}) {
    const query = new URLSearchParams({ kind: 'edit' });
    if (allocate) query.set('allocate', '1');
    if (nearest) query.set('nearest', '1');
    const body = new FormData();
    for (const [kind, bytes] of Object.entries(parts)) body.append(kind, new Blob([bytes]), kind);
    const answer = await fetch(`/api/import?${query}`, { method: 'POST', body, cache: 'no-store' });
    let parsed = null;
    try {
        parsed = await answer.json();
    } catch {
        parsed = { problems: [{ reason: `the server answered ${answer.status} ${answer.statusText}` }] };
    }
    return { status: answer.status, answer: parsed };
}
