// The whole game in a phone's browser, end to end: Debian's chromium in mobile emulation
// (390 x 844 at devicePixelRatio 3), real touch sequences, the page's own storage, the
// service worker and the history. Build first: scripts/web --build.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const fs = require('fs');
const path = require('path');
const { root, site, serve, phone, state, until, swipe, tap, storedFiles, storeFile } = require('./browser');

// The fewest swipes of the first level and of the seventh, the first whose clear asks for
// a rating (tomeli solve content/levels/first.lvl, .../tight-squeeze.lvl).
const FIRST_LEVEL = 'RU';
const RATED_LEVEL = 'URDLU';
const RATED_INDEX = 6;

// Where the save record keeps levelID and clearedLevels: the last members of its class
// record, three Int32s then eight Booleans, before the one-byte message end.
const LEVEL_AT = 21;

// Characters that never start a line (closing marks, small kana, the long vowel mark) and
// those that never end one (opening marks).
const NEVER_STARTS = new Set(Array.from('、。，．！？：；」』】）!?,.:;)ぁぃぅぇぉっゃゅょゎゕゖァィゥェォッャュョヮヵヶー'));
const NEVER_ENDS = new Set(Array.from('「『【（('));
const blanks = (s) => s.replace(/[\s\u3000]/g, '');

// What breaks the rules in `lines`, the lines `text` was drawn in; joined up, they must be
// the text again, blanks aside.
function brokenRules(text, lines) {
  const faults = [];
  lines.forEach((line, i) => {
    const cs = Array.from(line);
    if (cs.length === 0) return;
    if (i > 0 && NEVER_STARTS.has(cs[0])) faults.push(`"${line}" starts a line`);
    if (i + 1 < lines.length && NEVER_ENDS.has(cs[cs.length - 1])) faults.push(`"${line}" ends a line`);
  });
  if (blanks(lines.join('')) !== blanks(text)) faults.push(`${JSON.stringify(lines)} is not "${text}"`);
  return faults;
}

// The labels of one language (the column of labels.tsv), line feeds in.
function labelsOf(language) {
  const rows = fs.readFileSync(path.join(root, 'content/text/labels.tsv'), 'utf8').trim().split('\n').map((l) => l.split('\t'));
  const column = rows[0].indexOf(language);
  return rows.slice(1).map((r) => r[column].replace(/NL/g, '\n'));
}

// The phone's picture for the README, renewed when asked for.
const shotPath = process.env.TOMELI_SCREENSHOTS === '1' ? path.join(root, 'docs/screenshots/phone.png')
  : path.join(root, 'build-web/phone.png');

