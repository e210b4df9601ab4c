// The page around the game in a real browser: what it says when it cannot play (no
// WebAssembly, storage blocked, the game open in another tab), the site a static host
// serves (MIME types, manifest, one versioned offline cache), one tap being one touch, and
// the in-app page as a real frame over the canvas.
import { test } from "node:test";
import assert from "node:assert/strict";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import * as L from "./lib.mjs";

let server;
let profile;
let browser;

test.before(async () => {
  server = await L.startServer();
  profile = L.newProfile();
  browser = await L.launchBrowser(profile);
});

test.after(async () => {
  await browser.close().catch(() => {});
  await server.stop();
  rmSync(profile, { recursive: true, force: true });
});

async function messageKind(page) {
  return page.evaluate(() => {
    const m = document.getElementById("message");
    return m.hidden ? null : m.dataset.kind;
  });
}

async function toHome(page) {
  await L.waitForScene(page, "MainScene");
  await page.waitForFunction(() => !JSON.stringify(Module.ykQa.tree().root).includes('"CoverLayer"'),
    { timeout: 20000, polling: 200 });
}

test("the server gives the site's files their types, compressed on request", async () => {
  const cases = [
    ["", "text/html"],
    ["yomineko.wasm", "application/wasm"],
    ["yomineko.js", "text/javascript"],
    ["manifest.webmanifest", "application/manifest+json"],
    ["sw.js", "text/javascript"],
    ["icons/icon-512.png", "image/png"],
  ];
  for (const [name, type] of cases) {
    const r = await fetch(server.url + name, { headers: { "Accept-Encoding": "gzip" } });
    assert.equal(r.status, 200, name);
    assert.ok(r.headers.get("content-type").startsWith(type), `${name}: ${r.headers.get("content-type")}`);
    await r.arrayBuffer();
  }
  const outside = await fetch(server.url + "..%2f..%2fetc/passwd");
  assert.equal(outside.status, 404, "nothing outside the site folder");
});

test("the manifest names the app and its icons from the game's art", async (t) => {
  const page = await L.phonePage(browser, L.PHONE);
  t.after(() => page.close().catch(() => {}));
  await page.goto(server.url, { waitUntil: "load" });
  const manifest = await page.evaluate(() => fetch("manifest.webmanifest").then((r) => r.json()));
  assert.equal(manifest.short_name, "よみねこ");
  assert.ok(["fullscreen", "standalone"].includes(manifest.display));
  assert.equal(manifest.orientation, "portrait");
  assert.equal(manifest.id, "jp.orvik.yomineko", "an installed app keeps its identity when the start page moves");
  for (const [size, purpose] of [[192, "any"], [512, "any"], [192, "maskable"], [512, "maskable"]]) {
    const icon = manifest.icons.find((i) => i.sizes === `${size}x${size}` && i.purpose === purpose);
    assert.ok(icon, `icon ${size} ${purpose}`);
    const dims = await page.evaluate((src) => new Promise((resolve) => {
      const img = new Image();
      img.onload = () => resolve([img.naturalWidth, img.naturalHeight]);
      img.onerror = () => resolve(null);
      img.src = src;
    }), icon.src);
    assert.deepEqual(dims, [size, size], `icon ${icon.src} is ${size} pixels square`);
  }
});

test("without WebAssembly the page says so and starts nothing", async (t) => {
  const page = await L.phonePage(browser, L.PHONE);
  t.after(() => page.close().catch(() => {}));
  await page.evaluateOnNewDocument(() => { delete window.WebAssembly; });
  await page.goto(server.url, { waitUntil: "load" });
  await page.waitForFunction(() => !document.getElementById("message").hidden, { timeout: 10000 });
  assert.equal(await messageKind(page), "noWasm");
  assert.equal(await page.evaluate(() => typeof window.Module), "undefined");
});

