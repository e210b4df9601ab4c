// The game in WebKit, the engine of every browser on an iPad: Debian's WebKitWebDriver with
// its MiniBrowser on an Xvfb display of the test's own, driven by plain W3C WebDriver calls.
// The game loads, reaches the quiz, takes clicks on the fish, stores the answer, keeps it over
// a reload, and starts offline from its service worker. Every page error fails the test.
// Exit 77 (skipped) where WebKitWebDriver, the MiniBrowser or Xvfb is not installed.
import { test } from "node:test";
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { existsSync, mkdtempSync, readdirSync, rmSync } from "node:fs";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import path from "node:path";
import * as L from "./lib.mjs";

const DRIVER = process.env.YK_WEBKIT_DRIVER || "/usr/bin/WebKitWebDriver";
// Debian keeps the MiniBrowser in the machine's multiarch folder.
const MINIBROWSER = process.env.YK_MINIBROWSER || readdirSync("/usr/lib").filter((d) => /-linux-gnu/.test(d))
  .map((d) => `/usr/lib/${d}/webkit2gtk-4.1/MiniBrowser`).find((f) => existsSync(f)) || "/usr/lib/webkit2gtk-4.1/MiniBrowser";
const XVFB = "/usr/bin/Xvfb";
for (const [what, file] of [["WebKitWebDriver (webkit2gtk-driver)", DRIVER], ["MiniBrowser (libwebkit2gtk-4.1-0)", MINIBROWSER],
  ["Xvfb (xvfb)", XVFB]]) {
  if (!existsSync(file)) {
    console.log(`no ${what} at ${file}: skipped`);
    process.exit(77);
  }
}

