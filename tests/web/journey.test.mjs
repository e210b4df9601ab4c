// A player's way through the game in a real browser, on a phone and on a tablet, with real
// touch events: launch, title, home, grade 1, drill 1, one right and one wrong answer, the
// phone turned to landscape and back mid-quiz, the rest skipped to the drill's stamp; then
// the stamp after a reload, after a browser restart with the same profile, and with the
// network gone (the service worker's copy). Sound runs after the first tap.
// Usage: node journey.test.mjs phone|tablet
import { test } from "node:test";
import assert from "node:assert/strict";
import { rmSync } from "node:fs";
import * as L from "./lib.mjs";

const device = { phone: L.PHONE, tablet: L.TABLET }[process.argv[2] || "phone"];
if (!device) throw new Error("usage: journey.test.mjs phone|tablet");
const DRILL = 1;
const CLEAR = (q) => `question1_${DRILL}_${q}_is_clear`;

// Title -> home (after its cover) -> grade 1 -> the drill menu.
async function toDrillMenu(page) {
  await L.waitForScene(page, "MainScene");
  // The grade buttons are under the cover overlay for its first seconds.
  await page.waitForFunction(() => !JSON.stringify(Module.ykQa.tree().root).includes('"CoverLayer"'),
    { timeout: 20000, polling: 200 });
  await L.tapPicture(page, "menu1.png");
  await L.waitForScene(page, "MenuScene");
  await L.sleep(800); // the fade
}

async function stampOf(page, drill) {
  const t = await L.tree(page);
  const stamps = L.nodes(t).filter((e) => e.visible && /^stamp\d\.png$/.test(e.node.picture || "") &&
    e.node.tag === drill);
  return stamps.length ? stamps[0].node.picture : null;
}

async function waitForStamp(page, drill) {
  const until = Date.now() + 15000;
  for (;;) {
    const s = await stampOf(page, drill);
    if (s) return s;
    if (Date.now() > until) return null;
    await L.sleep(200);
  }
}

// Every fish and the buttons of the quiz lie inside the visible area, and the visible area
// inside the page's viewport.
async function quizIsWhole(page) {
  const t = await L.tree(page);
  const [ox, oy] = t.visibleOrigin;
  const [vw, vh] = t.visibleSize;
  const inside = (b) => b[0] >= ox - 1 && b[1] >= oy - 1 && b[2] <= ox + vw + 1 && b[3] <= oy + vh + 1;
  const fish = L.nodes(t).filter((e) => e.visible && /^fish\d/.test(e.node.picture || ""));
  assert.ok(fish.length >= 5, `the fish are on screen (${fish.length})`);
  for (const f of fish) assert.ok(inside(f.node.bounds), `fish at ${f.node.bounds} inside the visible area`);
  for (const name of ["btn_back.png", "btn_skip.png"]) {
    const b = L.buttonsWithPicture(t, name);
    assert.equal(b.length, 1, `${name} shown`);
  }
  const corners = await page.evaluate((o, v) => [Module.ykQa.designToPage(o[0], o[1] + v[1]),
    Module.ykQa.designToPage(o[0] + v[0], o[1])], t.visibleOrigin, t.visibleSize);
  const vp = page.viewport();
  for (const c of corners) {
    assert.ok(c.x >= -1 && c.y >= -1 && c.x <= vp.width + 1 && c.y <= vp.height + 1,
      `visible corner ${JSON.stringify(c)} inside the ${vp.width}x${vp.height} viewport`);
  }
  return t;
}