test("with storage blocked the page says so, and the game plays without saving", async (t) => {
  const page = await L.phonePage(browser, L.PHONE);
  t.after(() => page.close().catch(() => {}));
  await page.evaluateOnNewDocument(() => {
    IDBFactory.prototype.open = function () { throw new DOMException("blocked", "SecurityError"); };
  });
  await page.goto(server.url + "?qa=1", { waitUntil: "load" });
  await page.waitForFunction(() => !document.getElementById("message").hidden, { timeout: 10000 });
  assert.equal(await messageKind(page), "storage");
  await page.click("#message button");
  await L.waitForGame(page);
  assert.equal(await page.evaluate(() => Module.ykOptions.storage), "memory");
  assert.equal(await page.evaluate(() => typeof Module.ykStoreSync), "undefined", "nothing copied to IndexedDB");
  assert.ok(page.consoleLines.some((l) => l.includes("storage is blocked")), "the game logs it");
});

test("a second tab says the game is open elsewhere, writes nothing, and starts when the first closes",
  async (t) => {
    const first = await L.phonePage(browser, L.PHONE);
    t.after(() => first.close().catch(() => {}));
    await L.openGame(first, server.url);
    await toHome(first);
    const before = await L.store(first);

    const second = await L.phonePage(browser, L.PHONE);
    t.after(() => second.close().catch(() => {}));
    await second.goto(server.url + "?qa=1", { waitUntil: "load" });
    await second.waitForFunction(() => !document.getElementById("message").hidden, { timeout: 10000 });
    assert.equal(await messageKind(second), "elsewhere");
    await L.sleep(1500);
    assert.equal(await second.evaluate(() => typeof window.Module), "undefined", "the second tab runs no game");
    assert.deepEqual(await L.store(first), before, "the first tab's progress is untouched");

    await first.close();
    await L.waitForGame(second);
    assert.equal(await messageKind(second), null);
  });

test("one tap is one touch, one click one touch", async (t) => {
  const page = await L.phonePage(browser, L.PHONE);
  t.after(() => page.close().catch(() => {}));
  await L.openGame(page, server.url);
  await toHome(page);
  await L.tapPicture(page, "menu1.png");
  await L.waitForScene(page, "MenuScene");
  await L.sleep(800);
  await L.tapPicture(page, "num2.png");
  await L.waitForScene(page, "DetailScene");
  const taps = () => page.consoleLines.filter((l) => l.includes("cuNum")).length;
  const fish = async () => {
    const q = await L.currentQuestion(page, 2);
    for (;;) {
      const f = L.fishes(await L.tree(page)).filter((x) => x.settled && !q.reading.includes(x.character));
      if (f.length) return f[0].label;
      await L.sleep(100);
    }
  };
  const target = await fish();
  await L.tapDesign(page, L.centre(target));
  await L.sleep(500);
  assert.equal(taps(), 1, "a touch answered once");

  // The same page driven by a mouse (a desktop browser): one click, one answer.
  await page.waitForFunction(() => /"\d+\/10"/.test(JSON.stringify(Module.ykQa.tree().root)), { timeout: 20000 });
  await L.sleep(4000);
  const next = await fish();
  const p = await page.evaluate((x, y) => Module.ykQa.designToPage(x, y), L.centre(next).x, L.centre(next).y);
  await page.mouse.click(p.x, p.y);
  await L.sleep(500);
  assert.equal(taps(), 2, "a click answered once");
});