// An X display of our own: Xvfb picks a free number and writes it to the given descriptor.
async function startDisplay() {
  const child = spawn(XVFB, ["-displayfd", "3", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
    { stdio: ["ignore", "ignore", "ignore", "pipe"] });
  const number = await new Promise((resolve, reject) => {
    let text = "";
    child.stdio[3].on("data", (d) => {
      text += d;
      if (text.includes("\n")) resolve(text.trim());
    });
    child.once("exit", () => reject(new Error("Xvfb did not start")));
  });
  return { display: `:${number}`, stop: () => child.kill() };
}

async function freePort() {
  return new Promise((resolve) => {
    const s = createServer();
    s.listen(0, "127.0.0.1", () => {
      const { port } = s.address();
      s.close(() => resolve(port));
    });
  });
}

// The W3C WebDriver session, and a page object with what the shared helpers use
// (evaluate, waitForFunction, mouse.click) on top of it.
async function startSession(display) {
  const port = await freePort();
  const home = mkdtempSync(path.join(tmpdir(), "yk-webkit-"));
  const driver = spawn(DRIVER, [`--port=${port}`, "--host=127.0.0.1"], {
    stdio: ["ignore", "ignore", "inherit"],
    // A home of its own: the MiniBrowser keeps its site data (IndexedDB, service worker) there.
    env: { ...process.env, DISPLAY: display, HOME: home, XDG_DATA_HOME: path.join(home, "data"),
      XDG_CACHE_HOME: path.join(home, "cache"), XDG_CONFIG_HOME: path.join(home, "config") },
  });
  const base = `http://127.0.0.1:${port}`;
  const call = async (method, where, body) => {
    const r = await fetch(base + where, { method, headers: { "Content-Type": "application/json" },
      body: body === undefined ? undefined : JSON.stringify(body) });
    const j = await r.json();
    if (!r.ok) throw new Error(`WebDriver ${method} ${where}: ${JSON.stringify(j.value)}`);
    return j.value;
  };
  let session = null;
  for (let i = 0; i < 100 && !session; i++) {
    try {
      session = await call("POST", "/session", { capabilities: { alwaysMatch: {
        "webkitgtk:browserOptions": { binary: MINIBROWSER, args: ["--automation"] } } } });
    } catch (e) {
      if (i === 99) throw e;
      await L.sleep(100);
    }
  }
  const s = `/session/${session.sessionId}`;
  const evaluate = async (fn, ...args) => {
    const script = `var done = arguments[arguments.length - 1];
      Promise.resolve().then(function () { return (${fn.toString()}).apply(null, ${JSON.stringify(args)}); })
        .then(function (v) { done({ value: v === undefined ? null : v }); },
              function (e) { done({ error: String(e && e.stack || e) }); });`;
    const r = await call("POST", `${s}/execute/async`, { script, args: [] });
    if (r.error) throw new Error(r.error);
    return r.value;
  };
  const page = {
    evaluate,
    async waitForFunction(fn, options = {}, ...args) {
      const until = Date.now() + (options.timeout || 30000);
      for (;;) {
        if (await evaluate(fn, ...args).catch(() => false)) return;
        if (Date.now() > until) throw new Error(`timed out waiting for ${fn.toString().slice(0, 120)}`);
        await L.sleep(options.polling || 100);
      }
    },
    mouse: {
      async click(x, y) {
        const at = { type: "pointerMove", duration: 0, origin: "viewport", x: Math.round(x), y: Math.round(y) };
        await call("POST", `${s}/actions`, { actions: [{ type: "pointer", id: "mouse", parameters: { pointerType: "mouse" },
          actions: [at, { type: "pointerDown", button: 0 }, { type: "pause", duration: 60 }, { type: "pointerUp", button: 0 }] }] });
        await call("DELETE", `${s}/actions`);
      },
    },
    goto: (url) => call("POST", `${s}/url`, { url }),
    async errors() {
      return evaluate(() => (window.ykPageErrors || ["no error list: the page did not load its loader"]));
    },
  };
  return {
    page,
    setWindow: (width, height) => call("POST", `${s}/window/rect`, { width, height }),
    async stop() {
      await call("DELETE", s).catch(() => {});
      driver.kill();
      rmSync(home, { recursive: true, force: true });
    },
  };
}

async function open(page, url) {
  await page.goto(`${url}?qa=1`);
  await page.waitForFunction(() => window.Module && Module.ykQa && document.getElementById("loading").hidden,
    { timeout: 60000, polling: 200 });
  assert.deepEqual(await page.errors(), [], "no page errors while loading");
}

async function toHome(page) {
  await L.waitForScene(page, "MainScene");
  await page.waitForFunction(() => !JSON.stringify(Module.ykQa.tree().root).includes('"CoverLayer"'),
    { timeout: 20000, polling: 200 });
}

test("WebKit: the quiz takes clicks, keeps the answer over a reload and starts offline", { timeout: 300000 },
  async (t) => {
    const x = await startDisplay();
    const server = await L.startServer();
    const wk = await startSession(x.display);
    t.after(async () => {
      await wk.stop();
      await server.stop();
      x.stop();
    });
    const page = wk.page;
    await wk.setWindow(480, 900);
    await open(page, server.url);
    await toHome(page);
    await L.tapPicture(page, "menu1.png", 20000, L.clickDesign);
    await L.waitForScene(page, "MenuScene");
    await L.sleep(800);
    await L.tapPicture(page, "num1.png", 20000, L.clickDesign);
    await L.waitForScene(page, "DetailScene");
    const q = await L.currentQuestion(page, 1);
    assert.ok(q, "the quiz shows its question counter");
    const key = `question1_1_${q.number}_is_clear`;
    await L.answerRight(page, q.reading, L.clickDesign);
    await page.waitForFunction((k) => Module.ykQa.store()[k] === 1, { timeout: 10000 }, key);
    await L.storeSynced(page);
    assert.deepEqual(await page.errors(), [], "no page errors in play");

    await open(page, server.url);
    assert.equal((await L.store(page))[key], 1, "the answer after a reload");

    await page.evaluate(() => navigator.serviceWorker.ready.then(() => true));
    await server.stop();
    await open(page, server.url);
    assert.ok(await page.evaluate(() => !!navigator.serviceWorker.controller), "served by the service worker");
    assert.equal((await L.store(page))[key], 1, "the answer offline");
    await toHome(page);
    assert.deepEqual(await page.errors(), []);
  });
