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

  tomeli_js_text__deps: ['$GL', '$TomeliPage'],
  tomeli_js_text: function (texture, textPtr, pixelSize, wrap, boxW, boxH, language, sizePtr) {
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
    // Bold, as the window's faces are.
    var fontOf = function (px) { return 'bold ' + px + 'px ' + TomeliPage.fonts; };
    // Scripts written without spaces may break between any two characters.
    var unspaced = function (s) {
      for (var i = 0; i < s.length; ++i) if (s.charCodeAt(i) >= 0x2e80) return true;
      return false;
    };
    var layout = function () {
      var lines = [], wordsFit = true;
      text.split('\n').forEach(function (paragraph) {
        if (!wrap || boxW <= 0) return lines.push(paragraph);
        var tokens = [];
        paragraph.split(' ').forEach(function (word, k) {
          // A short label of such a script is kept whole, as a word: it shrinks first.
          if (unspaced(word) && Array.from(word).length > 8) {
            Array.from(word).forEach(function (ch, j) { tokens.push({ t: ch, gap: j === 0 && k > 0 }); });
          } else {
            if (ctx.measureText(word).width > boxW) wordsFit = false;
            tokens.push({ t: word, gap: k > 0 });
          }
        });
        var line = '';
        tokens.forEach(function (tok) {
          var next = line === '' ? tok.t : line + (tok.gap ? ' ' : '') + tok.t;
          if (line !== '' && ctx.measureText(next).width > boxW) {
            lines.push(line);
            line = tok.t;
          } else {
            line = next;
          }
        });
        lines.push(line);
      });
      return { lines: lines, wordsFit: wordsFit };
    };
    var result;
    // A text too big for its box shrinks until it fits, as a label with best fit does.
    for (var tries = 0; ; ++tries) {
      ctx.font = fontOf(size);
      result = layout();
      var last = !wrap || boxW <= 0 || tries >= 15 || size <= 8;
      var high = result.lines.length * size * 1.2;
      if (last || (result.wordsFit && high <= boxH)) break;
      size = Math.max(8, Math.floor(size * 0.9));
    }
    var lineHeight = Math.ceil(size * 1.2), width = 1;
    result.lines.forEach(function (l) { width = Math.max(width, Math.ceil(ctx.measureText(l).width)); });
    canvas.width = width + 4;
    canvas.height = lineHeight * result.lines.length + 2;
    ctx.font = fontOf(size);
    ctx.fillStyle = '#fff';
    ctx.textAlign = 'center';
    ctx.textBaseline = 'middle';
    result.lines.forEach(function (l, i) { ctx.fillText(l, canvas.width / 2, 1 + lineHeight * (i + 0.5)); });
    GLctx.bindTexture(GLctx.TEXTURE_2D, GL.textures[texture]);
    GLctx.pixelStorei(0x9241 /* UNPACK_PREMULTIPLY_ALPHA_WEBGL */, false);
    GLctx.texImage2D(GLctx.TEXTURE_2D, 0, GLctx.RGBA, GLctx.RGBA, GLctx.UNSIGNED_BYTE, canvas);
    HEAP32[sizePtr >> 2] = canvas.width;
    HEAP32[(sizePtr >> 2) + 1] = canvas.height;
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

  tomeli_js_page_init__deps: ['$TomeliPage'],
  tomeli_js_page_init: function () {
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
