// The browser build's figures, in one run (`make web-bench`):
//  - the game frame of the wasm build against the desktop build's, headless, on the same level
//    and the same shots: CPU seconds of a long run less those of a short one, per frame;
//  - the page's load to its first drawn frame in headless chromium (median of five fresh loads);
//  - the bytes sent for the page, gzip-compressed as the test server sends them;
//  - the wasm heap after 320 levels and after 640 (a second pass over all of them): growth there
//    would be a leak.
//
//   node bench/web_bench.mjs [--web build-web] [--native build/polyx]
// NODE_PATH must hold puppeteer-core for the load figure (skipped without it).
import { spawnSync } from 'node:child_process';
import { createRequire } from 'node:module';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { serve } from '../tests/web/serve.mjs';

const args = process.argv.slice(2);
const option = (name, fallback) => {
  const i = args.indexOf(name);
  return i >= 0 && i + 1 < args.length ? args[i + 1] : fallback;
};
const root = resolve(new URL('..', import.meta.url).pathname);
const web = resolve(option('--web', join(root, 'build-web')));
const native = resolve(option('--native', join(root, 'build/polyx')));
const nodeBuild = join(web, 'node');

// The busy board of bench/gameplay.cpp (BM_GameFrame120Shapes): 120 shapes, ten kinds of columns
// in twelve rows, the overpopulation limit, so the level is lost at once and each frame is the
// shapes' work, the physics of 120 bodies on the walled board and the controller's frame loop.
function crowdedLevel() {
  const kinds = ['Cube', 'Cone', 'Sphere', 'Cylinder', 'Capsule', 'Diamond'];
  let text = '';
  for (let r = 0; r < 12; r++)
    for (let c = 0; c < 10; c++)
      text += `${kinds[c % 6]}\n(${((c - 4.5) * 1.0).toFixed(3)}, 0.5, ${((r - 5.5) * 1.15).toFixed(3)})\n`;
  return text;
}
const frameScript = (frames) => `start 1\nframes 120\nframes ${frames}\ndump\n`;

// CPU seconds (user + system) of one run of a command, taken by the shell's `times`.
function cpuSeconds(command, argv, input, cwd) {
  const quoted = [command, ...argv].map((a) => `'${a.replace(/'/g, "'\\''")}'`).join(' ');
  const r = spawnSync('bash', ['-c', `${quoted} >/dev/null 2>&1; times`], { input, cwd, encoding: 'utf8' });
  const lines = r.stdout.trim().split('\n');
  const child = lines[lines.length - 1].trim().split(/\s+/);  // children's "user sys"
  const secs = (t) => { const m = /(\d+)m([\d.]+)s/.exec(t); return Number(m[1]) * 60 + Number(m[2]); };
  return secs(child[0]) + secs(child[1]);
}

function frameCost(label, command, argvFor, cwd) {
  const short = 60, long = 1260, rounds = 3;
  let best = Infinity;
  for (let i = 0; i < rounds; i++) {
    const data = mkdtempSync(join(tmpdir(), 'polyx-bench-'));
    const a = cpuSeconds(command, argvFor(data), frameScript(short), cwd);
    const b = cpuSeconds(command, argvFor(data), frameScript(long), cwd);
    rmSync(data, { recursive: true, force: true });
    best = Math.min(best, (b - a) / (long - short));
  }
  console.log(`web bench: ${label} game frame: ${(best * 1e3).toFixed(3)} ms CPU`);
  return best;
}

async function loadFigures() {
  let puppeteer;
  try {
    puppeteer = createRequire(join(process.env.NODE_PATH || '.', 'noop.js'))('puppeteer-core');
  } catch {
    console.log('web bench: no puppeteer-core on NODE_PATH: load time skipped');
    return null;
  }
  const server = await serve(web);
  const chromium = spawnSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' }).stdout.trim();
  const flags = ['--use-gl=angle', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--mute-audio'];
  if (process.getuid && process.getuid() === 0) flags.push('--no-sandbox');
  const times = [];
  try {
    for (let i = 0; i < 5; i++) {
      const profile = mkdtempSync(join(tmpdir(), 'polyx-bench-browser-'));
      const browser = await puppeteer.launch({ executablePath: chromium, headless: true, userDataDir: profile, args: flags });
      const page = await browser.newPage();
      await page.emulate({ viewport: { width: 412, height: 915, deviceScaleFactor: 2.625, isMobile: true, hasTouch: true },
        userAgent: 'Mozilla/5.0 (Linux; Android 14) Mobile' });
      await page.goto(server.url, { waitUntil: 'load' });
      await page.waitForFunction(() => window.polyx && window.polyx.firstFrameMs !== null, { timeout: 60000 });
      times.push(await page.evaluate(() => window.polyx.firstFrameMs));
      await browser.close();
      rmSync(profile, { recursive: true, force: true });
    }
  } finally {
    await server.close();
  }
  times.sort((a, b) => a - b);
  const sent = server.sent.byFile;
  console.log(`web bench: page load to first frame: median ${times[2].toFixed(0)} ms (of ${times.map((t) => t.toFixed(0)).join(', ')})`);
  const total = ['polyx.wasm', 'polyx.js', 'polyx.data', 'index.html'].reduce((s, f) => s + (sent[f] || 0), 0);
  console.log(`web bench: sent gzip: wasm ${sent['polyx.wasm']}, js ${sent['polyx.js']}, data ${sent['polyx.data']}, ` +
              `html ${sent['index.html']}: ${(total / 1e6).toFixed(3)} MB`);
  return times[2];
}

// Every level started and played for 4 s, once or twice over; the heap reported at the end.
function heapAfter(passes) {
  let script = '';
  for (let p = 0; p < passes; p++) for (let n = 1; n <= 320; n++) script += `start ${n}\nframes 240\n`;
  const r = spawnSync(process.execPath, ['--no-experimental-fetch', 'polyx-node.js', '--headless', '--seed', '1',
    '--data-dir', '/tmp/polyx-data', '--scenario', '-'], { input: script, cwd: nodeBuild, encoding: 'utf8',
    env: { ...process.env, POLYX_REPORT_HEAP: '1' }, maxBuffer: 1 << 26 });
  const m = /heap top (\d+) bytes, wasm memory (\d+) bytes/.exec(r.stderr);
  if (!m) throw new Error('no heap figure: ' + r.stderr.slice(0, 300));
  console.log(`web bench: after ${320 * passes} levels: heap top ${(Number(m[1]) / 1048576).toFixed(1)} MB, wasm memory ${(Number(m[2]) / 1048576).toFixed(0)} MB`);
  return Number(m[1]);
}

// The crowded level is level 1 of a levels folder of its own; the wasm build sees the host's
// files under /host.
const levels = mkdtempSync(join(tmpdir(), 'polyx-bench-levels-'));
writeFileSync(join(levels, 'level001.txt'), crowdedLevel());
const wasm = frameCost('wasm', process.execPath, () => ['--no-experimental-fetch', 'polyx-node.js', '--headless', '--seed', '7',
  '--levels', '/host' + levels, '--data-dir', '/tmp/polyx-data', '--scenario', '-'], nodeBuild);
const desk = frameCost('native', native, (data) => ['--headless', '--seed', '7', '--levels', levels, '--data-dir', data,
  '--scenario', '-'], root);
rmSync(levels, { recursive: true, force: true });
console.log(`web bench: wasm / native game frame: ${(wasm / desk).toFixed(2)}x`);
await loadFigures();
heapAfter(1);
heapAfter(2);
