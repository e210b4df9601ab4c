// The game's day is the browser's local date. The page's clock is set before it loads (as a
// user's clock would be) to an early morning in Tokyo on two days in a row, hours where the
// UTC date is still the day before: a word missed on day 1 is due on day 2, and the parents'
// chart shows the answers of both days.
import { test } from "node:test";
import assert from "node:assert/strict";
import { rmSync } from "node:fs";
import * as L from "./lib.mjs";

const ZONE = "Asia/Tokyo";
// Local times in Tokyo (UTC+9): both still the previous day in UTC.
const DAY1 = [2027, 3, 1, 7, 30];
const DAY2 = [2027, 3, 2, 6, 45];
const dayNumber = ([y, m, d]) => Date.UTC(y, m - 1, d) / 86400000;

// A page whose clock reads the given local time at load and runs on from there.
async function pageOn(browser, when) {
  const page = await L.phonePage(browser, L.PHONE);
  await page.emulateTimezone(ZONE);
  await page.evaluateOnNewDocument((w) => {
    const Real = Date;
    const offset = new Real(w[0], w[1] - 1, w[2], w[3], w[4]).getTime() - Real.now();
    class PageDate extends Real {
      constructor(...a) { if (a.length === 0) super(Real.now() + offset); else super(...a); }
      static now() { return Real.now() + offset; }
    }
    window.Date = PageDate;
  }, when);
  return page;
}

async function toHome(page) {
  await L.waitForScene(page, "MainScene");
  await page.waitForFunction(() => !JSON.stringify(Module.ykQa.tree().root).includes('"CoverLayer"'),
    { timeout: 20000, polling: 200 });
}

async function toDrill(page) {
  await L.tapPicture(page, "menu1.png");
  await L.waitForScene(page, "MenuScene");
  await L.sleep(800);
}

test("the game's day is the browser's local date, and a new day is seen", { timeout: 600000 }, async (t) => {
  const server = await L.startServer();
  const profile = L.newProfile();
  const browser = await L.launchBrowser(profile);
  t.after(async () => {
    await browser.close().catch(() => {});
    await server.stop();
    rmSync(profile, { recursive: true, force: true });
  });

  let page = await pageOn(browser, DAY1);
  await L.openGame(page, server.url);
  await toHome(page);
  await toDrill(page);
  await L.tapPicture(page, "num1.png");
  await L.waitForScene(page, "DetailScene");
  const q = await L.currentQuestion(page, 1);
  await L.answerWrong(page, q.reading);
  await page.waitForFunction((k) => Module.ykQa.store()[k] === 1, { timeout: 10000 },
    `answeredOnDay${dayNumber(DAY1)}`);
  await L.storeSynced(page);
  await page.close();

  page = await pageOn(browser, DAY2);
  await L.openGame(page, server.url);
  await toHome(page);
  await toDrill(page);
  const review = L.buttonsWithPicture(await L.tree(page), "btn_review.png");
  assert.equal(review.length, 1, "the review button");
  assert.equal(review[0].node.tag, 1, "the word missed yesterday is due today");
  const badge = L.labels(await L.tree(page)).find((l) => l.text === "1");
  assert.ok(badge, "the review badge says 1");

  // An answer today, then the parents' chart (the door is held for two seconds).
  await L.tapPicture(page, "num2.png");
  await L.waitForScene(page, "DetailScene");
  const today = await L.currentQuestion(page, 2);
  await L.answerWrong(page, today.reading);
  await page.waitForFunction((k) => Module.ykQa.store()[k] === 1, { timeout: 10000 },
    `answeredOnDay${dayNumber(DAY2)}`);
  await L.storeSynced(page);
  await L.openGame(page, server.url);
  await toHome(page);
  const door = L.nodes(await L.tree(page)).find((e) => e.visible && e.node.type === "ParentsDoor");
  assert.ok(door, "the parents' door");
  const c = L.centre(door.node);
  const p = await page.evaluate((x, y) => Module.ykQa.designToPage(x, y), c.x, c.y);
  await page.touchscreen.touchStart(p.x, p.y);
  await L.sleep(2600);
  await page.touchscreen.touchEnd();
  await L.waitForScene(page, "ProgressScene");
  await L.sleep(600);
  // The chart's bars (the progress picture's navy, which the legend's untagged swatch of
  // "learned" wears too) are tagged with their place among the 14 days, today last.
  const bars = L.nodes(await L.tree(page)).filter((e) => e.visible && e.node.type === "ColorLayer" &&
    e.node.color.join() === "35,70,130" && e.node.tag >= 0).map((e) => e.node.tag).sort((a, b) => a - b);
  assert.deepEqual(bars, [12, 13], "bars for yesterday and today");
});