test("the info page is a frame over the canvas at the page's rectangle, gone with the page", async (t) => {
  const page = await L.phonePage(browser, L.PHONE);
  t.after(() => page.close().catch(() => {}));
  await L.openGame(page, server.url);
  await toHome(page);
  await L.tapPicture(page, "icon-orvik.png");
  await page.waitForSelector("iframe.yk-web-view", { timeout: 10000 });
  const scene = await L.tree(page);
  const view = L.nodes(scene).find((e) => e.node.type === "EmbeddedWebView");
  assert.ok(view, "the game's web view node");
  const [x0, y0, x1, y1] = view.node.bounds;
  const want = await page.evaluate((a, b) => [Module.ykQa.designToPage(a[0], a[1]), Module.ykQa.designToPage(b[0], b[1])],
    [x0, y1], [x1, y0]);
  const rect = await page.$eval("iframe.yk-web-view", (f) => {
    const r = f.getBoundingClientRect();
    return { x: r.left, y: r.top, w: r.width, h: r.height, sandbox: f.getAttribute("sandbox"), src: f.src };
  });
  assert.ok(Math.abs(rect.x - want[0].x) < 1.5 && Math.abs(rect.y - want[0].y) < 1.5, JSON.stringify([rect, want]));
  assert.ok(Math.abs(rect.w - (want[1].x - want[0].x)) < 1.5 && Math.abs(rect.h - (want[1].y - want[0].y)) < 1.5);
  assert.ok(rect.src.startsWith("http"), rect.src);
  assert.ok(!/allow-top-navigation/.test(rect.sandbox), "the page inside cannot navigate the game away");

  const close = L.buttonsWithPicture(scene, "util/btn_close.png");
  assert.ok(close.length > 0, "the header close button");
  const [bx0, by0, bx1, by1] = close[0].node.bounds;
  const corners = await page.evaluate((a, b) => [Module.ykQa.designToPage(a[0], a[1]), Module.ykQa.designToPage(b[0], b[1])],
    [bx0, by1], [bx1, by0]);
  const overlaps = corners[0].x < rect.x + rect.w - 0.5 && corners[1].x > rect.x + 0.5 &&
    corners[0].y < rect.y + rect.h - 0.5 && corners[1].y > rect.y + 0.5;
  assert.ok(!overlaps, `the close button ${JSON.stringify(corners)} lies outside the frame ${JSON.stringify(rect)}`);
  const c = L.centre(close[0].node);
  await L.tapDesign(page, c);
  await page.waitForFunction(() => !document.querySelector("iframe.yk-web-view"), { timeout: 10000 });
});