test('the game plays on a phone, from the language chooser to the rating prompt', { timeout: 240000 }, async (t) => {
  assert.ok(fs.existsSync(path.join(site, 'tomeli.wasm')), 'build-web/site is built (scripts/web --build)');
  const server = await serve();
  const { browser, context, page, cdp, errors } = await phone();
  t.after(async () => {
    await browser.close();
    server.stop();
  });
  // The game scene built, its level on the board and the first frames painted.
  const inGame = (s) => s.scene === 1 && s.painted > 2 && s.rest;

  await t.test('first start shows the language chooser; confirming closes it', async () => {
    await page.goto(server.url);
    let s = await until(page, inGame, 'the game scene');
    assert.equal(s.chooser, true);
    assert.equal(s.level, 0);
    // One canvas pixel a device pixel: sharp at devicePixelRatio 3.
    assert.deepEqual(await page.evaluate(() => [canvas.width, canvas.height]), [390 * 3, 844 * 3]);
    await tap(page, cdp, 'Language OK');
    s = await until(page, (x) => !x.chooser, 'the chooser to close');
    assert.equal(s.chooser, false);
  });

  await t.test('touch swipes clear level 1, and a reload comes back on level 2', async () => {
    await swipe(page, cdp, FIRST_LEVEL);
    await until(page, (s) => s.level === 1 && s.rest, 'level 2 on the board');
    // The clear is saved: the record is in the page's storage and a new start reads it.
    await page.waitForFunction(() => new Promise((ok) => {
      const req = indexedDB.open('tomeli', 1);
      req.onsuccess = () => {
        const get = req.result.transaction('files').objectStore('files').get('pavroth_tomeli.dat');
        get.onsuccess = () => ok(!!get.result);
        get.onerror = () => ok(false);
      };
      req.onerror = () => ok(false);
    }));
    await page.reload();
    await until(page, inGame, 'the game scene after the reload');
    await page.waitForTimeout(300);
    const s = await state(page);
    assert.equal(s.level, 1);
    assert.equal(s.chooser, false);
    assert.ok(s.texts.some((x) => /^Level 2\/\d+ /.test(x.text)), 'the heading names the level in view');
  });

  await t.test('the drawing stops while nothing moves', async () => {
    const s = await until(page, (x) => x.rest && !x.looping, 'the frame loop to stop');
    await page.waitForTimeout(500);
    assert.equal((await state(page)).painted, s.painted);
  });

  await t.test('the sound toggle flips the setting', async () => {
    await tap(page, cdp, 'Menu');
    await until(page, (s) => s.buttons.some((b) => b.name === 'Sound'), 'the settings menu');
    const before = (await state(page)).soundOff;
    await tap(page, cdp, 'Sound');
    await until(page, (s) => s.soundOff === !before, 'sound to flip');
    await tap(page, cdp, 'Sound');
    await until(page, (s) => s.soundOff === before, 'sound to flip back');
    // Headless chromium has no share sheet: the text goes to the clipboard, with a notice.
    const notices = (await state(page)).notices;
    await tap(page, cdp, 'Share');
    await until(page, (s) => s.notices === notices + 1, 'the share notice');
    await tap(page, cdp, 'Close');
    await until(page, (s) => !s.buttons.some((b) => b.name === 'Sound'), 'the menu to close');
  });

  await t.test('turned sideways, the game is fitted again', async () => {
    await page.setViewportSize({ width: 844, height: 390 });
    // The layout is centred in the wide screen, and no button leaves it.
    const centred = (x) => x.buttons.some((b) => b.name === 'Menu' && Math.abs(b.x + b.w / 2 - 422) < 2);
    const s = await until(page, centred, 'the layout centred sideways');
    assert.ok(s.buttons.every((b) => b.y >= 0 && b.y + b.h <= 390));
    assert.deepEqual(await page.evaluate(() => [canvas.width, canvas.height]), [844 * 3, 390 * 3]);
    assert.ok(s.buttons.every((b) => b.x >= 0 && b.x + b.w <= 844));
    await page.setViewportSize({ width: 390, height: 844 });
    await page.waitForFunction(() => canvas.width === 390 * 3 && canvas.height === 844 * 3);
  });

  await t.test('the GPU taken away and given back, the game is painted again', async () => {
    const before = (await until(page, (x) => x.rest && !x.looping, 'the board at rest')).painted;
    const blank = (await page.screenshot()).length;
    await page.evaluate(() => new Promise((done) => {
      const lose = canvas.getContext(Module.ctx instanceof WebGL2RenderingContext ? 'webgl2' : 'webgl')
        .getExtension('WEBGL_lose_context');
      canvas.addEventListener('webglcontextrestored', () => setTimeout(done, 100), { once: true });
      lose.loseContext();
      setTimeout(() => lose.restoreContext(), 100);
    }));
    await until(page, (s) => s.painted > before && !s.looping, 'a frame after the restore');
    const again = (await page.screenshot()).length;
    assert.ok(Math.abs(again - blank) < blank * 0.05, `the same picture again (${blank} and ${again} bytes)`);
  });

  await t.test('offline, a reload still plays', async () => {
    await page.evaluate(() => navigator.serviceWorker.ready);
    await page.waitForFunction(async () => {
      const names = (await caches.keys()).filter((k) => k.startsWith('tomeli-'));
      return names.length === 1 && (await (await caches.open(names[0])).keys()).length >= 8;
    });
    await context.setOffline(true);
    await page.reload();
    let s = await until(page, inGame, 'the game scene offline');
    assert.equal(s.level, 1);
    const painted = s.painted;
    await swipe(page, cdp, 'R');
    s = await until(page, (x) => x.painted > painted + 5 && x.rest, 'the blocks to move and stop');
    assert.ok(s.painted > painted);
  });

  await t.test('the back gesture closes the rating prompt', async () => {
    // With the game's page away, the stored record is put on the seventh level, whose clear
    // opens the prompt; a page of the same site reads and writes the storage.
    await page.goto(server.url + 'manifest.webmanifest');
    const files = await storedFiles(page);
    const bytes = files['pavroth_tomeli.dat'];
    const view = new DataView(new Uint8Array(bytes).buffer);
    assert.equal(view.getInt32(bytes.length - LEVEL_AT, true), 1, 'levelID at its place');
    view.setInt32(bytes.length - LEVEL_AT, RATED_INDEX, true);
    view.setInt32(bytes.length - LEVEL_AT + 4, RATED_INDEX, true);
    await storeFile(page, 'pavroth_tomeli.dat', Array.from(new Uint8Array(view.buffer)));
    await page.goto(server.url);
    let s = await until(page, inGame, 'the game scene');
    assert.equal(s.level, RATED_INDEX);
    await swipe(page, cdp, RATED_LEVEL);
    s = await until(page, (x) => x.prompt, 'the rating prompt', 30000);
    await page.evaluate(() => history.back());
    s = await until(page, (x) => !x.prompt, 'the prompt to close');
    assert.equal(s.quitted, false);
    assert.ok(s.buttons.every((b) => b.name !== 'Later'));
  });

  await t.test('the back key with nothing to close ends the game: it saves and leaves', async () => {
    await until(page, (s) => s.rest && s.level === RATED_INDEX + 1, 'the next level');
    await page.screenshot({ path: shotPath });
    await page.evaluate(() => history.back());
    // Back past the game's entry, to the page the player came from.
    await page.waitForURL(/manifest\.webmanifest$/);
    const files = await storedFiles(page);
    const bytes = files['pavroth_tomeli.dat'];
    const view = new DataView(new Uint8Array(bytes).buffer);
    assert.equal(view.getInt32(bytes.length - LEVEL_AT, true), RATED_INDEX + 1);
  });

  await t.test('a phone screenshot', async () => {
    assert.ok(fs.statSync(shotPath).size > 10000);
  });

  assert.deepEqual(errors, []);
});

