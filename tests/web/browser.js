// What the browser tests and the browser figures share: the static server on a free port,
// Debian's chromium found on PATH (or $TOMELI_CHROMIUM), a phone in mobile emulation, real
// touches through the DevTools protocol, and the game's own account of its state.
'use strict';
const { spawn, execFileSync } = require('child_process');
const path = require('path');
const { chromium } = require('playwright-core');

const root = path.resolve(__dirname, '../..');
const site = path.join(root, 'build-web/site');

function findChromium() {
  if (process.env.TOMELI_CHROMIUM) return process.env.TOMELI_CHROMIUM;
  for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
    try {
      return execFileSync('sh', ['-c', 'command -v "$1"', 'sh', name]).toString().trim();
    } catch (e) { /* next */ }
  }
  throw new Error('no chromium on PATH: install the Debian package chromium or set TOMELI_CHROMIUM');
}

// Serves build-web/site on a free port of localhost.
function serve() {
  return new Promise((resolve, reject) => {
    const child = spawn(process.execPath, [path.join(root, 'app/web/serve.js'), site, '0'], { stdio: ['ignore', 'pipe', 'inherit'] });
    child.on('error', reject);
    child.stdout.on('data', (d) => {
      const m = /http:\/\/[^:]+:(\d+)\//.exec(d.toString());
      if (m) resolve({ url: `http://localhost:${m[1]}/`, stop: () => child.kill() });
    });
  });
}

// A phone: a new chromium, or a new context (storage and all) with a page in `browser`.
async function phone(browser) {
  browser = browser || await chromium.launch({
    executablePath: findChromium(),
    // No GPU here: WebGL runs on the software rasteriser. No background connections: the
    // network is closed.
    args: ['--disable-gpu', '--disable-background-networking', '--disable-component-update',
      '--no-first-run', '--disable-sync', '--disable-quic', '--autoplay-policy=no-user-gesture-required'],
  });
  const context = await browser.newContext({
    viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true,
    userAgent: 'Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/156.0 Mobile Safari/537.36',
  });
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  const cdp = await context.newCDPSession(page);
  return { browser, context, page, cdp, errors };
}

const state = (page) => page.evaluate(() => JSON.parse(Module.ccall('tomeli_web_describe', 'string', [], [])));

async function until(page, test, what, timeout = 20000) {
  const end = Date.now() + timeout;
  let s;
  while (Date.now() < end) {
    try {
      s = await state(page);
      if (s.scene !== undefined && test(s)) return s;
    } catch (e) { /* the page is still loading */ }
    await page.waitForTimeout(50);
  }
  throw new Error(`timed out waiting for ${what}; last state ${JSON.stringify(s)}`);
}

// A finger down, a few moves, up: what a phone's touchscreen sends.
async function drag(cdp, from, to, steps = 6) {
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x: from.x, y: from.y }] });
  for (let i = 1; i <= steps; ++i) {
    const x = from.x + ((to.x - from.x) * i) / steps, y = from.y + ((to.y - from.y) * i) / steps;
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: [{ x, y }] });
  }
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
}

const ways = { R: [1, 0], L: [-1, 0], U: [0, -1], D: [0, 1] };

// Swipes across the middle of the board, each once the board is at rest again.
async function swipe(page, cdp, swipes) {
  for (const c of swipes) {
    await until(page, (s) => s.rest && !s.prompt, 'the board at rest');
    const [dx, dy] = ways[c];
    await drag(cdp, { x: 195, y: 460 }, { x: 195 + dx * 120, y: 460 + dy * 120 });
    await page.waitForTimeout(50);
  }
}

async function tap(page, cdp, name) {
  const s = await state(page);
  const b = s.buttons.find((x) => x.name === name);
  if (!b) throw new Error(`no button '${name}' on screen: ${s.buttons.map((x) => x.name).join(', ')}`);
  const at = { x: b.x + b.w / 2, y: b.y + b.h / 2 };
  await drag(cdp, at, at, 0);
}

// The page's stored files (the save folder), read or written from a page of the same site.
const storedFiles = (page) => page.evaluate(() => new Promise((ok, fail) => {
  const req = indexedDB.open('tomeli', 1);
  req.onupgradeneeded = () => req.result.createObjectStore('files');
  req.onsuccess = () => {
    const files = {}, cursor = req.result.transaction('files').objectStore('files').openCursor();
    cursor.onsuccess = () => {
      const c = cursor.result;
      if (!c) return ok(files);
      files[c.key] = Array.from(new Uint8Array(c.value));
      c.continue();
    };
    cursor.onerror = () => fail(new Error('cannot read the stored files'));
  };
  req.onerror = () => fail(new Error('no storage'));
}));

const storeFile = (page, name, bytes) => page.evaluate(([n, b]) => new Promise((ok, fail) => {
  const req = indexedDB.open('tomeli', 1);
  req.onupgradeneeded = () => req.result.createObjectStore('files');
  req.onsuccess = () => {
    const tx = req.result.transaction('files', 'readwrite');
    tx.objectStore('files').put(new Uint8Array(b), n);
    tx.oncomplete = () => ok();
    tx.onerror = () => fail(new Error('cannot store'));
  };
  req.onerror = () => fail(new Error('no storage'));
}), [name, bytes]);

module.exports = { root, site, serve, phone, state, until, drag, swipe, tap, storedFiles, storeFile };
