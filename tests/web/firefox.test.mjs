// The game in Firefox ESR (Debian's firefox-esr, headless, over WebDriver BiDi): a drill played
// to a stored answer by touch on a phone and by mouse on a desktop window; after a reload the
// progress is there. Every page error fails the test. Exit 77 (skipped) where Firefox is not
// installed.
import { test } from "node:test";
import assert from "node:assert/strict";
import { existsSync, rmSync } from "node:fs";
import * as L from "./lib.mjs";

if (!existsSync(L.FIREFOX)) {
  console.log(`no Firefox at ${L.FIREFOX} (Debian's firefox-esr): skipped`);
  process.exit(77);
}

const WAYS = [
  { name: "by touch on a phone", drill: 1, tap: L.tapDesign,
    viewport: { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true } },
  { name: "by mouse on a desktop window", drill: 2, tap: L.clickDesign,
    viewport: { width: 1280, height: 800, deviceScaleFactor: 1 } },
];

let server;
let profile;
let browser;

test.before(async () => {
  server = await L.startServer();
  profile = L.newProfile();
  browser = await L.launchFirefox(profile);
});

test.after(async () => {
  await browser.close().catch(() => {});
  await server.stop();
  rmSync(profile, { recursive: true, force: true });
});

for (const way of WAYS) {
  test(`Firefox: a drill played ${way.name} keeps its answer over a reload`, { timeout: 300000 }, async (t) => {
    const page = await browser.newPage();
    t.after(() => page.close().catch(() => {}));
    const errors = [];
    page.on("pageerror", (e) => errors.push(e.message));
    await page.setViewport(way.viewport);
    await L.openGame(page, server.url);
    await L.waitForScene(page, "MainScene");
    await page.waitForFunction(() => !JSON.stringify(Module.ykQa.tree().root).includes('"CoverLayer"'),
      { timeout: 20000, polling: 200 });
    await L.tapPicture(page, "menu1.png", 20000, way.tap);
    await L.waitForScene(page, "MenuScene");
    await L.sleep(800);
    await L.tapPicture(page, `num${way.drill}.png`, 20000, way.tap);
    await L.waitForScene(page, "DetailScene");
    const q = await L.currentQuestion(page, way.drill);
    assert.ok(q, "the quiz shows its question counter");
    const key = `question1_${way.drill}_${q.number}_is_clear`;
    await L.answerRight(page, q.reading, way.tap);
    await page.waitForFunction((k) => Module.ykQa.store()[k] === 1, { timeout: 10000 }, key);
    await L.storeSynced(page);
    await L.openGame(page, server.url);
    assert.equal((await L.store(page))[key], 1, "the answer after the reload");
    assert.deepEqual(errors, []);
  });
}