test(`a drill played on the ${device.name} in headless Chromium`, { timeout: 600000 }, async (t) => {
  const server = await L.startServer();
  const profile = L.newProfile();
  let browser = await L.launchBrowser(profile);
  t.after(async () => {
    await browser.close().catch(() => {});
    await server.stop();
    rmSync(profile, { recursive: true, force: true });
  });
  let page = await L.phonePage(browser, device);

  await t.test("launch shows the title, sound starts at the first tap", async () => {
    await L.openGame(page, server.url);
    assert.equal((await L.tree(page)).scene, "Cover");
    const canvas = await page.evaluate(() => [canvas.width, canvas.height]);
    assert.deepEqual(canvas, [device.width * device.deviceScaleFactor, device.height * device.deviceScaleFactor],
      "canvas at the device's pixel ratio");
    assert.notEqual(await L.audioState(page), "running", "no sound before a gesture");
    await L.tapDesign(page, { x: 160, y: 240 });
    await page.waitForFunction(() => Module.SDL2 && Module.SDL2.audioContext &&
      Module.SDL2.audioContext.state === "running", { timeout: 10000 });
  });

  let first;
  await t.test("home, grade 1, drill 1: a right answer stores its cleared flag", async () => {
    await toDrillMenu(page);
    await L.tapPicture(page, `num${DRILL}.png`);
    await L.waitForScene(page, "DetailScene");
    first = await L.currentQuestion(page, DRILL);
    assert.ok(first, "the quiz shows its question counter");
    await L.answerRight(page, first.reading);
    await page.waitForFunction((k) => Module.ykQa.store()[k] === 1, { timeout: 10000 }, CLEAR(first.number));
    await L.storeSynced(page);
    const files = await L.idbFiles(page);
    assert.ok(files.includes("/store/progress.sqlite"), `the store file is in IndexedDB (${files})`);
    assert.deepEqual(files.filter((f) => /-(journal|wal|shm)$/.test(f)), [], "no journal files in IndexedDB");
  });

  await t.test("landscape and back mid-quiz keeps the quiz whole and playable", async () => {
    await page.waitForFunction((n) => {
      const texts = JSON.stringify(Module.ykQa.tree().root);
      return !texts.includes(`"${n}/10"`) && /"\d+\/10"/.test(texts);
    }, { timeout: 20000, polling: 200 }, first.number);
    await L.sleep(2500); // the next fish swim in
    const portrait = await quizIsWhole(page);
    await L.setDevice(page, device, "landscape");
    await L.sleep(600);
    const landscape = await quizIsWhole(page);
    const canvas = await page.evaluate(() => [canvas.width, canvas.height]);
    assert.deepEqual(canvas, [device.height * device.deviceScaleFactor, device.width * device.deviceScaleFactor],
      "the canvas follows the rotation");
    assert.equal(landscape.visibleSize[1], 480, "landscape shows the whole design height");
    await L.setDevice(page, device, "portrait");
    await L.sleep(600);
    const back = await quizIsWhole(page);
    assert.deepEqual(back.visibleSize, portrait.visibleSize, "portrait again lays out as before");
  });

  let second;
  await t.test("a wrong answer stores nothing", async () => {
    second = await L.currentQuestion(page, DRILL);
    assert.notEqual(second.number, first.number);
    await L.answerWrong(page, second.reading);
    // The reading is shown and the quiz moves on to the next question.
    await page.waitForFunction((n) => {
      const texts = JSON.stringify(Module.ykQa.tree().root);
      return !texts.includes(`"${n}/10"`);
    }, { timeout: 20000, polling: 200 }, second.number);
    assert.notEqual((await L.store(page))[CLEAR(second.number)], 1);
  });

  await t.test("the rest skipped: the drill menu shows the drill's stamp", async () => {
    for (let i = 0; i < 12; i++) {
      const tr = await L.tree(page);
      if (L.buttonsWithPicture(tr, "btn_close2.png").length) break;
      const skip = L.buttonsWithPicture(tr, "btn_skip.png");
      if (skip.length) await L.tapDesign(page, L.centre(skip[0].node));
      await L.sleep(2200);
    }
    await L.tapPicture(page, "btn_close2.png", 30000);
    await L.waitForScene(page, "MenuScene");
    assert.equal((await L.store(page))[`question1-${DRILL}`], 1, "drill level stored");
    assert.ok(await waitForStamp(page, DRILL), "stamp on drill 1");
    await L.storeSynced(page);
  });

  await t.test("a reload shows the progress on the drill menu", async () => {
    await L.openGame(page, server.url);
    await toDrillMenu(page);
    assert.ok(await waitForStamp(page, DRILL), "stamp on drill 1 after the reload");
    assert.equal((await L.store(page))[CLEAR(first.number)], 1);
  });

  await t.test("a browser restart with the same profile shows it too", async () => {
    // Give the service worker its time to keep the site, then close the browser.
    await page.evaluate(() => navigator.serviceWorker.ready);
    await browser.close();
    browser = await L.launchBrowser(profile);
    page = await L.phonePage(browser, device);
    await L.openGame(page, server.url);
    await toDrillMenu(page);
    assert.ok(await waitForStamp(page, DRILL), "stamp on drill 1 after the restart");
  });

  await t.test("offline, the game still starts and plays", async () => {
    await page.evaluate(() => navigator.serviceWorker.ready);
    await server.stop();
    await page.setOfflineMode(true);
    await L.openGame(page, server.url);
    assert.ok(await page.evaluate(() => !!navigator.serviceWorker.controller), "served by the service worker");
    await toDrillMenu(page);
    assert.ok(await waitForStamp(page, DRILL), "stamp on drill 1 offline");
    await L.tapPicture(page, `num${DRILL}.png`);
    await L.waitForScene(page, "DetailScene");
    const q = await L.currentQuestion(page, DRILL);
    await L.answerRight(page, q.reading);
    await page.waitForFunction((k) => Module.ykQa.store()[k] === 1, { timeout: 10000 }, CLEAR(q.number));
  });
});