test("once the game has drawn, the service worker keeps this build's files in one cache", async (t) => {
  // A phone at ratio 3 shows the 4x pictures.
  const page = await L.phonePage(browser, L.PHONE);
  t.after(() => page.close().catch(() => {}));
  await L.openGame(page, server.url);
  await page.evaluate(() => navigator.serviceWorker.ready);
  const state = await page.evaluate(async () => {
    const names = (await caches.keys()).filter((n) => n.startsWith("yomineko-"));
    const cache = await caches.open(window.ykSite.cache);
    const keys = (await cache.keys()).map((r) => new URL(r.url).pathname.replace(/^\//, ""));
    return { names, expected: window.ykSite.cache, keys };
  });
  assert.deepEqual(state.names, [state.expected]);
  for (const f of ["index.html", "yomineko.wasm", "yomineko.js", "yomineko-base.data", "yomineko-base.js",
    "yomineko-4x-title.data", "yomineko-4x-title.js", "yomineko-4x.data", "yomineko-4x.js", "yomineko-2x.js",
    "yomineko-extras.data", "yomineko-music.data", "manifest.webmanifest", "icons/icon-192.png",
    "icons/icon-512.png", "loader.js", "style.css"]) {
    assert.ok(state.keys.includes(f), `${f} kept offline`);
  }
  for (const f of ["yomineko-2x-title.data", "yomineko-2x.data"])
    assert.ok(!state.keys.includes(f), `the picture set this phone does not use is not downloaded (${f})`);
});

test("offline and turned to landscape (the picture set it has not kept), every picture still draws",
  async (t) => {
    // A site of its own, whose server goes away: the service worker's own fetches fail too.
    const own = await L.startServer();
    const ownProfile = L.newProfile();
    const ownBrowser = await L.launchBrowser(ownProfile);
    t.after(async () => {
      await ownBrowser.close().catch(() => {});
      await own.stop();
      rmSync(ownProfile, { recursive: true, force: true });
    });
    const page = await L.phonePage(ownBrowser, L.PHONE);
    await L.openGame(page, own.url);
    await page.evaluate(() => navigator.serviceWorker.ready);
    await L.sleep(500);
    await own.stop();
    await page.setOfflineMode(true);
    await L.setDevice(page, L.PHONE, "landscape");
    await L.openGame(page, own.url);
    assert.equal(await page.evaluate(() => Module.ykOptions.pictures), "4x", "the kept set stands in");
    const t0 = await L.tree(page);
    const pictures = L.nodes(t0).filter((e) => e.visible && e.node.type === "Sprite" && e.node.picture);
    assert.ok(pictures.length > 0);
    for (const p of pictures) {
      assert.ok(p.node.size[0] > 0 && p.node.size[1] > 0, `${p.node.picture} is drawn (${p.node.size})`);
    }
    const title = pictures.find((p) => p.node.picture === "coverOrvik.png");
    assert.ok(title, "the title's picture");
    const twin = await page.evaluate(() => fetch("yomineko-4x.data").then((r) => r.ok));
    assert.ok(twin, "served from the kept 4x set");
    assert.ok(page.consoleLines.some((l) => l.includes("for the downloaded 4x pictures")), "the launch saw the 4x set");
  });

test("a cleared question survives a reload made right after it", async (t) => {
  const page = await L.phonePage(browser, L.PHONE);
  t.after(() => page.close().catch(() => {}));
  await L.openGame(page, server.url);
  await toHome(page);
  await L.tapPicture(page, "menu1.png");
  await L.waitForScene(page, "MenuScene");
  await L.sleep(800);
  await L.tapPicture(page, "num3.png");
  await L.waitForScene(page, "DetailScene");
  const q = await L.currentQuestion(page, 3);
  const key = `question1_3_${q.number}_is_clear`;
  await L.answerRight(page, q.reading.slice(0, -1));
  const last = await L.waitForFish(page, q.reading[q.reading.length - 1]);
  await L.tapDesign(page, L.centre(last));
  await page.waitForFunction((k) => Module.ykQa.store()[k] === 1, { timeout: 10000, polling: 20 }, key);
  // No waiting for the copy to IndexedDB: the page's hiding must take it along.
  await page.reload({ waitUntil: "load" });
  await L.waitForGame(page);
  assert.equal((await L.store(page))[key], 1);
});

test("the loading counter counts the bytes the network carried, not the unpacked ones", async (t) => {
  const work = mkdtempSync(path.join(tmpdir(), "yk-served-"));
  const log = path.join(work, "served.log");
  const own = await L.startServer(log);
  const ownProfile = L.newProfile();
  const ownBrowser = await L.launchBrowser(ownProfile);
  t.after(async () => {
    await ownBrowser.close().catch(() => {});
    await own.stop();
    rmSync(ownProfile, { recursive: true, force: true });
    rmSync(work, { recursive: true, force: true });
  });
  const page = await L.phonePage(ownBrowser, L.PHONE);
  await page.setCacheEnabled(false);
  await page.goto(own.url + "?qa=1&lang=en", { waitUntil: "load" });
  await L.waitForGame(page);
  const shown = await page.evaluate(() => document.querySelector("#loading .bytes").textContent);
  const m = /^([\d.]+) MB of ([\d.]+) MB$/.exec(shown);
  assert.ok(m, `the counter's text: ${shown}`);
  assert.equal(m[1], m[2], "all of it counted");
  const files = ["yomineko.wasm", "yomineko-base.data", "yomineko-4x-title.data", "yomineko-base.js", "yomineko-4x-title.js",
    "yomineko.js"];
  const served = readFileSync(log, "utf8").trim().split("\n").map((l) => l.split(" "))
    .filter(([method, url, status]) => method === "GET" && status === "200" && files.includes(url.replace(/^\//, "")));
  const sent = served.reduce((sum, r) => sum + Number(r[3]), 0);
  const unpacked = await page.evaluate((f) => f.reduce((sum, n) => sum + (window.ykSite.sizes[n] || 0), 0), files);
  assert.ok(sent < unpacked * 0.9, `the server compressed (${sent} of ${unpacked} bytes)`);
  assert.ok(Math.abs(Number(m[2]) * 1e6 - sent) <= 0.06e6, `counter ${m[2]} MB, the network carried ${(sent / 1e6).toFixed(2)} MB`);
});

test("behind the parents' door the page says whether progress is kept and how to install", async (t) => {
  const page = await L.phonePage(browser, L.PHONE);
  t.after(() => page.close().catch(() => {}));
  await L.openGame(page, server.url, "&lang=en");
  await toHome(page);
  // The browser offers to install (Chromium fires this only for a site it judges installable).
  await page.evaluate(() => window.dispatchEvent(new Event("beforeinstallprompt")));
  await page.waitForFunction(() => window.ykDevice.storage !== "", { timeout: 10000 });
  const storage = await page.evaluate(() => window.ykDevice.storage);
  const door = L.nodes(await L.tree(page)).find((e) => e.visible && e.node.type === "ParentsDoor");
  const c = L.centre(door.node);
  const p = await page.evaluate((x, y) => Module.ykQa.designToPage(x, y), c.x, c.y);
  await page.touchscreen.touchStart(p.x, p.y);
  await L.sleep(2600);
  await page.touchscreen.touchEnd();
  await L.waitForScene(page, "ProgressScene");
  const want = storage === "kept" ? "Progress is kept on this device (install: the browser's menu)"
    : "The browser may clear progress: install the game (the browser's menu) or make a backup";
  const note = L.labels(await L.tree(page)).find((l) => l.text === want);
  assert.ok(note, `the parents' screen says "${want}" (storage ${storage})`);
  const t2 = await L.tree(page);
  const [ox, oy] = t2.visibleOrigin;
  const [vw] = t2.visibleSize;
  assert.ok(note.bounds[0] >= ox && note.bounds[2] <= ox + vw && note.bounds[1] >= oy, `inside the screen: ${note.bounds}`);
});

test("a first visit draws the title before the other scenes' data, and a tap that comes too early waits on the cat",
  async (t) => {
    const own = await L.startServer();
    const ownProfile = L.newProfile();
    const ownBrowser = await L.launchBrowser(ownProfile);
    t.after(async () => {
      await ownBrowser.close().catch(() => {});
      await own.stop();
      rmSync(ownProfile, { recursive: true, force: true });
    });
    const page = await L.phonePage(ownBrowser, L.PHONE);
    // The rest of the phone's picture set waits until the test lets it go.
    let release;
    const released = new Promise((resolve) => { release = resolve; });
    const asked = [];
    await page.setRequestInterception(true);
    page.on("request", (request) => {
      const name = new URL(request.url()).pathname.split("/").pop();
      asked.push(name);
      if (name === "yomineko-4x.data") released.then(() => request.continue()); else request.continue();
    });
    await L.openGame(page, own.url);
    assert.ok(!asked.includes("yomineko-2x.data") && !asked.includes("yomineko-2x-title.data"), "one picture set");
    const face = () => page.evaluate(() => FS.stat("/res/fonts/BRONSAFONT_B.ttf").size);
    const titleFace = await face();
    await toHome(page);
    const home = L.nodes(await L.tree(page)).filter((e) => e.visible && e.node.type === "Sprite" && e.node.picture);
    assert.ok(home.length > 0);
    const blank = (list) => list.filter((p) => !(p.node.size[0] > 0 && p.node.size[1] > 0)).map((p) => p.node.picture);
    assert.deepEqual(blank(home), [], "every picture of the title is drawn");

    await L.tapPicture(page, "menu1.png");
    await L.sleep(1500);
    assert.equal((await L.tree(page)).scene, "MainScene", "the tap waits for the pictures");
    assert.equal(await page.evaluate(() => document.getElementById("loading").hidden), false, "the loading cat shows");
    assert.equal(await face(), titleFace, "the extras come after the pictures");

    release();
    await L.waitForScene(page, "MenuScene");
    await page.waitForFunction(() => document.getElementById("loading").hidden, { timeout: 10000 });
    await L.sleep(800);
    const menu = L.nodes(await L.tree(page)).filter((e) => e.visible && e.node.type === "Sprite" && e.node.picture);
    assert.ok(menu.length > 0);
    assert.deepEqual(blank(menu), [], "every picture of the menu is drawn");
    assert.ok((await face()) > titleFace * 4, "the whole face lies over the title's cut");
    // Everything in, the service worker keeps the site for the next visit.
    await page.evaluate(() => navigator.serviceWorker.ready);
  });