test('the menus in Japanese and German: one size a menu, lines broken by the rules', { timeout: 120000 }, async (t) => {
  const server = await serve();
  // Two phones at once, one a language, so that they wait for their intros together.
  const ja = await phone();
  const de = await phone(ja.browser);
  t.after(async () => {
    await ja.browser.close();
    server.stop();
  });
  const inGame = (s) => s.scene === 1 && s.painted > 2 && s.rest;
  const settings = (s) => s.texts.filter((x) => x.group === 'Settings Panel');
  // The first start, with the language chosen `steps` on from English.
  const start = async ({ page, cdp }, steps) => {
    await page.goto(server.url);
    await until(page, inGame, 'the game scene');
    for (let i = 0; i < steps; ++i) await tap(page, cdp, 'Language Next');
    await tap(page, cdp, 'Language OK');
    await until(page, (x) => !x.chooser, 'the chooser to close');
  };
  // The settings open and still: every button's label painted at its last size.
  const openSettings = async ({ page, cdp }) => {
    await tap(page, cdp, 'Menu');
    return until(page, (s) => !s.looping && settings(s).length >= 9, 'the settings at rest');
  };
  // One size for the menu's labels, the largest at which every one of them fits: the
  // smallest of their own best sizes (the page's text engine finds those).
  const oneSize = async (page, s, language) => {
    const labels = settings(s);
    assert.deepEqual([...new Set(labels.map((x) => x.size))], [labels[0].size], `one size in ${language}`);
    assert.ok(labels.every((x) => x.fits), `every label fits in ${language}`);
    const own = await page.evaluate(([ls, lang]) => ls.map((x) => Module.tomeliText.bestSize(x.text, x.pixelSize, x.wrap,
      x.box[0], x.box[1], lang)), [labels, language]);
    assert.equal(labels[0].size, Math.min(...own), `the largest size that all fit in ${language}`);
    return labels;
  };
  // English, French, German, Spanish, Italian, Japanese.
  await Promise.all([start(ja, 5), start(de, 2)]);

  await t.test('in Japanese', async () => {
    const s = await openSettings(ja);
    const labels = await oneSize(ja.page, s, 'ja');
    assert.ok(labels.some((x) => x.text === 'クラウド保存'), 'the labels in Japanese');
    for (const x of s.texts) assert.deepEqual(brokenRules(x.text, x.lines), [], x.source);
  });

  await t.test('in German, where one long label makes the whole menu smaller', async () => {
    const labels = await oneSize(de.page, await openSettings(de), 'de');
    assert.ok(labels.some((x) => x.text === 'Cloud-Speicher'), 'the labels in German');
    assert.ok(labels.every((x) => x.size < x.pixelSize), 'smaller than the labels ask, every one of them');
  });

  await t.test('every Japanese, Chinese and Korean label breaks only where the rules allow', async () => {
    const languages = { ja: '日本語', 'zh-Hans': '中文', ko: '한국어' };
    const texts = {};
    for (const lang in languages) texts[lang] = labelsOf(languages[lang]);
    // From two and a half characters a line to seven and a half: every break the engine
    // takes, between phrases only and inside words too.
    const laidOut = await ja.page.evaluate((all) => {
      const out = [];
      for (const lang in all) {
        for (const text of all[lang]) {
          for (const width of [50, 90, 150]) {
            for (const inWords of [false, true]) {
              const l = Module.tomeliText.breakLines(text, 20, width, lang, inWords);
              out.push({ lang, text, inWords, lines: l.lines.map((x) => text.substring(x.from, x.to)),
                after: l.lines.map((x) => text.substring(x.to, x.to + 1)) });
            }
          }
        }
      }
      return out;
    }, texts);
    let broken = 0;
    for (const l of laidOut) {
      assert.deepEqual(brokenRules(l.text, l.lines), [], `${l.lang} at ${l.inWords ? 'any break' : 'phrases'}`);
      if (l.lines.length > l.text.split('\n').length) ++broken;
      // Between phrases: each line but the last ends in punctuation or before a blank.
      if (l.inWords) continue;
      l.lines.slice(0, -1).forEach((line, i) => {
        assert.match(Array.from(line).pop() + l.after[i], /[\p{P}\s\u3000]/u, `"${line}" ends inside a word`);
      });
    }
    assert.ok(broken > 100, `the labels broke across lines ${broken} times`);
  });

  assert.deepEqual([...ja.errors, ...de.errors], []);
});

