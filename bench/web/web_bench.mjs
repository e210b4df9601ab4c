// Figures of the web build served gzip-compressed from loopback to headless Chromium on a
// phone viewport (390x844 at 3): the program's compressed size, the bytes of a first visit
// (service worker included), the time from navigation to the title's first frame (first
// and repeat visits, also at 4x CPU throttling), frames a second in the quiz (phone and
// tablet) with the game's own work per frame, and the wasm heap over a whole drill played
// to its result and back to the drill menu; and a still home screen beside a blank page
// (WebGL draw calls a second and the main thread's busy share over 10 s); and a first visit
// on a phone's weak signal (1.6 Mbit/s, 150 ms). Headless Chromium draws WebGL in software
// (SwiftShader): at ratio 3 its fill rate, not the game, can hold the frame rate down.
// Usage: node web_bench.mjs [load|quiz|idle|slow]...  (none: all; YK_WEB_BUILD, YK_SOURCE_DIR as for the browser tests)
import { mkdtempSync, readFileSync, rmSync, existsSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import * as L from "./lib.mjs";

const TARGETS = { wasmGzipMB: 1.5, firstVisitMB: 8, firstFrameMs: 1000, firstFrameThrottledMs: 2500, quizFps: 60,
  heapMB: 64, idleDrawCalls: 0, idleBusyShare: 0.01, slowTitleS: 10, slowHomeS: 20, slowTitleMB: 2 };

function readLog(file) {
  if (!existsSync(file)) return [];
  return readFileSync(file, "utf8").trim().split("\n").filter(Boolean).map((l) => {
    const [method, url, status, bytes] = l.split(" ");
    return { method, url, status: Number(status), bytes: Number(bytes) };
  });
}

async function firstFrameMs(page) {
  return page.evaluate(() => {
    const m = performance.getEntriesByName("yk-first-frame")[0];
    return m ? m.startTime : NaN;
  });
}

async function visit(browser, url, throttle) {
  const page = await L.phonePage(browser, L.PHONE);
  const cdp = await page.createCDPSession();
  if (throttle > 1) await cdp.send("Emulation.setCPUThrottlingRate", { rate: throttle });
  await L.openGame(page, url);
  const ms = await firstFrameMs(page);
  return { page, ms };
}

async function idle(logFile, quietMs = 1500) {
  let last = -1;
  for (let i = 0; i < 60; i++) {
    const n = readLog(logFile).length;
    if (n === last) return;
    last = n;
    await L.sleep(quietMs);
  }
}

async function toQuiz(page, url) {
  await L.openGame(page, url);
  await L.tapDesign(page, { x: 160, y: 240 });
  await L.waitForScene(page, "MainScene");
  await page.waitForFunction(() => !JSON.stringify(Module.ykQa.tree().root).includes('"CoverLayer"'),
    { timeout: 20000, polling: 200 });
  await L.tapPicture(page, "menu1.png");
  await L.waitForScene(page, "MenuScene");
  await L.sleep(800);
  await L.tapPicture(page, "num1.png");
  await L.waitForScene(page, "DetailScene");
  await L.sleep(3000);
}

// requestAnimationFrame callbacks over five seconds, and the game's own share of a frame.
async function quizFps(page) {
  return page.evaluate(() => new Promise((resolve) => {
    const times = [];
    const start = performance.now();
    const tick = (t) => {
      times.push(t);
      if (t - start < 5000) requestAnimationFrame(tick);
      else {
        const gaps = times.slice(1).map((x, i) => x - times[i]).sort((a, b) => a - b);
        const cost = Module.ykQa.frameCost();
        resolve({ fps: (times.length - 1) / ((times[times.length - 1] - times[0]) / 1000),
          p95FrameMs: gaps[Math.floor(gaps.length * 0.95)], worstFrameMs: gaps[gaps.length - 1],
          gameMsMean: cost.mean, gameMsLongest: cost.longest });
      }
    };
    requestAnimationFrame(tick);
  }));
}

// Every WebGL draw call of the page, counted from before its first script runs.
async function countDrawCalls(page) {
  await page.evaluateOnNewDocument(() => {
    window.ykDrawCalls = 0;
    const get = HTMLCanvasElement.prototype.getContext;
    HTMLCanvasElement.prototype.getContext = function (...args) {
      const ctx = get.apply(this, args);
      if (ctx && !ctx.ykCounted && /webgl/.test(String(args[0]))) {
        ctx.ykCounted = true;
        for (const name of ["drawArrays", "drawElements", "drawArraysInstanced", "drawElementsInstanced"]) {
          const f = ctx[name];
          if (typeof f === "function") ctx[name] = function (...a) { window.ykDrawCalls++; return f.apply(this, a); };
        }
      }
      return ctx;
    };
  });
}

// Over IDLE_SECONDS of a page left alone: WebGL draw calls a second and the share of the time
// the main thread was busy with tasks (Chromium's TaskDuration metric).
const IDLE_SECONDS = 10;
async function stillFigures(page) {
  const cdp = await page.createCDPSession();
  await cdp.send("Performance.enable");
  const busy = async () => (await cdp.send("Performance.getMetrics")).metrics.find((m) => m.name === "TaskDuration").value;
  const calls = () => page.evaluate(() => window.ykDrawCalls || 0);
  const frames = () => page.evaluate(() => (window.Module && Module.ykQa ? Module.ykQa.framesDrawn() : 0));
  const [b0, c0, f0, t0] = [await busy(), await calls(), await frames(), Date.now()];
  await L.sleep(IDLE_SECONDS * 1000);
  const [b1, c1, f1, t1] = [await busy(), await calls(), await frames(), Date.now()];
  const seconds = (t1 - t0) / 1000;
  return { drawCallsPerSecond: (c1 - c0) / seconds, busyShare: (b1 - b0) / seconds, framesDrawnPerSecond: (f1 - f0) / seconds };
}

// A first visit on a phone's weak signal (CDP throttling: 1.6 Mbit/s down, 150 ms latency):
// the title's first frame, the home screen taking touches (the cover gone), and the bytes
// that arrived before the title's first frame.
const SLOW = { latency: 150, downloadThroughput: 1.6e6 / 8, uploadThroughput: 0.75e6 / 8, offline: false };
async function slowFirstVisit(url) {
  const profile = L.newProfile();
  const browser = await L.launchBrowser(profile);
  try {
    const page = await L.phonePage(browser, L.PHONE);
    const cdp = await page.createCDPSession();
    await cdp.send("Network.enable");
    await cdp.send("Network.emulateNetworkConditions", SLOW);
    let bytes = 0;
    let beforeTitle = -1;
    cdp.on("Network.dataReceived", (e) => { bytes += e.encodedDataLength; });
    await page.exposeFunction("ykBenchTitle", () => { beforeTitle = bytes; });
    await page.evaluateOnNewDocument(() => {
      const seen = setInterval(() => {
        if (performance.getEntriesByName("yk-first-frame").length) { clearInterval(seen); window.ykBenchTitle(); }
      }, 20);
    });
    const start = Date.now();
    await page.goto(`${url}?qa=1`, { waitUntil: "load", timeout: 120000 });
    await L.waitForGame(page, 120000);
    const titleMs = await firstFrameMs(page);
    await L.waitForScene(page, "MainScene", 120000);
    await page.waitForFunction(() => !JSON.stringify(Module.ykQa.tree().root).includes('"CoverLayer"'),
      { timeout: 120000, polling: 100 });
    const homeMs = Date.now() - start;
    return { titleMs, homeMs, bytesBeforeTitle: beforeTitle };
  } finally {
    await browser.close();
    rmSync(profile, { recursive: true, force: true });
  }
}

// A blank page and the still home screen (the cover gone, nothing touched), same browser.
async function idleScreens(url) {
  const profile = L.newProfile();
  const browser = await L.launchBrowser(profile);
  try {
    const blank = await L.phonePage(browser, L.PHONE);
    await countDrawCalls(blank);
    await blank.goto("about:blank");
    const blankFigures = await stillFigures(blank);
    await blank.close();
    const page = await L.phonePage(browser, L.PHONE);
    await countDrawCalls(page);
    await L.openGame(page, url);
    await L.waitForScene(page, "MainScene");
    await page.waitForFunction(() => !JSON.stringify(Module.ykQa.tree().root).includes('"CoverLayer"'),
      { timeout: 20000, polling: 200 });
    await L.sleep(2000); // the cover's fade and the first pictures settled
    const home = await stillFigures(page);
    return { blank: blankFigures, home };
  } finally {
    await browser.close();
    rmSync(profile, { recursive: true, force: true });
  }
}

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
// Parts measured: every one, or those named on the command line.
const PARTS = ["load", "quiz", "idle", "slow"];
const asked = process.argv.slice(2);
for (const a of asked) if (!PARTS.includes(a)) throw new Error(`usage: web_bench.mjs [${PARTS.join("|")}]...`);
const measures = (part) => asked.length === 0 || asked.includes(part);
const results = {};
const work = mkdtempSync(path.join(tmpdir(), "yk-bench-"));
const log = path.join(work, "served.log");
const server = await L.startServer(log);

try {
  // First visit: everything the page and its service worker fetch.
  for (const throttle of measures("load") ? [1, 4] : []) {
    const profile = L.newProfile();
    const browser = await L.launchBrowser(profile);
    rmSync(log, { force: true });
    const first = await visit(browser, server.url, throttle);
    await first.page.evaluate(() => navigator.serviceWorker.ready);
    await idle(log);
    const served = readLog(log);
    const repeat = [];
    await first.page.close();
    for (let i = 0; i < 3; i++) {
      const v = await visit(browser, server.url, throttle);
      repeat.push(v.ms);
      await v.page.close();
    }
    const key = throttle > 1 ? "throttled4x" : "plain";
    results[key] = { firstVisitMs: first.ms, repeatVisitMs: median(repeat) };
    if (throttle === 1) {
      const wasm = served.filter((r) => r.url.startsWith("/yomineko.wasm") && r.status === 200);
      results.wasmGzipBytes = wasm.length ? wasm[0].bytes : NaN;
      results.wasmRequests = wasm.length;
      results.firstVisitBytes = served.reduce((s, r) => s + r.bytes, 0);
      results.firstVisitRequests = served.length;
    }
    await browser.close();
    rmSync(profile, { recursive: true, force: true });
  }

  if (measures("quiz")) await quizAndMemory();
  if (measures("idle")) results.idle = await idleScreens(server.url);
  if (measures("slow")) results.slow = await slowFirstVisit(server.url);
} finally {
  await server.stop();
  rmSync(work, { recursive: true, force: true });
}

// The quiz's frame rate and the memory over a whole drill.
async function quizAndMemory() {
  const profile = L.newProfile();
  const browser = await L.launchBrowser(profile);
  const page = await L.phonePage(browser, L.PHONE);
  await toQuiz(page, server.url);
  results.quiz = await quizFps(page);

  let heapMax = 0;
  let memoryMax = 0;
  const sample = async () => {
    const h = await page.evaluate(() => Module.ykQa.heap());
    heapMax = Math.max(heapMax, h.used);
    memoryMax = Math.max(memoryMax, h.memory);
  };
  for (let guard = 0; guard < 14; guard++) {
    await sample();
    const t = await L.tree(page);
    if (L.buttonsWithPicture(t, "btn_close2.png").length) break;
    const q = await L.currentQuestion(page, 1);
    if (!q) { await L.sleep(500); continue; }
    await L.answerRight(page, q.reading);
    await page.waitForFunction((n) => !JSON.stringify(Module.ykQa.tree().root).includes(`"${n}/10"`) ||
      JSON.stringify(Module.ykQa.tree().root).includes("btn_close2.png"), { timeout: 20000, polling: 200 }, q.number);
    await L.sleep(2500);
  }
  await L.tapPicture(page, "btn_close2.png", 30000);
  await L.waitForScene(page, "MenuScene");
  for (let i = 0; i < 16; i++) { await sample(); await L.sleep(500); } // stacking and feeding
  results.drillLevel = (await L.store(page))["question1-1"];
  results.heapBytes = heapMax;
  results.memoryBytes = memoryMax;
  await browser.close();
  rmSync(profile, { recursive: true, force: true });

  const tabletProfile = L.newProfile();
  const tabletBrowser = await L.launchBrowser(tabletProfile);
  const tablet = await L.phonePage(tabletBrowser, L.TABLET);
  await toQuiz(tablet, server.url);
  results.tabletQuiz = await quizFps(tablet);
  await tabletBrowser.close();
  rmSync(tabletProfile, { recursive: true, force: true });
}

const mb = (b) => b / 1e6;
// 60 a second: nineteen frames in twenty within one display refresh (a loaded machine drops
// the odd one), and no worse than 55 on average.
const smooth = (q) => q.p95FrameMs <= 17.5 && q.fps >= 55;
const rows = [];
if (measures("load")) rows.push(
  ["wasm, gzip", `${mb(results.wasmGzipBytes).toFixed(2)} MB`, `<= ${TARGETS.wasmGzipMB} MB`,
    mb(results.wasmGzipBytes) <= TARGETS.wasmGzipMB],
  ["first visit, all transfers", `${mb(results.firstVisitBytes).toFixed(2)} MB (${results.firstVisitRequests} requests)`,
    `<= ${TARGETS.firstVisitMB} MB`, mb(results.firstVisitBytes) <= TARGETS.firstVisitMB],
  ["title's first frame, first visit", `${results.plain.firstVisitMs.toFixed(0)} ms`, `<= ${TARGETS.firstFrameMs} ms`,
    results.plain.firstVisitMs <= TARGETS.firstFrameMs],
  ["title's first frame, repeat visit", `${results.plain.repeatVisitMs.toFixed(0)} ms`, `<= ${TARGETS.firstFrameMs} ms`,
    results.plain.repeatVisitMs <= TARGETS.firstFrameMs],
  ["  at 4x CPU throttling, first visit", `${results.throttled4x.firstVisitMs.toFixed(0)} ms`,
    `<= ${TARGETS.firstFrameThrottledMs} ms`, results.throttled4x.firstVisitMs <= TARGETS.firstFrameThrottledMs],
  ["  at 4x CPU throttling, repeat visit", `${results.throttled4x.repeatVisitMs.toFixed(0)} ms`,
    `<= ${TARGETS.firstFrameThrottledMs} ms`, results.throttled4x.repeatVisitMs <= TARGETS.firstFrameThrottledMs],
);
if (measures("quiz")) rows.push(
  ["quiz frames a second, phone (ratio 3)", `${results.quiz.fps.toFixed(1)} (95th pct frame ${results.quiz.p95FrameMs.toFixed(1)} ms)`,
    `${TARGETS.quizFps}`, smooth(results.quiz)],
  ["quiz frames a second, tablet (ratio 2)", `${results.tabletQuiz.fps.toFixed(1)} (95th pct frame ${results.tabletQuiz.p95FrameMs.toFixed(1)} ms)`,
    `${TARGETS.quizFps}`, smooth(results.tabletQuiz)],
  ["  game's own work a frame", `${results.quiz.gameMsMean.toFixed(1)} ms mean, ${results.quiz.gameMsLongest.toFixed(1)} longest`,
    "< 16.7 ms", results.quiz.gameMsMean < 16.7],
  ["wasm heap in use over a full drill", `${mb(results.heapBytes).toFixed(1)} MB (drill level ${results.drillLevel})`,
    `<= ${TARGETS.heapMB} MB`, mb(results.heapBytes) <= TARGETS.heapMB],
  ["  wasm memory reserved", `${mb(results.memoryBytes).toFixed(1)} MB`, `<= ${TARGETS.heapMB} MB`,
    mb(results.memoryBytes) <= TARGETS.heapMB],
);
if (measures("idle")) {
  const { blank, home } = results.idle;
  const pct = (x) => `${(100 * x).toFixed(2)} %`;
  rows.push(
    ["still home screen, GL draw calls a second", `${home.drawCallsPerSecond.toFixed(1)} (blank page ${blank.drawCallsPerSecond.toFixed(1)})`,
      `${TARGETS.idleDrawCalls}`, home.drawCallsPerSecond <= TARGETS.idleDrawCalls],
    ["  frames drawn a second", `${home.framesDrawnPerSecond.toFixed(1)}`, "", true],
    ["  main thread busy", `${pct(home.busyShare)} (blank page ${pct(blank.busyShare)})`,
      `<= ${pct(TARGETS.idleBusyShare)}`, home.busyShare <= TARGETS.idleBusyShare]);
}
if (measures("slow")) {
  const { titleMs, homeMs, bytesBeforeTitle } = results.slow;
  rows.push(
    ["1.6 Mbit/s 150 ms: title's first frame", `${(titleMs / 1000).toFixed(1)} s`, `<= ${TARGETS.slowTitleS} s`,
      titleMs <= TARGETS.slowTitleS * 1000],
    ["  home taking touches", `${(homeMs / 1000).toFixed(1)} s`, `<= ${TARGETS.slowHomeS} s`, homeMs <= TARGETS.slowHomeS * 1000],
    ["  bytes before the title's first frame", `${mb(bytesBeforeTitle).toFixed(2)} MB`, `<= ${TARGETS.slowTitleMB} MB`,
      bytesBeforeTitle >= 0 && mb(bytesBeforeTitle) <= TARGETS.slowTitleMB]);
}
for (const [what, got, want, ok] of rows) console.log(`${ok ? "ok  " : "MISS"} ${what.padEnd(42)} ${got.padEnd(36)} ${want}`);
console.log(JSON.stringify(results));
process.exitCode = rows.every((r) => r[3]) ? 0 : 1;
