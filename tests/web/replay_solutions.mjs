// Every stored solution (assets/levels/solutions/) replayed to a win by the WebAssembly build of
// the game, run under node: the same scenario as the desktop's replay test (tests/levels_replay),
// judged the same way (a win, with time left, in exactly the stored number of moves).
//
//   node tests/web/replay_solutions.mjs [--node-build build-web/node] [--native build/polyx] [--jobs N]
//
// With --native, each level is also replayed by the desktop binary and the two final states are
// compared; they may differ in the last digits where the two builds' floating point rounds
// differently, so that is counted and reported, not failed.
import { spawn } from 'node:child_process';
import { existsSync, mkdtempSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import { cpus, tmpdir } from 'node:os';
import { join, resolve } from 'node:path';

const args = process.argv.slice(2);
const option = (name, fallback) => {
  const i = args.indexOf(name);
  return i >= 0 && i + 1 < args.length ? args[i + 1] : fallback;
};
const root = resolve(new URL('../..', import.meta.url).pathname);
const nodeBuild = resolve(option('--node-build', join(root, 'build-web/node')));
const native = option('--native', '');
const jobs = Math.max(1, Number(option('--jobs', String(cpus().length))));
const solutions = join(root, 'assets/levels/solutions');

// The stored solution: "level N", "seed S", "launch WAIT INDEX NAME DX DZ FORCE" lines.
function readStored(text) {
  const s = { level: 0, seed: '', shots: [] };
  for (const line of text.split('\n')) {
    const w = line.trim().split(/\s+/);
    if (!w[0] || w[0].startsWith('#')) continue;
    if (w[0] === 'level') s.level = Number(w[1]);
    else if (w[0] === 'seed') s.seed = w[1];
    else if (w[0] === 'launch' && w.length === 7) s.shots.push({ frames: Math.round(Number(w[1]) * 60), name: w[3], dx: w[4], dz: w[5], force: w[6] });
    else throw new Error(`unknown line: ${line}`);
  }
  if (s.level < 1 || !s.seed || s.shots.length === 0) throw new Error('no level, seed or launch');
  return s;
}

function script(s) {
  let out = `start ${s.level}\n`;
  for (const t of s.shots) out += `frames ${t.frames}\nlaunch ${t.name} dir ${t.dx} ${t.dz} ${t.force}\n`;
  return out + 'until winning 60\ndump\n';
}

function run(command, argv, input, cwd) {
  return new Promise((done) => {
    // The wasm build finds its preloaded data beside the current folder.
    const child = spawn(command, argv, { cwd, stdio: ['pipe', 'pipe', 'pipe'] });
    let out = '', err = '';
    child.stdout.on('data', (d) => (out += d));
    child.stderr.on('data', (d) => (err += d));
    child.on('close', (code) => done({ code, out, err }));
    child.stdin.end(input);
  });
}

function judge(result, s) {
  if (result.code !== 0) return { won: false, why: `exit ${result.code}: ${result.err.slice(0, 300)}` };
  const dumps = result.out.split('\n').filter((l) => l.startsWith('{'));
  if (dumps.length === 0) return { won: false, why: 'no dump' };
  const last = JSON.parse(dumps[dumps.length - 1]);
  const used = last.level.initMoves - last.level.moves;
  if (last.gameState !== 'winning') return { won: false, why: `state ${last.gameState}` };
  if (!(last.level.timer > 0)) return { won: false, why: 'won only after the clock ran out' };
  if (used !== s.shots.length) return { won: false, why: `used ${used} moves for ${s.shots.length} shots` };
  return { won: true, last };
}

async function replay(file, data) {
  const s = readStored(readFileSync(join(solutions, file), 'utf8'));
  const common = ['--headless', '--seed', s.seed, '--scenario', '-'];
  const wasm = await run(process.execPath, ['--no-experimental-fetch', join(nodeBuild, 'polyx-node.js'), ...common,
    '--data-dir', '/tmp/polyx-data'], script(s), nodeBuild);
  const verdict = judge(wasm, s);
  verdict.level = s.level;
  if (verdict.won && native) {
    const dir = mkdtempSync(join(data, 'native-'));
    const desk = await run(native, [...common, '--data-dir', dir], script(s));
    const other = judge(desk, s);
    verdict.sameAsNative = other.won && JSON.stringify(other.last.shapes) === JSON.stringify(verdict.last.shapes) &&
      JSON.stringify(other.last.score) === JSON.stringify(verdict.last.score);
  }
  return verdict;
}

async function main() {
  if (!existsSync(join(nodeBuild, 'polyx-node.js'))) throw new Error(`no ${nodeBuild}/polyx-node.js: run make web`);
  const files = readdirSync(solutions).filter((f) => f.endsWith('.txt')).sort();
  const data = mkdtempSync(join(tmpdir(), 'polyx-wasm-replay-'));
  const verdicts = [];
  let next = 0;
  const started = Date.now();
  try {
    await Promise.all(Array.from({ length: jobs }, async () => {
      while (next < files.length) {
        const file = files[next++];
        try {
          verdicts.push(await replay(file, data));
        } catch (e) {
          verdicts.push({ won: false, level: file, why: String(e) });
        }
      }
    }));
  } finally {
    rmSync(data, { recursive: true, force: true });
  }
  const failed = verdicts.filter((v) => !v.won).sort((a, b) => a.level - b.level);
  for (const f of failed) console.error(`wasm replay: level ${f.level}: ${f.why}`);
  if (native) {
    const same = verdicts.filter((v) => v.sameAsNative).length;
    console.log(`wasm replay: ${same} of ${verdicts.length} final states equal the desktop build's`);
  }
  console.log(`wasm replay: ${files.length} levels in ${((Date.now() - started) / 1000).toFixed(0)} s with ${jobs} jobs`);
  console.log(`wasm replay: ${verdicts.length - failed.length} passed, ${failed.length} failed`);
  process.exitCode = failed.length === 0 ? 0 : 1;
}

await main();