test('the save in the browser: kept aside when unreadable, a failed write told once', { timeout: 120000 }, async (t) => {
  const server = await serve();
  const { browser, page, cdp, errors } = await phone();
  t.after(async () => {
    await browser.close();
    server.stop();
  });
  const inGame = (s) => s.scene === 1 && s.painted > 2 && s.rest;
  const junk = [0, 1, 2, 3, 4, 5, 6, 7, 8, 9];

  await t.test('a record that cannot be read is kept aside and never written over', async () => {
    await page.goto(server.url + 'manifest.webmanifest');
    await storeFile(page, 'pavroth_tomeli.dat', junk);
    await page.goto(server.url);
    const s = await until(page, inGame, 'the game scene');
    assert.equal(s.chooser, true, 'the game starts from its starting values');
    await tap(page, cdp, 'Language OK');
    await until(page, (x) => !x.chooser, 'the chooser to close');
    let files;
    for (let i = 0; i < 100; ++i) {
      files = await storedFiles(page);
      if (files['pavroth_tomeli.dat'] && files['pavroth_tomeli.dat'].length > junk.length) break;
      await page.waitForTimeout(50);
    }
    assert.deepEqual(files['pavroth_tomeli.dat.unreadable'], junk);
    const saved = files['pavroth_tomeli.dat'];
    assert.equal(saved[0], 0, 'a serialization header first');
    assert.equal(saved[saved.length - 1], 11, 'the message end last');
  });

  await t.test('an arrow key and a mouse drag swipe as a finger does', async () => {
    const start = (await until(page, (x) => x.rest && x.level === 0, 'the first level')).board;
    await page.keyboard.press('ArrowRight');
    await until(page, (x) => x.rest && x.board !== start, 'the blocks to slide right');
    await page.mouse.move(195, 520);
    await page.mouse.down();
    await page.mouse.move(195, 400, { steps: 5 });
    await page.mouse.up();
    // Right then up clears the first level.
    await until(page, (x) => x.level === 1 && x.rest, 'level 2');
  });

  await t.test('a failed write is told to the player once', async () => {
    await page.evaluate(() => {
      IDBObjectStore.prototype.put = function () { throw new DOMException('full', 'QuotaExceededError'); };
    });
    const before = (await state(page)).notices;
    // A changed setting, then the pause notification that saves it: twice.
    for (let i = 0; i < 2; ++i) {
      await tap(page, cdp, 'Menu');
      await until(page, (s) => s.buttons.some((b) => b.name === 'Sound'), 'the settings menu');
      await tap(page, cdp, 'Sound');
      await tap(page, cdp, 'Close');
      await until(page, (s) => !s.buttons.some((b) => b.name === 'Sound'), 'the menu to close');
      await page.evaluate(() => { Module._tomeli_web_visible(0); Module._tomeli_web_visible(1); });
      await until(page, (s) => s.notices === before + 1, 'the notice');
    }
    await page.waitForTimeout(300);
    const s = await state(page);
    assert.equal(s.notices, before + 1);
    assert.equal(s.notice, 'This browser did not keep your progress');
  });

  assert.deepEqual(errors, []);
});
