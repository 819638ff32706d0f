// A static server for the page in build-web/, on the loopback address only. It serves the four
// files of the page (nothing else of the build folder), gzip-compressed when the browser asks, as
// a web server in front of the game would, and counts the bytes it sends.
import { createServer } from 'node:http';
import { readFileSync, statSync } from 'node:fs';
import { gzipSync } from 'node:zlib';
import { join } from 'node:path';

const TYPES = {
  'index.html': 'text/html; charset=utf-8',
  'polyx.js': 'text/javascript',
  'polyx.wasm': 'application/wasm',
  'polyx.data': 'application/octet-stream',
};

/// Starts serving `dir` on `host`:`port` (0: any free port); resolves to { url, close, sent }.
export function serve(dir, port = 0, host = '127.0.0.1') {
  const cache = new Map();  // name -> { mtime, raw, gz }
  const sent = { bytes: 0, byFile: {} };
  const load = (name) => {
    const path = join(dir, name);
    const mtime = statSync(path).mtimeMs;
    let entry = cache.get(name);
    if (!entry || entry.mtime !== mtime) {
      const raw = readFileSync(path);
      entry = { mtime, raw, gz: gzipSync(raw, { level: 9 }) };
      cache.set(name, entry);
    }
    return entry;
  };
  const server = createServer((req, res) => {
    const name = decodeURIComponent(new URL(req.url, 'http://localhost').pathname.slice(1)) || 'index.html';
    if (!Object.hasOwn(TYPES, name)) {
      res.writeHead(404, { 'content-type': 'text/plain' });
      res.end('not found');
      return;
    }
    let entry;
    try {
      entry = load(name);
    } catch {
      res.writeHead(404, { 'content-type': 'text/plain' });
      res.end('not built');
      return;
    }
    const gzip = /\bgzip\b/.test(req.headers['accept-encoding'] || '');
    const body = gzip ? entry.gz : entry.raw;
    const headers = { 'content-type': TYPES[name], 'content-length': body.length, 'cache-control': 'no-cache' };
    if (gzip) headers['content-encoding'] = 'gzip';
    res.writeHead(200, headers);
    res.end(req.method === 'HEAD' ? undefined : body);
    sent.bytes += body.length;
    sent.byFile[name] = body.length;
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, host, () => {
      const { port: bound } = server.address();
      const shown = host === '0.0.0.0' ? 'localhost' : host;
      resolve({ url: `http://${shown}:${bound}/`, sent, close: () => new Promise((r) => server.close(r)) });
    });
  });
}

// `node serve.mjs DIR [PORT] [HOST]`: serve the page by hand (HOST 0.0.0.0 for a phone on the
// same network).
if (import.meta.url === `file://${process.argv[1]}`) {
  const dir = process.argv[2] || 'build-web';
  const port = Number(process.argv[3] || 8080);
  const host = process.argv[4] || '127.0.0.1';
  const { url } = await serve(dir, port, host);
  console.log(`serving ${dir} at ${url}` + (host === '0.0.0.0' ? ` (and on this machine's network addresses, port ${port})` : ''));
}
