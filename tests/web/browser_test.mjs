// The game in a real browser, as a phone shows it: Debian's chromium (headless, software WebGL2)
// at 412×915 CSS pixels, device pixel ratio 2.625, touch only. It plays the first level to a win
// with real touch events, checks that the progress and the switches outlive a reload and a killed
// browser, and that a second tab does not start a second game on the same saves.
//
//   node tests/web/browser_test.mjs [--dir build-web] [--shots DIR]
//
// NODE_PATH must hold puppeteer-core (scripts/install-web-deps prints where). A screenshot of each
// step is kept in the shots folder; the run fails on a blank or one-colour canvas, on any console
// error or uncaught exception of the page, and on any failed request.
import { createRequire } from 'node:module';
import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { serve } from './serve.mjs';

const require = createRequire(join(process.env.NODE_PATH || '.', 'noop.js'));
const puppeteer = require('puppeteer-core');

const args = process.argv.slice(2);
const option = (name, fallback) => {
  const i = args.indexOf(name);
  return i >= 0 && i + 1 < args.length ? args[i + 1] : fallback;
};
const dir = resolve(option('--dir', 'build-web'));
const shots = resolve(option('--shots', join(dir, 'screenshots')));
rmSync(shots, { recursive: true, force: true });  // only this run's pictures
mkdirSync(shots, { recursive: true });

// The first level's stored solution: with this seed the shape at the front is Cone1, and one
// shot of this force along +z clears the board.
const SEED = 100001;
const SOLUTION = 'Cone1 dir -0.0003 1 14.5';
const PHONE = { width: 412, height: 915, deviceScaleFactor: 2.625, isMobile: true, hasTouch: true };
const PHONE_CAPPED = { w: 412 * 2, h: 915 * 2 };  // the page caps the pixel ratio at 2
// How long a wait may last before the run gives up. Every wait ends as soon as what it waits for
// has happened, so the bound only matters for a page that never gets there: on a busy machine
// software WebGL draws a few frames a second, and the game's clock runs slower than the wall's.
const PATIENCE_MS = 300000;

