// What the browser tests share: the site served on loopback, headless Chromium from Debian
// driven by puppeteer-core, the game's QA hooks (?qa=1) to find what to tap, and taps through
// the browser's own touch input.
import { spawn } from "node:child_process";
import { mkdtempSync, readFileSync, existsSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { setTimeout as sleep } from "node:timers/promises";
import puppeteer from "puppeteer-core";

export { sleep };

export const PHONE = { name: "phone", width: 390, height: 844, deviceScaleFactor: 3 };
export const TABLET = { name: "tablet", width: 768, height: 1024, deviceScaleFactor: 2 };

// Set by CTest: the web build folder (site/ and resources/ inside) and the source tree.
export const WEB_BUILD = process.env.YK_WEB_BUILD || "";
export const SOURCE_DIR = process.env.YK_SOURCE_DIR || "";
const CHROMIUM = process.env.YK_CHROMIUM || "/usr/bin/chromium";

export function siteDir() {
  const dir = path.join(WEB_BUILD, "site");
  if (!existsSync(path.join(dir, "index.html"))) throw new Error(`no web site at ${dir}: build it first`);
  return dir;
}

// The static server of scripts/web/serve.py on a free loopback port.
// With log, the server appends "METHOD PATH STATUS BYTES" there for every response.
export async function startServer(log = "") {
  const portFile = path.join(mkdtempSync(path.join(tmpdir(), "yk-serve-")), "port");
  const extra = log ? ["--log", log] : [];
  const child = spawn("/usr/bin/python3", [path.join(SOURCE_DIR, "scripts/web/serve.py"), "--port", "0",
    "--port-file", portFile, "--quiet", ...extra, siteDir()], { stdio: ["ignore", "ignore", "inherit"] });
  const exited = new Promise((resolve) => child.once("exit", resolve));
  for (let i = 0; i < 200 && !existsSync(portFile); i++) await sleep(50);
  if (!existsSync(portFile)) {
    child.kill();
    throw new Error("the site server did not start");
  }
  const port = Number(readFileSync(portFile, "utf8").trim());
  rmSync(path.dirname(portFile), { recursive: true, force: true });
  return {
    url: `http://127.0.0.1:${port}/`,
    async stop() {
      if (child.exitCode === null) child.kill();
      await exited;
    },
  };
}

export function newProfile() {
  return mkdtempSync(path.join(tmpdir(), "yk-chromium-"));
}

// Debian's Chromium, headless, with a profile folder of the test's own.
export async function launchBrowser(profile) {
  const args = [
    "--headless", "--disable-gpu", "--disable-background-networking", "--disable-component-update",
    "--disable-sync", "--no-first-run", "--disable-quic", "--use-angle=swiftshader",
    "--enable-unsafe-swiftshader", "--mute-audio",
  ];
  // Chromium's sandbox cannot start as root; anyone else keeps it.
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  return puppeteer.launch({
    executablePath: CHROMIUM,
    headless: true,
    userDataDir: profile,
    args,
    protocolTimeout: 120000,
  });
}

// Debian's Firefox ESR, headless, driven over WebDriver BiDi by the same puppeteer-core.
export const FIREFOX = process.env.YK_FIREFOX || "/usr/bin/firefox-esr";
export async function launchFirefox(profile) {
  return puppeteer.launch({
    browser: "firefox",
    executablePath: FIREFOX,
    headless: true,
    userDataDir: profile,
    // Touch events as on a touch screen (the desktop build turns them on only with one).
    extraPrefsFirefox: { "dom.w3c_touch_events.enabled": 1 },
    protocolTimeout: 120000,
  });
}

export async function phonePage(browser, device) {
  const page = await browser.newPage();
  await setDevice(page, device, "portrait");
  const lines = [];
  page.on("console", (m) => lines.push(m.text()));
  page.on("pageerror", (e) => lines.push("pageerror: " + e.message));
  page.consoleLines = lines;
  return page;
}

export async function setDevice(page, device, orientation) {
  const landscape = orientation === "landscape";
  await page.setViewport({
    width: landscape ? device.height : device.width,
    height: landscape ? device.width : device.height,
    deviceScaleFactor: device.deviceScaleFactor,
    isMobile: true,
    hasTouch: true,
    isLandscape: landscape,
  });
}

// Opens the game with its QA hooks and waits for its first frame (the loading screen gone).
export async function openGame(page, url, query = "") {
  await page.goto(`${url}?qa=1${query}`, { waitUntil: "load" });
  await waitForGame(page);
}

export async function waitForGame(page, timeout = 60000) {
  await page.waitForFunction(
    () => window.Module && Module.ykQa && document.getElementById("loading").hidden,
    { timeout, polling: 100 });
}

export async function tree(page) {
  return page.evaluate(() => Module.ykQa.tree());
}

export async function store(page) {
  return page.evaluate(() => Module.ykQa.store());
}

export async function waitForScene(page, scene, timeout = 30000) {
  await page.waitForFunction((s) => Module.ykQa.tree().scene === s, { timeout, polling: 100 }, scene);
}

// Every node with its chain of ancestors; visible means it and every ancestor are.
export function nodes(t) {
  const out = [];
  const walk = (n, parents, visible) => {
    const v = visible && n.visible;
    out.push({ node: n, parents, visible: v });
    for (const c of n.children) walk(c, [...parents, n], v);
  };
  if (t.root) walk(t.root, [], true);
  return out;
}

export function centre(node) {
  const [x0, y0, x1, y1] = node.bounds;
  return { x: (x0 + x1) / 2, y: (y0 + y1) / 2 };
}

export function buttonsWithPicture(t, picture) {
  return nodes(t).filter((e) => e.visible && e.node.picture === picture && /MenuItem$/.test(e.node.type));
}

export function labels(t) {
  return nodes(t).filter((e) => e.visible && e.node.type === "Label").map((e) => e.node);
}

// The fish on screen with their characters: each character is a label laid over a fish
// button (both are items of the quiz's menu).
export function fishes(t) {
  const all = nodes(t).filter((e) => e.visible);
  const fish = all.filter((e) => /MenuItem$/.test(e.node.type) && /^fish\d/.test(e.node.picture || ""));
  const out = [];
  for (const e of all) {
    if (e.node.type !== "Label" || !e.node.text) continue;
    const c = centre(e.node);
    const under = fish.find((f) => c.x >= f.node.bounds[0] && c.x <= f.node.bounds[2] &&
      c.y >= f.node.bounds[1] && c.y <= f.node.bounds[3]);
    // The fish's menu swims in with an action; a fish is tapped once it has arrived.
    const menu = under && under.parents[under.parents.length - 1];
    if (under) out.push({ character: e.node.text, label: e.node, fish: under.node, settled: !menu || menu.actions === 0 });
  }
  return out;
}

export function fishWith(t, character) {
  return fishes(t).filter((f) => f.character === character && f.settled).map((f) => f.label);
}

// A tap through the browser's touch input at a point of the design area.
export async function tapDesign(page, point) {
  const p = await page.evaluate((x, y) => Module.ykQa.designToPage(x, y), point.x, point.y);
  await page.touchscreen.tap(p.x, p.y);
}

// A click of the mouse at a point of the design area (a desktop browser).
export async function clickDesign(page, point) {
  const p = await page.evaluate((x, y) => Module.ykQa.designToPage(x, y), point.x, point.y);
  await page.mouse.click(p.x, p.y);
}

export async function tapPicture(page, picture, timeout = 20000, tap = tapDesign) {
  const until = Date.now() + timeout;
  for (;;) {
    const found = buttonsWithPicture(await tree(page), picture);
    if (found.length > 0) {
      await tap(page, centre(found[found.length - 1].node));
      return;
    }
    if (Date.now() > until) throw new Error(`no visible button ${picture}`);
    await sleep(100);
  }
}

// The question records of grade 1 as the quiz reads them: record "q<n>" = word, reading, ...
export function questionRecords() {
  const text = readFileSync(path.join(WEB_BUILD, "resources/data/question1.txt"), "utf8");
  const records = new Map();
  for (const m of text.matchAll(/^q(\d+)\s*=\s*"([^"]*)";/gm)) records.set(Number(m[1]), m[2].split(","));
  return records;
}

// Which question of the drill is on screen (its "n/10" counter) and its reading.
export async function currentQuestion(page, drill) {
  const t = await tree(page);
  const counter = labels(t).map((l) => l.text).find((s) => /^\d+\/10$/.test(s || ""));
  if (!counter) return null;
  const number = Number(counter.split("/")[0]);
  const record = questionRecords().get(10 * drill + 1 - number);
  return { number, word: record[0], reading: [...record[1]] };
}

export async function waitForFish(page, character, timeout = 15000) {
  const until = Date.now() + timeout;
  for (;;) {
    const fish = fishWith(await tree(page), character);
    if (fish.length > 0) return fish[0];
    if (Date.now() > until) throw new Error(`no fish carries ${character}`);
    await sleep(100);
  }
}

// Taps the fish of the reading's characters in order, each where it is at that moment.
export async function answerRight(page, reading, tap = tapDesign) {
  for (const ch of reading) {
    const fish = await waitForFish(page, ch);
    await tap(page, centre(fish));
    await sleep(350);
  }
}

// Taps a fish whose character is not the reading's first.
export async function answerWrong(page, reading) {
  const until = Date.now() + 15000;
  for (;;) {
    const wrong = fishes(await tree(page)).filter((f) => f.settled && !reading.includes(f.character));
    if (wrong.length > 0) {
      await tapDesign(page, centre(wrong[0].label));
      return wrong[0].character;
    }
    if (Date.now() > until) throw new Error("no fish to answer wrongly");
    await sleep(100);
  }
}

// Everything committed so far has reached IndexedDB.
export async function storeSynced(page) {
  await page.evaluate(() => Module.ykStoreSync.synced());
}

// The progress folder's files as IDBFS keeps them in IndexedDB.
export async function idbFiles(page) {
  return page.evaluate(() => new Promise((resolve, reject) => {
    const req = indexedDB.open("/store");
    req.onerror = () => reject(req.error);
    req.onsuccess = () => {
      const db = req.result;
      const tx = db.transaction(["FILE_DATA"], "readonly");
      const keys = tx.objectStore("FILE_DATA").getAllKeys();
      keys.onsuccess = () => { db.close(); resolve(keys.result.map(String)); };
      keys.onerror = () => reject(keys.error);
    };
  }));
}

export async function audioState(page) {
  return page.evaluate(() => {
    const ctx = window.Module && Module.SDL2 && Module.SDL2.audioContext;
    return ctx ? ctx.state : "none";
  });
}

export function check(condition, message) {
  if (!condition) throw new Error(message);
}
