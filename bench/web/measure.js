#!/usr/bin/env node
// Figures of the browser version (the README's): the size of tomeli.wasm as it is and
// compressed, the whole first download, the time from navigation to the first frame on
// localhost, and the frames a second while blocks move on the pack's largest level, in
// Debian's chromium as a 390 x 844 phone. Build first (scripts/web --build), then:
//   node bench/web/measure.js
'use strict';
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');
const lib = require('../../tests/web/browser');

// The pack's largest board (8 x 9 cells), and swipes that keep its blocks going there and
// back without clearing it.
const LARGEST_INDEX = 14;
const BACK_AND_FORTH = 'RLRLRLRLUDUD';
const LEVEL_AT = 21;
const RUNS = 5;

const kb = (n) => `${(n / 1024).toFixed(0)} KB`;
const median = (xs) => xs.slice().sort((a, b) => a - b)[Math.floor(xs.length / 2)];

async function firstFrame(server) {
  const { browser, page } = await lib.phone();
  await page.goto(server.url);
  await page.waitForFunction(() => window.tomeliStats && window.tomeliStats.firstFrame > 0);
  const ms = await page.evaluate(() => window.tomeliStats.firstFrame);
  await page.waitForTimeout(500);
  // What the page itself fetched (the service worker then keeps the rest of the site).
  const bytes = await page.evaluate(() => performance.getEntriesByType('navigation')
    .concat(performance.getEntriesByType('resource')).reduce((n, e) => n + e.encodedBodySize, 0));
  await browser.close();
  return { ms, bytes };
}

async function framesWhileMoving(server) {
  const { browser, page, cdp } = await lib.phone();
  await page.goto(server.url);
  await lib.until(page, (s) => s.scene === 1 && s.rest && s.painted > 2, 'the game scene');
  await lib.tap(page, cdp, 'Language OK');
  await lib.until(page, (s) => !s.chooser, 'the chooser to close');
  await page.goto(server.url + 'manifest.webmanifest');
  for (let i = 0; i < 100; ++i) {
    if ((await lib.storedFiles(page))['pavroth_tomeli.dat']) break;
    await page.waitForTimeout(50);
  }
  const files = await lib.storedFiles(page);
  const view = new DataView(new Uint8Array(files['pavroth_tomeli.dat']).buffer);
  view.setInt32(view.byteLength - LEVEL_AT, LARGEST_INDEX, true);
  view.setInt32(view.byteLength - LEVEL_AT + 4, LARGEST_INDEX, true);
  await lib.storeFile(page, 'pavroth_tomeli.dat', Array.from(new Uint8Array(view.buffer)));
  await page.goto(server.url);
  await lib.until(page, (s) => s.scene === 1 && s.rest && s.level === LARGEST_INDEX && s.painted > 2, 'the level');
  // At rest on the board the page asks for no frame: the main thread's busy time over
  // five seconds, from the browser's own account.
  const busy = async () => (await cdp.send('Performance.getMetrics')).metrics.find((m) => m.name === 'TaskDuration').value;
  await cdp.send('Performance.enable');
  await page.waitForTimeout(1000);
  const painted = (await lib.state(page)).painted, before = await busy();
  await page.waitForTimeout(5000);
  const idle = { share: (await busy()) - before, frames: (await lib.state(page)).painted - painted };
  idle.share /= 5;
  const gaps = [], work = [];
  for (const c of BACK_AND_FORTH) {
    await page.evaluate(() => { window.tomeliStats.times = []; window.tomeliStats.work = []; });
    await lib.swipe(page, cdp, c);
    await lib.until(page, (s) => s.rest && !s.looping, 'the blocks to stop');
    const { times, spent } = await page.evaluate(() => ({ times: window.tomeliStats.times, spent: window.tomeliStats.work }));
    work.push(...spent);
    for (let i = 1; i < times.length; ++i) gaps.push(times[i] - times[i - 1]);
  }
  await browser.close();
  gaps.sort((a, b) => a - b);
  const mean = gaps.reduce((a, b) => a + b, 0) / gaps.length;
  const workMean = work.reduce((a, b) => a + b, 0) / work.length;
  return { fps: 1000 / mean, p95: gaps[Math.floor(gaps.length * 0.95)], frames: work.length, work: workMean, idle };
}

(async () => {
  const wasm = fs.readFileSync(path.join(lib.site, 'tomeli.wasm'));
  const js = fs.readFileSync(path.join(lib.site, 'tomeli.js'));
  const gz = (b) => zlib.gzipSync(b, { level: 9 }).length;
  const br = (b) => zlib.brotliCompressSync(b).length;
  console.log(`tomeli.wasm: ${kb(wasm.length)}, gzip ${kb(gz(wasm))}, brotli ${kb(br(wasm))}`);
  console.log(`tomeli.js: ${kb(js.length)}, gzip ${kb(gz(js))}, brotli ${kb(br(js))}`);
  const server = await lib.serve();
  try {
    const runs = [];
    for (let i = 0; i < RUNS; ++i) runs.push(await firstFrame(server));
    const all = fs.readdirSync(lib.site, { recursive: true })
      .map((f) => path.join(lib.site, f)).filter((f) => fs.statSync(f).isFile())
      .reduce((n, f) => n + fs.statSync(f).size, 0);
    console.log(`first visit: the page fetches ${kb(runs[0].bytes)} (uncompressed, as this server sends it); ` +
      `the whole site the service worker keeps is ${kb(all)}`);
    console.log(`navigation to first frame: median ${median(runs.map((r) => r.ms)).toFixed(0)} ms of ${RUNS} ` +
      `(${runs.map((r) => r.ms.toFixed(0)).join(', ')})`);
    const f = await framesWhileMoving(server);
    console.log(`while blocks move on the largest level: ${f.fps.toFixed(1)} frames a second, ` +
      `95th percentile frame gap ${f.p95.toFixed(1)} ms, ${f.frames} frames; ` +
      `each frame's step, draw list and WebGL calls ${f.work.toFixed(2)} ms on the main thread`);
    console.log(`at rest on the board: ${f.idle.frames} frames in 5 s, the page's main thread busy ` +
      `${(f.idle.share * 100).toFixed(2)} % of the time`);
  } finally {
    server.stop();
  }
})().catch((e) => {
  console.error(e);
  process.exit(1);
});
