// The page's part of the game: checks what the browser can do, keeps the game to one tab at
// a time, downloads the program and what the title needs with a real byte count, starts the
// game, and once the game draws, asks to keep its storage, brings the other scenes' data
// behind the title (mounted as each package arrives) and then lets the service worker keep
// every file of the site for offline play.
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
  var PROGRAM = ["yomineko.wasm", "yomineko-base.data", "yomineko-base.js", "yomineko.js"];
  // The title's pictures come first; the set's other pictures, the extras (the game's whole
  // face, the sound effects) and the music follow the title, in this order (the number is
  // the game's name for the package, see WebGame's LateData). A visit the service worker
  // serves has them all at hand and mounts them all before the start.
  function titleOf(set) { return "yomineko-" + set + "-title"; }
  function later() {
    return [["yomineko-" + pictures, 0], ["yomineko-extras", 1], ["yomineko-music", 2]];
  }
  var served = !!(navigator.serviceWorker && navigator.serviceWorker.controller);
  function packageSize(name) { return (site.sizes[name + ".data"] || 0) + (site.sizes[name + ".js"] || 0); }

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
  PROGRAM.forEach(function (name) { total += site.sizes[name] || 0; });
  total += packageSize(titleOf(pictures));
  if (served) later().forEach(function (p) { total += packageSize(p[0]); });
  // The data brought behind the title counts apart; the bar shows it only while a touch
  // waits for it (see hold).
  var late = false, lateTotal = 0, lateDone = 0, holding = false;
  function showProgress(d, t) {
    var shown = Math.min(d, t);
    var percent = t > 0 ? Math.round(shown * 100 / t) : 0;
    fill.style.width = percent + "%";
    bar.setAttribute("aria-valuenow", String(percent));
    bytesText.textContent = TEXT.bytes(shown, t);
  }
  function progress(n) {
    if (late) {
      lateDone += n;
      if (holding) showProgress(lateDone, lateTotal);
      return;
    }
    done += n;
    showProgress(done, total);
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
    if (!late) total += sent - size;
    else if (name !== "yomineko-music.data") lateTotal += sent - size;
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

  // A package's data and its script, downloaded side by side.
  function downloadPackage(name) {
    return Promise.all([download(name + ".data"), download(name + ".js")]).then(function (r) {
      return { name: name, data: r[0], script: r[1] };
    });
  }

  // Scripts come as downloaded bytes (counted, and no round trip of their own): run here.
  function runScript(name, bytes) {
    var s = document.createElement("script");
    s.dataset.file = name;
    s.textContent = new TextDecoder().decode(bytes);
    document.body.appendChild(s);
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

  function keepOffline() {
    if ("serviceWorker" in navigator) {
      navigator.serviceWorker.register("sw.js").catch(function (e) {
        console.warn("offline play unavailable: " + e);
      });
    }
  }

  // A package of the late data: its bytes (handed to its script as the title's were), its
  // script, which mounts its files at once since the game runs, and the game told. A file
  // it brings over one already there (the whole face over the title's cut) replaces it.
  function mountLate(name, what) {
    return downloadPackage(name).then(function (p) {
      preloaded[name + ".data"] = p.data;
      runScript(name + ".js", p.script);
      Module._yk_web_data_arrived(what);
    });
  }

  // From the runtime's start on: a package's file laid over one of another package (the
  // whole face over the title's cut) replaces it.
  function replaceOnCreate() {
    var create = Module.FS_createDataFile;
    Module.FS_createDataFile = function (parent, file) {
      var path = file == null ? parent : parent + "/" + file;
      try { Module.FS_unlink(path); } catch (e) {}
      return create.apply(this, arguments);
    };
  }

  // One package after the other, pictures first; a failed one is tried again a little
  // later (the signal may come back), the service worker is asked in once all are here
  // (its own download would compete with these).
  var RETRY_MS = 5000;
  function bringTheRest() {
    late = true;
    if (served) { keepOffline(); return; }
    // The bar, shown while a touch waits, counts what it waits for (not the music).
    later().forEach(function (p) { if (p[1] < 2) lateTotal += packageSize(p[0]); });
    var next = function (list) {
      if (!list.length) { keepOffline(); return; }
      mountLate(list[0][0], list[0][1]).then(function () { next(list.slice(1)); }, function (e) {
        console.warn("late data " + list[0][0] + " not loaded yet (" + e + "); trying again");
        setTimeout(function () { next(list); }, RETRY_MS);
      });
    };
    next(later());
  }

  // The game holds a touch until the late pictures are here: the loading cat shows meanwhile.
  function hold(on) {
    holding = on;
    loading.hidden = !on;
    if (on) showProgress(lateDone, lateTotal);
  }

  function afterFirstFrame() {
    loading.hidden = true;
    watchDevice();
    bringTheRest();
  }

  // The packages mounted before the start: the title's pictures (of the screen's set, or of
  // the other one when it cannot be had, offline with only the other kept: the game draws
  // either at the same size), and on a served visit the rest.
  function downloadPictures() {
    return downloadPackage(titleOf(pictures)).catch(function (e) {
      console.warn("picture set " + pictures + " unavailable (" + e + "), trying " + otherPictures);
      total += packageSize(titleOf(otherPictures)) - packageSize(titleOf(pictures));
      if (served) total += packageSize("yomineko-" + otherPictures) - packageSize("yomineko-" + pictures);
      pictures = otherPictures;
      return downloadPackage(titleOf(pictures));
    }).then(function (title) {
      if (!served) return [title];
      return Promise.all(later().map(function (p) { return downloadPackage(p[0]); })).then(function (rest) {
        return [title].concat(rest);
      });
    });
  }

  // Package bytes waiting for their script to ask for them (getPreloadedPackage).
  var preloaded = {};

  function start(storage, files, packages) {
    preloaded["yomineko-base.data"] = files[1];
    packages.forEach(function (p) { preloaded[p.name + ".data"] = p.data; });
    var canvas = document.getElementById("canvas");
    canvas.addEventListener("contextmenu", function (e) { e.preventDefault(); });
    window.Module = {
      canvas: canvas,
      ykOptions: { storage: storage, language: language, qa: params.get("qa") === "1" ? "1" : "",
                   debug: params.get("debug") === "1" ? "1" : "", pictures: pictures, dataFollows: served ? "" : "1" },
      wasmBinary: files[0],
      // The base and the title's pictures mount before the runtime starts (they share no
      // file); the rest, on a served visit, right after it, in order, before the game's
      // main() builds the title: a package script run now mounts its files at once.
      onRuntimeInitialized: function () {
        replaceOnCreate();
        packages.slice(1).forEach(function (p) { runScript(p.name + ".js", p.script); });
      },
      // Each data package asks for its bytes once; they are handed over and let go.
      getPreloadedPackage: function (name) {
        var base = name.split("/").pop();
        var data = preloaded[base] || null;
        delete preloaded[base];
        return data;
      },
      print: function (t) { console.log(t); },
      printErr: function (t) { console.warn(t); },
      ykFirstFrame: afterFirstFrame,
      ykHold: hold,
      ykFailed: function () { stopped(); },
      ykStorageFailed: function (why) {
        console.warn("store: IndexedDB could not be read (" + why + "); progress is not kept");
        showMessage("storage", hideMessage);
      },
      onAbort: function () { stopped(); },
    };
    runScript("yomineko-base.js", files[2]);
    runScript(packages[0].name + ".js", packages[0].script);
    runScript("yomineko.js", files[3]);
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
    return Promise.all([Promise.all(PROGRAM.map(download)), downloadPictures()]).then(function (r) {
      return start(storage, r[0], r[1]);
    });
  }).catch(function (e) {
    console.warn("loading failed: " + e);
    loading.hidden = true;
    showMessage("download", function () { location.reload(); });
  });
})();
