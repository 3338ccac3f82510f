// The browser's side of the front-end (js_bridge.h): text, Web Audio, vibration, sharing,
// links, storage and the page's history. Linked into tomeli.js by emscripten.

mergeInto(LibraryManager.library, {
  $TomeliPage: {
    fonts: 'system-ui, -apple-system, "Segoe UI", Roboto, "Noto Sans", "Noto Sans CJK JP", "Hiragino Sans", sans-serif',
    canvas: null,
    // languageID to the page's language tags.
    languages: ['en', 'fr', 'de', 'es', 'it', 'ja', 'zh-Hans', 'ko', 'pt', 'ms', 'ru', 'nl'],
    audio: null,
    clips: {},
    voices: {},
    loops: {},
    shareFile: null,
    quitting: false,
    notice: function (key) {
      Module.ccall('tomeli_web_notice_label', null, ['string'], [key]);
    },
    audioContext: function () {
      if (!TomeliPage.audio) {
        var Ctx = window.AudioContext || window.webkitAudioContext;
        if (!Ctx) return null;
        TomeliPage.audio = new Ctx();
      }
      return TomeliPage.audio;
    },
    startVoice: function (source, name, loop, volume, main) {
      var ac = TomeliPage.audio, clip = TomeliPage.clips[name];
      if (!ac || !clip) return;
      var node = ac.createBufferSource(), gain = ac.createGain();
      node.buffer = clip;
      node.loop = !!loop;
      gain.gain.value = volume;
      node.connect(gain);
      gain.connect(ac.destination);
      var voices = TomeliPage.voices[source] || (TomeliPage.voices[source] = []);
      var voice = { node: node, main: main };
      voices.push(voice);
      node.onended = function () {
        var i = voices.indexOf(voice);
        if (i >= 0) voices.splice(i, 1);
      };
      node.start();
    },
    // Browsers let a page sound only after the player touched it.
    unlock: function () {
      var ac = TomeliPage.audioContext();
      if (!ac || ac.state === 'running') return;
      ac.resume().then(function () {
        var loops = TomeliPage.loops;
        TomeliPage.loops = {};
        for (var s in loops) TomeliPage.startVoice(+s, loops[s].name, true, loops[s].volume, true);
      });
    },
  },

  $TomeliStore: {
    db: null,
    folder: '',
    chain: null,
    heldBack: false,
    prefix: 'tomeli/',
    openDb: function () {
      return new Promise(function (resolve) {
        try {
          var req = indexedDB.open('tomeli', 1);
          req.onupgradeneeded = function () { req.result.createObjectStore('files'); };
          req.onsuccess = function () { resolve(req.result); };
          req.onerror = req.onblocked = function () { resolve(null); };
        } catch (e) {
          resolve(null);
        }
      });
    },
    readAll: function (db) {
      return new Promise(function (resolve) {
        var files = {};
        if (!db) {
          // localStorage keeps text: the bytes go as base64.
          try {
            for (var i = 0; i < localStorage.length; ++i) {
              var key = localStorage.key(i);
              if (key.indexOf(TomeliStore.prefix) !== 0) continue;
              var text = atob(localStorage.getItem(key)), bytes = new Uint8Array(text.length);
              for (var j = 0; j < text.length; ++j) bytes[j] = text.charCodeAt(j);
              files[key.substring(TomeliStore.prefix.length)] = bytes;
            }
          } catch (e) {}
          resolve(files);
          return;
        }
        try {
          var cursor = db.transaction('files', 'readonly').objectStore('files').openCursor();
          cursor.onsuccess = function () {
            var c = cursor.result;
            if (!c) return resolve(files);
            files[c.key] = new Uint8Array(c.value);
            c.continue();
          };
          cursor.onerror = function () { resolve(files); };
        } catch (e) {
          resolve(files);
        }
      });
    },
    write: function (name, bytes) {
      var db = TomeliStore.db;
      if (!db) {
        try {
          var text = '';
          for (var i = 0; i < bytes.length; ++i) text += String.fromCharCode(bytes[i]);
          localStorage.setItem(TomeliStore.prefix + name, btoa(text));
          return Promise.resolve(true);
        } catch (e) {
          return Promise.resolve(false);
        }
      }
      return new Promise(function (resolve) {
        try {
          var tx = db.transaction('files', 'readwrite');
          tx.objectStore('files').put(bytes, name);
          tx.oncomplete = function () { resolve(true); };
          tx.onerror = tx.onabort = function () { resolve(false); };
        } catch (e) {
          resolve(false);
        }
      });
    },
  },

  // Text laid out by the page's own line breaking (the Unicode rules, with the strict
  // Japanese ones: small kana, the long vowel mark and closing marks never start a line,
  // opening marks never end one) in a hidden element of the box's width and the canvas's
  // font, then read back line by line.
  $TomeliText__deps: ['$TomeliPage'],
  $TomeliText: {
    minSize: 8,
    maxShrinks: 15,
    element: null,
    layouts: {},
    count: 0,
    // Bold, as the window's faces are.
    fontOf: function (px) { return 'bold ' + px + 'px ' + TomeliPage.fonts; },
    lineHeight: function (px) { return Math.ceil(px * 1.2); },
    box: function () {
      var el = TomeliText.element;
      if (el && el.isConnected) return el;
      el = TomeliText.element = document.createElement('div');
      el.setAttribute('aria-hidden', 'true');
      var s = el.style;
      s.position = 'fixed';
      s.left = s.top = '0';
      s.visibility = 'hidden';
      s.pointerEvents = 'none';
      s.margin = s.padding = s.border = '0';
      s.boxSizing = 'content-box';
      s.direction = 'ltr';
      s.textAlign = 'left';
      s.letterSpacing = '0';
      s.textTransform = 'none';
      // Line feeds end lines; spaces stay as they are.
      s.whiteSpace = 'pre-wrap';
      s.overflowWrap = 'normal';
      s.hyphens = 'manual';
      s.lineBreak = 'strict';
      // No phone enlarges this text for reading.
      s.webkitTextSizeAdjust = s.textSizeAdjust = 'none';
      document.body.appendChild(el);
      return el;
    },
    // Where the lines of `text` are, as the page breaks it in a box `boxW` wide at `size`:
    // {lines: [{from, to}] (UTF-16 offsets, blanks at a line's end left out), fits: every
    // line within the width}. Without `inWords` the text breaks only between phrases (after
    // spaces and punctuation), as word-break: keep-all does.
    breakLines: function (text, size, boxW, lang, inWords) {
      var el = TomeliText.box(), lh = TomeliText.lineHeight(size);
      el.lang = lang;
      el.style.font = TomeliText.fontOf(size);
      el.style.lineHeight = lh + 'px';
      el.style.width = boxW + 'px';
      el.style.wordBreak = inWords ? 'normal' : 'keep-all';
      el.textContent = text;
      var node = el.firstChild, range = document.createRange(), left = el.getBoundingClientRect().left;
      // Each character's box says which line it is on: a line starts below the last one.
      var line = { from: 0, to: 0, top: null }, lines = [line], fits = true;
      var blank = function (c) { return c === ' ' || c === '\t' || c === '\r' || c === '\u3000'; };
      for (var i = 0; i < text.length;) {
        var n = text.codePointAt(i) > 0xffff ? 2 : 1;
        if (text[i] === '\n') {
          lines.push(line = { from: i + 1, to: i + 1, top: null });
          ++i;
          continue;
        }
        range.setStart(node, i);
        range.setEnd(node, i + n);
        var r = range.getBoundingClientRect();
        if (line.top !== null && r.top >= line.top + lh / 2) lines.push(line = { from: i, to: i, top: r.top });
        if (line.top === null) line.top = r.top;
        if (!blank(text[i])) {
          line.to = i + n;
          if (r.right - left > boxW + 0.5) fits = false;
        }
        i += n;
      }
      el.textContent = '';
      return { lines: lines.map(function (l) { return { from: l.from, to: Math.max(l.from, l.to) }; }), fits: fits };
    },
    // `text` laid out at `size`: between phrases while it fits so; inside words too at the
    // smallest size. {lines, fits: within the box's width and height}.
    layOut: function (text, size, wrap, boxW, boxH, lang) {
      var key = text + '\x1f' + size + '\x1f' + (wrap ? boxW + 'x' + boxH : '') + '\x1f' + lang;
      var known = TomeliText.layouts[key];
      if (known) return known;
      var l;
      if (!wrap || boxW <= 0) {
        // Lines end only where the text says.
        var lines = [], from = 0;
        text.split('\n').forEach(function (p) {
          lines.push({ from: from, to: from + p.length });
          from += p.length + 1;
        });
        l = { lines: lines, fits: true };
      } else {
        var lh = TomeliText.lineHeight(size);
        [false, true].some(function (inWords) {
          l = TomeliText.breakLines(text, size, boxW, lang, inWords);
          l.fits = l.fits && l.lines.length * lh <= boxH;
          return l.fits || size > TomeliText.minSize;
        });
      }
      if (++TomeliText.count > 1024) {
        TomeliText.layouts = {};
        TomeliText.count = 0;
      }
      return (TomeliText.layouts[key] = l);
    },
    // The largest size, from `pixelSize` down, at which `text` fits its box, as a label with
    // best fit shrinks.
    bestSize: function (text, pixelSize, wrap, boxW, boxH, lang) {
      var size = Math.max(1, pixelSize);
      var l = TomeliText.layOut(text, size, wrap, boxW, boxH, lang);
      for (var tries = 0; !l.fits && tries < TomeliText.maxShrinks && size > TomeliText.minSize; ++tries) {
        size = Math.max(TomeliText.minSize, Math.floor(size * 0.9));
        l = TomeliText.layOut(text, size, wrap, boxW, boxH, lang);
      }
      return size;
    },
  },

  tomeli_js_text_fit__deps: ['$TomeliText', '$TomeliPage'],
  tomeli_js_text_fit: function (textPtr, pixelSize, wrap, boxW, boxH, language) {
    var lang = TomeliPage.languages[language] || 'en';
    return TomeliText.bestSize(UTF8ToString(textPtr), pixelSize, wrap, boxW, boxH, lang);
  },

  tomeli_js_text__deps: ['$GL', '$TomeliPage', '$TomeliText'],
  tomeli_js_text: function (texture, textPtr, pixelSize, wrap, boxW, boxH, language, outPtr, outLength) {
    var text = UTF8ToString(textPtr);
    var canvas = TomeliPage.canvas || (TomeliPage.canvas = document.createElement('canvas'));
    var lang = TomeliPage.languages[language] || 'en';
    // The page's language picks the faces (and the Japanese or Chinese forms of shared
    // characters) where the canvas has no language of its own.
    if (document.documentElement.lang !== lang) document.documentElement.lang = lang;
    canvas.lang = lang;
    var ctx = canvas.getContext('2d');
    if ('lang' in ctx) ctx.lang = lang;
    var size = Math.max(1, pixelSize);
    var layout = TomeliText.layOut(text, size, wrap, boxW, boxH, lang);
    var lines = layout.lines.map(function (l) { return text.substring(l.from, l.to); });
    ctx.font = TomeliText.fontOf(size);
    var lineHeight = TomeliText.lineHeight(size), width = 1;
    lines.forEach(function (l) { width = Math.max(width, Math.ceil(ctx.measureText(l).width)); });
    canvas.width = width + 4;
    canvas.height = lineHeight * lines.length + 2;
    ctx.font = TomeliText.fontOf(size);
    ctx.fillStyle = '#fff';
    ctx.textAlign = 'center';
    ctx.textBaseline = 'middle';
    lines.forEach(function (l, i) { ctx.fillText(l, canvas.width / 2, 1 + lineHeight * (i + 0.5)); });
    GLctx.bindTexture(GLctx.TEXTURE_2D, GL.textures[texture]);
    GLctx.pixelStorei(0x9241 /* UNPACK_PREMULTIPLY_ALPHA_WEBGL */, false);
    GLctx.texImage2D(GLctx.TEXTURE_2D, 0, GLctx.RGBA, GLctx.RGBA, GLctx.UNSIGNED_BYTE, canvas);
    // Width, height, whether it fits, the number of lines, then each line's bytes.
    var out = outPtr >> 2, count = Math.min(layout.lines.length, (outLength - 4) >> 1);
    HEAP32[out] = canvas.width;
    HEAP32[out + 1] = canvas.height;
    HEAP32[out + 2] = layout.fits ? 1 : 0;
    HEAP32[out + 3] = count;
    for (var i = 0; i < count; ++i) {
      HEAP32[out + 4 + 2 * i] = lengthBytesUTF8(text.substring(0, layout.lines[i].from));
      HEAP32[out + 5 + 2 * i] = lengthBytesUTF8(text.substring(0, layout.lines[i].to));
    }
  },

  tomeli_js_audio_clip__deps: ['$TomeliPage'],
  tomeli_js_audio_clip: function (namePtr, samplesPtr, frames, rate) {
    var ac = TomeliPage.audioContext();
    if (!ac || frames <= 0) return;
    var buffer = ac.createBuffer(2, frames, rate);
    var left = buffer.getChannelData(0), right = buffer.getChannelData(1), at = samplesPtr >> 1;
    for (var i = 0; i < frames; ++i) {
      left[i] = HEAP16[at + 2 * i] / 32768;
      right[i] = HEAP16[at + 2 * i + 1] / 32768;
    }
    TomeliPage.clips[UTF8ToString(namePtr)] = buffer;
  },

  tomeli_js_audio_play__deps: ['$TomeliPage', 'tomeli_js_audio_stop'],
  tomeli_js_audio_play: function (source, namePtr, oneShot, loop, volume) {
    var name = UTF8ToString(namePtr), ac = TomeliPage.audioContext();
    if (!ac) return;
    if (!oneShot) {
      // A source's own clip replaces its last one; one-shots go on sounding.
      (TomeliPage.voices[source] || []).filter(function (v) { return v.main; }).forEach(function (v) {
        try { v.node.stop(); } catch (e) {}
      });
      delete TomeliPage.loops[source];
    }
    if (ac.state !== 'running') {
      // Before the first touch nothing sounds: a loop (the music) waits for it, a
      // short sound is let go rather than all heard at once later.
      if (loop) TomeliPage.loops[source] = { name: name, volume: volume };
      return;
    }
    TomeliPage.startVoice(source, name, loop, volume, !oneShot);
  },

  tomeli_js_audio_stop__deps: ['$TomeliPage'],
  tomeli_js_audio_stop: function (source) {
    delete TomeliPage.loops[source];
    (TomeliPage.voices[source] || []).slice().forEach(function (v) {
      try { v.node.stop(); } catch (e) {}
    });
    TomeliPage.voices[source] = [];
  },

  tomeli_js_haptic: function (kind) {
    var patterns = [[10], [20], [35], [15, 60, 25]];
    try {
      if (navigator.vibrate) navigator.vibrate(patterns[kind] || [10]);
    } catch (e) {}
  },

  tomeli_js_share__deps: ['$TomeliPage'],
  tomeli_js_share: function (textPtr) {
    var text = UTF8ToString(textPtr);
    var byHand = function () {
      var area = document.createElement('textarea');
      area.value = text;
      area.setAttribute('readonly', '');
      area.style.position = 'fixed';
      area.style.opacity = '0';
      document.body.appendChild(area);
      area.select();
      var ok = false;
      try { ok = document.execCommand('copy'); } catch (e) {}
      document.body.removeChild(area);
      TomeliPage.notice(ok ? 'share_copied' : 'share_failed');
    };
    var copy = function () {
      if (navigator.clipboard && navigator.clipboard.writeText) {
        navigator.clipboard.writeText(text).then(function () { TomeliPage.notice('share_copied'); }, byHand);
      } else {
        byHand();
      }
    };
    if (!navigator.share) return copy();
    var data = { text: text };
    if (TomeliPage.shareFile) {
      var withFile = { text: text, files: [TomeliPage.shareFile] };
      if (navigator.canShare && navigator.canShare(withFile)) data = withFile;
    }
    navigator.share(data).catch(function (e) {
      // The player closing the share sheet is an answer, not a failure.
      if (!e || e.name !== 'AbortError') copy();
    });
  },

  tomeli_js_open: function (urlPtr) {
    window.open(UTF8ToString(urlPtr), '_blank', 'noopener,noreferrer');
  },

  tomeli_js_storage_load__deps: ['$TomeliStore'],
  tomeli_js_storage_load: function (folderPtr) {
    var folder = UTF8ToString(folderPtr);
    TomeliStore.folder = folder;
    TomeliStore.openDb().then(function (db) {
      TomeliStore.db = db;
      return TomeliStore.readAll(db);
    }).then(function (files) {
      for (var name in files) {
        if (name.indexOf('/') >= 0 || name === '' || name[0] === '.') continue;
        try { FS.writeFile(folder + '/' + name, files[name]); } catch (e) {}
      }
      TomeliStore.chain = Promise.resolve();
      Module._tomeli_web_start();
    });
  },

  tomeli_js_storage_put__deps: ['$TomeliStore'],
  tomeli_js_storage_put: function (namePtr, bytesPtr, size, keep) {
    var name = UTF8ToString(namePtr), bytes = HEAPU8.slice(bytesPtr, bytesPtr + size);
    TomeliStore.chain = TomeliStore.chain.then(function () {
      // While a record kept aside is not safe, nothing may be written that could replace it.
      if (TomeliStore.heldBack && !keep) return false;
      return TomeliStore.write(name, bytes).then(function (ok) {
        if (!ok && keep) TomeliStore.heldBack = true;
        return ok;
      });
    }).then(function (ok) {
      if (!ok) Module._tomeli_web_storage_failed();
    });
  },

  tomeli_js_page_init__deps: ['$TomeliPage', '$TomeliText'],
  tomeli_js_page_init: function () {
    // The text engine, for tests and the curious: Module.tomeliText.layOut(text, size, ...).
    Module.tomeliText = TomeliText;
    // The back key: an entry of our own on top of the page's, taken back each time the
    // browser's back (or Android's back gesture) pops it.
    if (!history.state || history.state.tomeli !== 'game') {
      history.replaceState({ tomeli: 'page' }, '');
      history.pushState({ tomeli: 'game' }, '');
    }
    window.addEventListener('popstate', function () {
      if (TomeliPage.quitting) return;
      history.pushState({ tomeli: 'game' }, '');
      Module._tomeli_web_back();
    });
    window.addEventListener('pagehide', function () { Module._tomeli_web_visible(0); });
    window.addEventListener('pageshow', function () {
      if (document.visibilityState === 'visible') Module._tomeli_web_visible(1);
    });
    ['touchend', 'pointerup', 'keydown', 'click'].forEach(function (kind) {
      window.addEventListener(kind, TomeliPage.unlock, { capture: true, passive: true });
    });
    TomeliPage.audioContext();
    // The game's picture for the share sheet, ready before any share is asked for.
    if (window.fetch && window.File) {
      fetch('icons/icon-512.png').then(function (r) { return r.ok ? r.blob() : null; }).then(function (b) {
        if (b) TomeliPage.shareFile = new File([b], 'TOMELI.png', { type: 'image/png' });
      }).catch(function () {});
    }
  },

  tomeli_js_painted: function (frame, workMs) {
    var stats = window.tomeliStats || (window.tomeliStats = { painted: 0, times: [], work: [] });
    stats.painted = frame;
    var now = performance.now();
    if (frame === 1) {
      stats.firstFrame = now;
      if (performance.mark) performance.mark('tomeli-first-frame');
      var loading = document.getElementById('loading');
      if (loading) loading.hidden = true;
    }
    stats.times.push(now);
    stats.work.push(workMs);
    if (stats.times.length > 600) stats.times.shift();
    if (stats.work.length > 600) stats.work.shift();
  },

  tomeli_js_quit__deps: ['$TomeliPage'],
  tomeli_js_quit: function () {
    TomeliPage.quitting = true;
    var ended = document.getElementById('ended');
    if (ended) ended.hidden = false;
    // Back past our own entry and the page's: to wherever the player came from.
    if (history.length > 2) history.go(-2);
  },
});
