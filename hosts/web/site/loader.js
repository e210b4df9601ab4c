// The page's part of the game: checks what the browser can do, keeps the game to one tab at
// a time, downloads the program and its data with a real byte count, starts the game, and
// once the game draws, asks to keep its storage and lets the service worker keep every file
// of the site for offline play.
(function () {
  "use strict";

  var site = window.ykSite || { sizes: {}, cache: "yomineko" };
  var params = new URLSearchParams(location.search);
  // The game's language: ?lang=ja|en|zh, else the browser's own.
  var language = params.get("lang") || navigator.language || "";
  var japanese = /^ja\b/i.test(language);
  var LOCK = "yomineko-game";
  // With the QA hooks the page's errors are kept for tests whose driver cannot hear them.
  if (params.get("qa") === "1") {
    var errors = window.ykPageErrors = [];
    window.addEventListener("error", function (e) { errors.push(String(e.message || e)); });
    window.addEventListener("unhandledrejection", function (e) { errors.push("unhandled: " + e.reason); });
  }

  // The picture set the game will choose for this screen, by its rule: the game's frame on
  // the canvas (the whole canvas up to 3:4, else a centred 2:3 rectangle) shows more than
  // 2 x sqrt 2 pixels a design point -> the 4x set. Only that set is downloaded.
  function pictureSet() {
    var canvas = document.getElementById("canvas").getBoundingClientRect();
    var ratio = window.devicePixelRatio || 1;
    var w = Math.max(1, Math.round(canvas.width * ratio));
    var h = Math.max(1, Math.round(canvas.height * ratio));
    var fw = w * 4 <= h * 3 ? w : Math.min(w, Math.floor((2 * h + 1) / 3));
    return Math.max(fw / 320, h / 480) > 2 * Math.SQRT2 ? "4x" : "2x";
  }
  var pictures = pictureSet();
  var otherPictures = pictures === "4x" ? "2x" : "4x";
  var PROGRAM = ["yomineko.wasm", "yomineko-base.data"];
  var SCRIPTS = ["yomineko-base.js", "yomineko-" + pictures + ".js", "yomineko.js"];

  var TEXT = japanese ? {
    noWasm: ["この ブラウザでは あそべません",
             "よみねこには WebAssembly が ひつようです。\nあたらしい Chrome・Safari・Firefox・Edge で ひらいてください。"],
    storage: ["きろくが のこせません",
              "この ブラウザは データの ほぞんを とめています (プライベートモード など)。\n" +
              "あそぶことは できますが、ページを とじると きろくは きえます。", "このまま あそぶ"],
    elsewhere: ["ほかの タブで ひらいています",
                "よみねこは ほかの タブか ウィンドウで ひらいています。\nそちらを とじると、ここで はじまります。"],
    download: ["よみこめませんでした",
               "インターネットに つないで、もういちど ためしてください。", "もういちど"],
    stopped: ["とまってしまいました",
              "ページを よみこみなおしてください。きろくは のこっています。", "よみこみなおす"],
    bytes: function (done, total) { return mb(done) + " / " + mb(total); },
  } : {
    noWasm: ["This browser cannot run the game",
             "Yomineko needs WebAssembly.\nPlease open it in a current Chrome, Safari, Firefox or Edge."],
    storage: ["Progress cannot be saved",
              "This browser blocks storage for this page (a private window, or site data turned off).\n" +
              "You can play, but progress is lost when the page closes.", "Play without saving"],
    elsewhere: ["Open in another tab",
                "Yomineko is already open in another tab or window.\nClose it there and the game starts here."],
    download: ["The game could not be loaded",
               "Please check the connection and try again.", "Try again"],
    stopped: ["The game stopped",
              "Please reload the page. Your progress is kept.", "Reload"],
    bytes: function (done, total) { return mb(done) + " of " + mb(total); },
  };

  var loading = document.getElementById("loading");
  var message = document.getElementById("message");
  var bar = loading.querySelector(".bar");
  var fill = loading.querySelector(".fill");
  var bytesText = loading.querySelector(".bytes");

  function mb(n) { return (n / 1e6).toFixed(1) + " MB"; }

  function showMessage(kind, onButton) {
    var t = TEXT[kind];
    message.querySelector("h1").textContent = t[0];
    message.querySelector(".text").textContent = t[1];
    var button = message.querySelector("button");
    button.hidden = !t[2];
    button.textContent = t[2] || "";
    button.onclick = onButton || null;
    message.dataset.kind = kind;
    message.hidden = false;
  }

  function hideMessage() { message.hidden = true; }

  var total = 0;
  var done = 0;
  PROGRAM.concat(SCRIPTS, ["yomineko-" + pictures + ".data"]).forEach(function (name) {
    total += site.sizes[name] || 0;
  });
  function progress(n) {
    done += n;
    var shown = Math.min(done, total);
    var percent = total > 0 ? Math.round(shown * 100 / total) : 0;
    fill.style.width = percent + "%";
    bar.setAttribute("aria-valuenow", String(percent));
    bytesText.textContent = TEXT.bytes(shown, total);
  }

  // One tab plays at a time: the second waits (and says so) until the first one closes, so
  // it never writes progress over the first.
  function oneTab() {
    if (!navigator.locks || !navigator.locks.request) return Promise.resolve();
    return new Promise(function (resolve) {
      var hold = function () { resolve(); return new Promise(function () {}); };
      navigator.locks.request(LOCK, { ifAvailable: true }, function (lock) {
        if (lock) return hold();
        // A reload can race the page it replaces for a moment: say nothing for that moment.
        var notice = setTimeout(function () {
          loading.hidden = true;
          showMessage("elsewhere");
        }, 600);
        navigator.locks.request(LOCK, function () {
          clearTimeout(notice);
          hideMessage();
          loading.hidden = false;
          return hold();
        });
        return null;
      });
    });
  }

  // "indexeddb": progress is kept; "memory": storage is blocked and the player chose to play.
  function storageMode() {
    return new Promise(function (resolve) {
      var ok = function () { resolve("indexeddb"); };
      var blocked = function () {
        loading.hidden = true;
        showMessage("storage", function () {
          hideMessage();
          loading.hidden = false;
          resolve("memory");
        });
      };
      try {
        if (!window.indexedDB) { blocked(); return; }
        var request = indexedDB.open("yomineko-check");
        request.onsuccess = function () { request.result.close(); ok(); };
        request.onerror = blocked;
        request.onblocked = ok;
      } catch (e) {
        blocked();
      }
    });
  }

  // The bytes that actually cross the network: a compressed response's Content-Length
  // replaces the file's unpacked size in the total, and its unpacked bytes count in the
  // same proportion as they arrive (the browser unpacks them before the page sees them).
  function transferShare(name, response) {
    var size = site.sizes[name] || 0;
    var sent = Number(response.headers.get("Content-Length"));
    if (!response.headers.get("Content-Encoding") || !(sent > 0) || !(size > 0)) return 1;
    total += sent - size;
    return sent / size;
  }

  // The file's bytes, counted into the loading bar as they arrive. On a visit that no
  // service worker serves yet, the bytes also go into this version's cache, so that the
  // worker need not download them a second time.
  function download(name) {
    return fetch(name).then(function (response) {
      if (!response.ok) throw new Error(name + ": HTTP " + response.status);
      var type = response.headers.get("Content-Type") || "application/octet-stream";
      var share = transferShare(name, response);
      var counted = 0;
      var count = function (n) {
        var now = Math.round((length + n) * share);
        progress(now - counted);
        counted = now;
      };
      var length = 0;
      var read;
      if (response.body && response.body.getReader) {
        var reader = response.body.getReader();
        var chunks = [];
        var pump = function () {
          return reader.read().then(function (r) {
            if (r.done) return;
            chunks.push(r.value);
            count(r.value.length);
            length += r.value.length;
            return pump();
          });
        };
        read = pump().then(function () {
          var bytes = new Uint8Array(length);
          var at = 0;
          chunks.forEach(function (c) { bytes.set(c, at); at += c.length; });
          return bytes.buffer;
        });
      } else {
        read = response.arrayBuffer().then(function (b) { count(b.byteLength); return b; });
      }
      return read.then(function (buffer) {
        if (window.caches && navigator.serviceWorker && !navigator.serviceWorker.controller) {
          caches.open(site.cache).then(function (cache) {
            return cache.put(name, new Response(buffer.slice(0), { headers: { "Content-Type": type } }));
          }).catch(function () {});
        }
        return buffer;
      });
    });
  }

  function loadScript(name) {
    return new Promise(function (resolve, reject) {
      var s = document.createElement("script");
      s.src = name;
      s.async = false;
      s.onload = function () {
        // As for the downloads: the bytes the network carried, where the browser tells them.
        var size = site.sizes[name] || 0;
        var entry = window.performance && performance.getEntriesByName ? performance.getEntriesByName(s.src).pop() : null;
        var sent = entry && entry.encodedBodySize;
        if (sent > 0) total += sent - size;
        progress(sent > 0 ? sent : size);
        resolve();
      };
      s.onerror = function () { reject(new Error(name + " did not load")); };
      document.body.appendChild(s);
    });
  }

  // What the parents' screen says about this device (the game reads window.ykDevice):
  // storage "kept" or "may-clear" (browsers evict best-effort storage, Safari after 7 days
  // unvisited), and install "prompt" (the browser offers it), "home-screen" (an iPad or
  // iPhone, where only Share > Add to Home Screen installs), "installed" or "".
  // Persistence is asked for after the first frame and again at the moments browsers grant
  // it: once installed, and at the page's first gesture (user activation; only once, since
  // Firefox asks the user each time).
  var device = window.ykDevice = { storage: "", install: "" };
  var askedOnGesture = false;
  function askToKeep() {
    if (device.storage === "kept") return;
    if (!navigator.storage || !navigator.storage.persist) { device.storage = "may-clear"; return; }
    var already = navigator.storage.persisted ? navigator.storage.persisted() : Promise.resolve(false);
    already.then(function (kept) { return kept || navigator.storage.persist(); }).then(function (kept) {
      device.storage = kept ? "kept" : "may-clear";
    }).catch(function () { device.storage = "may-clear"; });
  }
  function installedNow() {
    return (window.matchMedia && (matchMedia("(display-mode: standalone)").matches ||
      matchMedia("(display-mode: fullscreen)").matches)) || navigator.standalone === true;
  }
  var apple = /iPad|iPhone|iPod/.test(navigator.userAgent) ||
    (navigator.platform === "MacIntel" && navigator.maxTouchPoints > 1);
  device.install = installedNow() ? "installed" : apple ? "home-screen" : "";
  window.addEventListener("beforeinstallprompt", function () {
    if (device.install !== "installed") device.install = "prompt";
  });
  function watchDevice() {
    window.addEventListener("appinstalled", function () {
      device.install = "installed";
      askToKeep();
    });
    window.addEventListener("pointerup", function () {
      if (askedOnGesture) return;
      askedOnGesture = true;
      askToKeep();
    }, { capture: true, passive: true });
    askToKeep();
  }

  function afterFirstFrame() {
    loading.hidden = true;
    watchDevice();
    if ("serviceWorker" in navigator) {
      navigator.serviceWorker.register("sw.js").catch(function (e) {
        console.warn("offline play unavailable: " + e);
      });
    }
  }

  // The screen's picture set, or the other one when it cannot be had (offline with only
  // the other kept): the game draws either at the same size.
  function downloadPictures() {
    return download("yomineko-" + pictures + ".data").catch(function (e) {
      console.warn("picture set " + pictures + " unavailable (" + e + "), trying " + otherPictures);
      total += (site.sizes["yomineko-" + otherPictures + ".data"] || 0) - (site.sizes["yomineko-" + pictures + ".data"] || 0);
      pictures = otherPictures;
      SCRIPTS[1] = "yomineko-" + pictures + ".js";
      return download("yomineko-" + pictures + ".data");
    });
  }

  function start(storage, files) {
    var canvas = document.getElementById("canvas");
    canvas.addEventListener("contextmenu", function (e) { e.preventDefault(); });
    window.Module = {
      canvas: canvas,
      ykOptions: { storage: storage, language: language, qa: params.get("qa") === "1" ? "1" : "",
                   debug: params.get("debug") === "1" ? "1" : "", pictures: pictures },
      wasmBinary: files[0],
      // Each data package asks for its bytes once; they are handed over and let go.
      getPreloadedPackage: function (name) {
        var base = name.split("/").pop();
        var index = base === "yomineko-base.data" ? 1 : base === "yomineko-" + pictures + ".data" ? 2 : -1;
        if (index < 0) return null;
        var data = files[index];
        files[index] = null;
        return data;
      },
      print: function (t) { console.log(t); },
      printErr: function (t) { console.warn(t); },
      ykFirstFrame: afterFirstFrame,
      ykFailed: function () { stopped(); },
      ykStorageFailed: function (why) {
        console.warn("store: IndexedDB could not be read (" + why + "); progress is not kept");
        showMessage("storage", hideMessage);
      },
      onAbort: function () { stopped(); },
    };
    return SCRIPTS.reduce(function (p, name) {
      return p.then(function () { return loadScript(name); });
    }, Promise.resolve());
  }

  function stopped() {
    loading.hidden = true;
    showMessage("stopped", function () { location.reload(); });
  }

  if (typeof WebAssembly !== "object" || typeof WebAssembly.instantiate !== "function") {
    loading.hidden = true;
    showMessage("noWasm");
    return;
  }

  progress(0);
  oneTab().then(storageMode).then(function (storage) {
    return Promise.all(PROGRAM.map(download).concat([downloadPictures()])).then(function (files) {
      return start(storage, files);
    });
  }).catch(function (e) {
    console.warn("loading failed: " + e);
    loading.hidden = true;
    showMessage("download", function () { location.reload(); });
  });
})();