const chromium = execFileSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' }).trim();
const browserArgs = ['--use-gl=angle', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--mute-audio'];
if (process.getuid && process.getuid() === 0) browserArgs.push('--no-sandbox');  // chromium refuses root otherwise

const problems = [];
let shotNumber = 0;
let step = 'start';  // the step under way, for messages
let passed = 0;  // flows that ran through: the first run (play, reload, second tab), the killed browser

function check(ok, what) {
  if (!ok) throw new Error('check failed: ' + what);
}

async function launch(profile) {
  return puppeteer.launch({ executablePath: chromium, headless: true, userDataDir: profile, args: browserArgs,
    protocolTimeout: PATIENCE_MS });
}

// A page of the game, with every console error, page error and failed request recorded.
async function openGame(browser, url) {
  const page = await browser.newPage();
  page.setDefaultTimeout(PATIENCE_MS);
  page.on('console', (m) => {
    if (m.type() !== 'error') return;
    problems.push(`console error: ${m.text()} (${m.location().url || ''})`);
    if (process.env.POLYX_TEST_VERBOSE) console.log(`browser test: [${step}] ${problems[problems.length - 1]}`);
  });
  page.on('pageerror', (e) => problems.push(`page error: ${e.message}`));
  page.on('requestfailed', (r) => problems.push(`request failed: ${r.url()} ${r.failure() && r.failure().errorText}`));
  page.on('response', (r) => { if (r.status() >= 400) problems.push(`HTTP ${r.status()}: ${r.url()}`); });
  await page.emulate({ viewport: PHONE, userAgent: 'Mozilla/5.0 (Linux; Android 14; Pixel) Mobile Safari/537.36' });
  // A touch the page failed to cancel would also reach the game as a mouse click: count those.
  await page.evaluateOnNewDocument(() => {
    window.mouseEventsSeen = 0;
    for (const type of ['mousedown', 'mouseup']) window.addEventListener(type, () => window.mouseEventsSeen++, true);
  });
  await page.goto(url, { waitUntil: 'load' });
  return page;
}

async function waitForGame(page) {
  await page.waitForFunction(() => window.polyx && (window.polyx.firstFrameMs !== null || window.polyx.openElsewhere),
    { timeout: PATIENCE_MS, polling: 100 });
}

const dump = (page) => page.evaluate(() => window.polyx.dump());
const run = (page, text) => page.evaluate((t) => window.polyx.run(t), text);
const isActive = (d, name) => d.active.includes(name);

// Polls the game's state until `test(dump)` holds.
async function waitForState(page, what, test) {
  const end = Date.now() + PATIENCE_MS;
  let d;
  for (;;) {
    d = await dump(page);
    if (test(d)) return d;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}; state ${d.gameState}, active ${d.active.join(' ')}`);
    await new Promise((r) => setTimeout(r, 100));
  }
}

// Game pixels (origin lower-left, drawing-buffer pixels) to the page's CSS pixels.
async function toPage(page, x, y) {
  return page.evaluate((px, py) => {
    const c = document.getElementById('canvas');
    const r = c.getBoundingClientRect();
    return { x: r.left + (px * r.width) / c.width, y: r.top + ((c.height - py) * r.height) / c.height };
  }, x, y);
}

// A real tap on the button whose click calls `handler`, at the centre of where the game draws it.
async function tap(page, handler) {
  step = `tap ${handler}`;
  const [line] = await run(page, `where ${handler}`);
  const { rect } = JSON.parse(line);
  const p = await toPage(page, rect[0] + rect[2] / 2, rect[1] + rect[3] / 2);
  await page.touchscreen.touchStart(p.x, p.y);
  await new Promise((r) => setTimeout(r, 80));
  await page.touchscreen.touchEnd();
}

// A screenshot of the page, kept, and checked for a drawn canvas: not blank, not one colour.
async function shot(page, name, analyser) {
  const file = join(shots, `${String(++shotNumber).padStart(2, '0')}-${name}.png`);
  const png = await page.screenshot({ path: file, captureBeyondViewport: false });
  const look = await analyser.evaluate(async (b64) => {
    const blob = await (await fetch('data:image/png;base64,' + b64)).blob();
    const image = await createImageBitmap(blob);
    const c = new OffscreenCanvas(image.width, image.height);
    const g = c.getContext('2d');
    g.drawImage(image, 0, 0);
    const px = g.getImageData(0, 0, image.width, image.height).data;
    const counts = new Map();
    let samples = 0;
    for (let i = 0; i < px.length; i += 4 * 7) {
      const key = (px[i] >> 3) << 10 | (px[i + 1] >> 3) << 5 | (px[i + 2] >> 3);
      counts.set(key, (counts.get(key) || 0) + 1);
      samples++;
    }
    const top = Math.max(...counts.values());
    return { colours: counts.size, dominant: top / samples, width: image.width, height: image.height };
  }, Buffer.from(png).toString('base64'));
  console.log(`browser test: ${file}: ${look.width}x${look.height}, ${look.colours} colours, ` +
              `the commonest ${(100 * look.dominant).toFixed(1)}%`);
  check(look.colours > 8 && look.dominant < 0.98, `${name}: the canvas is blank or of one colour`);
  return file;
}

// Welcome, tutorial, main menu (a switch flipped), level selection, level 1 won by touch.
async function playFirstLevel(page, analyser, { shoot }) {
  await waitForGame(page);
  const welcome = await dump(page);
  check(isActive(welcome, 'welcomePanel'), 'the welcome panel opens the game');
  if (shoot) await shot(page, 'welcome', analyser);

  await waitForState(page, 'the tutorial', (d) => isActive(d, 'tutorPanel'));
  if (shoot) await shot(page, 'tutorial', analyser);
  await tap(page, 'tutorOKClick');

  const menu = await waitForState(page, 'the main menu', (d) => isActive(d, 'mainMenuPanel') && !isActive(d, 'tutorPanel'));
  // That first touch let the sound start and asked for full screen.
  const touched = await page.evaluate(() => ({ audio: Module.SDL2 && Module.SDL2.audioContext && Module.SDL2.audioContext.state,
    fullscreen: Boolean(document.fullscreenElement) }));
  check(touched.audio === 'running', `the first touch resumes the sound (audio is ${touched.audio})`);
  check(touched.fullscreen, 'the first touch asks for full screen');
  check(!isActive(menu, 'buttonExit'), 'EXIT is not offered in a page');
  check(menu.images.musicButton === 'music_on', 'music starts on');
  await tap(page, 'MusicButtonClick');
  await waitForState(page, 'the music switch off', (d) => d.images.musicButton === 'music_off');
  if (shoot) await shot(page, 'main-menu', analyser);

  await tap(page, 'startClick');
  await waitForState(page, 'the level selection', (d) => isActive(d, 'levelSelectionPanel'));
  if (shoot) await shot(page, 'level-selection', analyser);
  await tap(page, 'LSPstartClick');
  await waitForState(page, 'level 1', (d) => d.gameState === 'running' && d.level.current === 1);

  // The browser's back is the back key: it pauses the level (and the page stays).
  await page.evaluate(() => history.back());
  await waitForState(page, 'the pause menu', (d) => d.gameState === 'paused' && isActive(d, 'pauseMenuPanel'));
  if (shoot) await shot(page, 'paused-by-back', analyser);
  check(page.url().includes('seed='), 'back kept the page');
  await tap(page, 'UnPause');
  const level = await waitForState(page, 'level 1 grown', (d) => d.gameState === 'running' && d.shapes.length === 2 &&
    d.shapes.every((s) => s.mature));
  if (shoot) await shot(page, 'level-1', analyser);
  check(level.shapes.some((s) => s.name === 'Cone1'), 'the seed gives level 1 its stored kinds');

  // Aim and launch with the finger: down on the shape, drag, lift.
  const [aim] = await run(page, `aim ${SOLUTION}`);
  const { down, to } = JSON.parse(aim);
  const from = await toPage(page, down[0], down[1]);
  const end = await toPage(page, to[0], to[1]);
  step = 'launch';
  await page.touchscreen.touchStart(from.x, from.y);
  for (let i = 1; i <= 8; i++) {
    await new Promise((r) => setTimeout(r, 30));
    await page.touchscreen.touchMove(from.x + ((end.x - from.x) * i) / 8, from.y + ((end.y - from.y) * i) / 8);
  }
  await page.touchscreen.touchEnd();

  await waitForState(page, 'the win', (d) => d.gameState === 'winning');
  // The tally: every line counted up, the total banked as the level's high score.
  const tally = await waitForState(page, 'the tally', (d) => (d.texts.winPanelScoreText || '').endsWith('GAME SCORE:') &&
    (d.texts.winPanelScoreNumbers || '').split('\n').length === 8);
  const numbers = tally.texts.winPanelScoreNumbers.split('\n');
  check(tally.score.hiscore > 0 && Number(numbers[numbers.length - 1]) === tally.score.gameScore,
    `the tally shows the game score (${tally.texts.winPanelScoreNumbers.replace(/\n/g, ' | ')})`);
  check(tally.score.lastClearedLevel === 2, 'winning level 1 unlocks level 2');
  check(await page.evaluate(() => window.mouseEventsSeen) === 0, 'every touch was taken as a touch only');
  return tally;
}

// After a reload or a restart: level 2 reachable, the music switch still off.
async function checkKept(page, analyser, name) {
  await waitForGame(page);
  const d = await waitForState(page, 'the first menu', (x) => isActive(x, 'tutorPanel') || isActive(x, 'mainMenuPanel'));
  if (isActive(d, 'tutorPanel')) await tap(page, 'tutorOKClick');
  const menu = await waitForState(page, 'the main menu', (x) => isActive(x, 'mainMenuPanel') && !isActive(x, 'tutorPanel'));
  check(menu.score.lastClearedLevel === 2, `${name}: level 2 is still unlocked (lastClearedLevel ${menu.score.lastClearedLevel})`);
  check(menu.images.musicButton === 'music_off', `${name}: the music switch stayed off`);
  check(menu.score.gameScore > 0, `${name}: the game score was kept`);
  await tap(page, 'startClick');
  const selection = await waitForState(page, 'the level selection', (x) => isActive(x, 'levelSelectionPanel'));
  check(selection.level.current === 2, `${name}: the level selection offers level 2`);
  await shot(page, name, analyser);
}

async function main() {
  const server = await serve(dir);
  const url = `${server.url}?seed=${SEED}`;
  const profiles = [];
  const profile = () => {
    const p = mkdtempSync(join(tmpdir(), 'polyx-browser-'));
    profiles.push(p);
    return p;
  };
  let browser;
  try {
    // First run: play, reload, and try a second tab.
    const first = profile();
    browser = await launch(first);
    const analyser = await browser.newPage();  // made first: a newer tab would hide the game's
    let page = await openGame(browser, url);
    const firstFrame = await page.evaluate(() => window.polyx.firstFrameDrawn.then(() => window.polyx.firstFrameMs));
    // A fresh profile: the glyph atlas preloaded at /baked was taken, so none was made and cached.
    const baked = await page.evaluate(() => {
      const list = (dir) => { try { return FS.readdir(dir).filter((n) => !n.startsWith('.')); } catch { return []; } };
      return { preloaded: list('/baked'), cached: list('/data/cache') };
    });
    check(baked.preloaded.includes('font-atlas.bin') && !baked.cached.includes('font-atlas.bin'),
      `the preloaded glyph atlas was not taken: ${JSON.stringify(baked)}`);
    await playFirstLevel(page, analyser, { shoot: true });
    await shot(page, 'win-tally', analyser);
    const memory = await page.evaluate(() => Module.HEAP8.length);
    await page.evaluate(() => window.polyx.synced());
    await page.reload({ waitUntil: 'load' });
    await checkKept(page, analyser, 'after-reload');

    // The drawing buffer: the CSS size times the device pixel ratio, capped at 2.
    const buffer = await page.evaluate(() => ({ w: canvas.width, h: canvas.height }));
    check(buffer.w === PHONE_CAPPED.w && buffer.h === PHONE_CAPPED.h, `drawing buffer ${buffer.w}x${buffer.h}, not ${PHONE_CAPPED.w}x${PHONE_CAPPED.h}`);
    // Turned to landscape: the portrait layout at full height, centred.
    await page.setViewport({ ...PHONE, width: PHONE.height, height: PHONE.width, isLandscape: true });
    // Until the page has laid the canvas out again (the check below says what went wrong if never).
    await page.waitForFunction((w, h) => {
      const c = document.getElementById('canvas');
      const r = c.getBoundingClientRect();
      return c.width < c.height && Math.abs(r.height - h) < 1 && Math.abs(r.left - (w - r.width) / 2) < 1;
    }, { timeout: PATIENCE_MS, polling: 100 }, PHONE.height, PHONE.width).catch(() => {});
    const box = await page.evaluate(() => { const r = canvas.getBoundingClientRect(); return { x: r.left, w: r.width, h: r.height }; });
    check(Math.abs(box.h - PHONE.width) < 1 && Math.abs(box.w - Math.round((PHONE.width * 9) / 16)) < 1 &&
      Math.abs(box.x - (PHONE.height - box.w) / 2) < 1, `landscape canvas at ${JSON.stringify(box)}`);
    await run(page, 'frames 2');
    await shot(page, 'landscape', analyser);
    await page.setViewport(PHONE);

    const second = await openGame(browser, url);
    await waitForGame(second);
    check(await second.evaluate(() => window.polyx.openElsewhere === true), 'a second tab does not start a second game');
    check(await second.evaluate(() => getComputedStyle(document.getElementById('elsewhere')).display !== 'none'),
      'the second tab says the game is open elsewhere');
    await second.screenshot({ path: join(shots, `${String(++shotNumber).padStart(2, '0')}-second-tab.png`) });
    await second.close();
    await browser.close();
    browser = null;
    passed++;

    // Second run: the browser process killed right after the win has been written, then started
    // again on the same profile.
    const killed = profile();
    browser = await launch(killed);
    let looker = await browser.newPage();  // made first: a newer tab would hide the game's
    page = await openGame(browser, url);
    await playFirstLevel(page, looker, { shoot: false });
    await page.evaluate(() => window.polyx.synced());
    browser.process().kill('SIGKILL');
    await new Promise((r) => browser.process().exitCode !== null || browser.process().signalCode ? r() : browser.process().once('exit', r));
    browser = await launch(killed);
    looker = await browser.newPage();
    page = await openGame(browser, url);
    await checkKept(page, looker, 'after-kill');
    await browser.close();
    browser = null;
    passed++;

    for (const p of problems) console.error('browser test: ' + p);
    check(problems.length === 0, `${problems.length} console errors or failed requests`);
    writeFileSync(join(shots, 'figures.json'), JSON.stringify({ firstFrameMs: firstFrame, wasmMemoryBytes: memory, sent: server.sent }, null, 1));
    console.log(`browser test: first frame after ${firstFrame.toFixed(0)} ms; screenshots in ${shots}`);
    console.log(`browser test: ${passed} passed, 0 failed`);
  } catch (e) {
    for (const p of problems) console.error('browser test: ' + p);
    console.error('browser test: ' + (e && e.stack ? e.stack : e));
    console.log(`browser test: ${passed} passed, 1 failed`);
    process.exitCode = 1;
  } finally {
    if (browser) await browser.close().catch(() => {});
    await server.close();
    for (const p of profiles) rmSync(p, { recursive: true, force: true });
  }
}

await main();
