// Real touch events on the screens children use, portrait and landscape, from a tall phone to
// a full-HD touch screen: a touch at the centre of each grade button opens that grade, and a
// touch at a fish's centre catches it. In landscape the game is a centred column between bars,
// so a touch that is mapped anything but the way the mouse is misses here. On the Chromebook a
// whole drill of its own (the screens share one store) is played by touch, to its stamp.
import { test } from "node:test";
import assert from "node:assert/strict";
import { rmSync } from "node:fs";
import * as L from "./lib.mjs";

const SCREENS = [
  { name: "phone portrait", width: 390, height: 844, deviceScaleFactor: 3, isMobile: true },
  { name: "phone landscape", width: 844, height: 390, deviceScaleFactor: 3, isMobile: true, isLandscape: true },
  { name: "tablet portrait", width: 768, height: 1024, deviceScaleFactor: 2, isMobile: true },
  { name: "tablet landscape", width: 1024, height: 768, deviceScaleFactor: 2, isMobile: true, isLandscape: true },
  { name: "touch Chromebook", width: 1366, height: 768, deviceScaleFactor: 1, isMobile: false, wholeDrill: 3 },
  { name: "full-HD touch screen", width: 1920, height: 1080, deviceScaleFactor: 1, isMobile: false },
];
const GRADES = [6, 5, 4, 3, 2, 1]; // ends in grade 1, where the fish are caught
const CLEAR = (q, drill = 1) => `question1_${drill}_${q}_is_clear`;

async function noCover(page) {
  await page.waitForFunction(() => !JSON.stringify(Module.ykQa.tree().root).includes('"CoverLayer"'),
    { timeout: 20000, polling: 200 });
}

async function gradeOpened(page) {
  const t = await L.tree(page);
  const title = L.nodes(t).find((e) => e.visible && e.node.type === "Sprite" && /^menu\d\.png$/.test(e.node.picture || ""));
  return { scene: t.scene, stored: (await L.store(page)).selectedGrade, title: title && title.node.picture };
}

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

test("a still home screen draws nothing, and the first touch after it is taken at once", async (t) => {
  const page = await L.phonePage(browser, L.TABLET);
  t.after(() => page.close().catch(() => {}));
  await L.openGame(page, server.url);
  await L.waitForScene(page, "MainScene");
  await noCover(page);
  await L.sleep(1500);
  const drawn = () => page.evaluate(() => Module.ykQa.framesDrawn());
  const before = await drawn();
  await L.sleep(2000);
  assert.equal(await drawn(), before, "no frame drawn on the still screen");
  const button = L.buttonsWithPicture(await L.tree(page), "menu2.png");
  const c = L.centre(button[0].node);
  const p = await page.evaluate((x, y) => Module.ykQa.designToPage(x, y), c.x, c.y);
  await page.touchscreen.touchStart(p.x, p.y);
  await L.sleep(60);
  assert.ok(await drawn() > before, "the pressed button is drawn within a few frames");
  await page.touchscreen.touchEnd();
  await L.waitForScene(page, "MenuScene", 10000);
  assert.equal((await L.store(page)).selectedGrade, 2);
});

for (const screen of SCREENS) {
  test(`${screen.name} ${screen.width}x${screen.height} at ${screen.deviceScaleFactor}: touches land on the grade and the fish`,
    { timeout: 300000 }, async (t) => {
      const page = await browser.newPage();
      t.after(() => page.close().catch(() => {}));
      const errors = [];
      page.on("pageerror", (e) => errors.push(e.message));
      const { name, wholeDrill, ...viewport } = screen;
      await page.setViewport({ ...viewport, hasTouch: true });
      await L.openGame(page, server.url);
      await L.waitForScene(page, "MainScene");
      await noCover(page);
      for (const grade of GRADES) {
        const button = L.buttonsWithPicture(await L.tree(page), `menu${grade}.png`);
        assert.equal(button.length, 1, `grade ${grade}'s button shown`);
        await L.tapDesign(page, L.centre(button[0].node));
        await L.waitForScene(page, "MenuScene", 10000).catch(() => {});
        assert.deepEqual(await gradeOpened(page), { scene: "MenuScene", stored: grade, title: `menu${grade}.png` },
          `a touch at the centre of grade ${grade}'s button ${button[0].node.bounds} opens grade ${grade}`);
        await L.sleep(800); // the fade
        if (grade === 1) break;
        await L.tapPicture(page, "btn_back.png");
        await L.waitForScene(page, "MainScene");
        await L.sleep(700);
      }
      const drill = wholeDrill || 1;
      await L.tapPicture(page, `num${drill}.png`);
      await L.waitForScene(page, "DetailScene");
      let q = await L.currentQuestion(page, drill);
      await L.answerRight(page, q.reading);
      await page.waitForFunction((k) => Module.ykQa.store()[k] === 1, { timeout: 10000 }, CLEAR(q.number, drill));
      while (wholeDrill && q.number < 10) {
        await page.waitForFunction((n) => {
          const texts = JSON.stringify(Module.ykQa.tree().root);
          return !texts.includes(`"${n}/10"`) && /"\d+\/10"/.test(texts);
        }, { timeout: 20000, polling: 200 }, q.number);
        q = await L.currentQuestion(page, drill);
        await L.answerRight(page, q.reading);
        await page.waitForFunction((k) => Module.ykQa.store()[k] === 1, { timeout: 10000 }, CLEAR(q.number, drill));
      }
      if (wholeDrill) {
        await page.waitForFunction((k) => Module.ykQa.store()[k] === 3, { timeout: 20000 }, `question1-${drill}`);
        await L.tapPicture(page, "btn_close2.png");
        await L.waitForScene(page, "MenuScene", 10000);
        await L.sleep(800);
        const stamps = L.nodes(await L.tree(page)).filter((e) => e.visible && /^stamp\d\.png$/.test(e.node.picture || ""));
        assert.ok(stamps.length > 0, `drill ${drill}'s stamp on the drill menu`);
      }
      assert.deepEqual(errors, []);
    });
}
