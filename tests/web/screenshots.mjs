// Pictures of the game in headless Chromium for the README: the title, a quiz and the drill
// menu (with a stamp) on the phone and tablet viewports, and the home screen and a quiz on a
// landscape tablet and a touch Chromebook, written as <out>/web-<device>-<screen>.png at the
// device's pixel ratio. Usage: node screenshots.mjs OUT-DIR
import { mkdirSync, rmSync } from "node:fs";
import path from "node:path";
import * as L from "./lib.mjs";

const PORTRAIT = ["title", "quiz", "drill-menu"];
const WIDE = ["home", "quiz"];
const DEVICES = [
  { device: L.PHONE, shots: PORTRAIT },
  { device: L.TABLET, shots: PORTRAIT },
  { device: { name: "tablet-landscape", width: 1024, height: 768, deviceScaleFactor: 2 }, shots: WIDE },
  { device: { name: "chromebook", width: 1366, height: 768, deviceScaleFactor: 1, isMobile: false }, shots: WIDE },
];

const out = process.argv[2];
if (!out) throw new Error("usage: screenshots.mjs OUT-DIR");
mkdirSync(out, { recursive: true });
const server = await L.startServer();
try {
  for (const { device, shots } of DEVICES) {
    const profile = L.newProfile();
    const browser = await L.launchBrowser(profile);
    const page = await L.phonePage(browser, device);
    await page.setViewport({ width: device.width, height: device.height, deviceScaleFactor: device.deviceScaleFactor,
      isMobile: device.isMobile !== false, hasTouch: true });
    const shot = async (name) => {
      if (shots.includes(name)) await page.screenshot({ path: path.join(out, `web-${device.name}-${name}.png`) });
    };
    await L.openGame(page, server.url, "&lang=ja");
    await L.sleep(300);
    await shot("title");
    await L.waitForScene(page, "MainScene");
    await page.waitForFunction(() => !JSON.stringify(Module.ykQa.tree().root).includes('"CoverLayer"'),
      { timeout: 20000, polling: 200 });
    await L.sleep(1000);
    await shot("home");
    await L.tapPicture(page, "menu1.png");
    await L.waitForScene(page, "MenuScene");
    await L.sleep(800);
    await L.tapPicture(page, "num1.png");
    await L.waitForScene(page, "DetailScene");
    await L.sleep(3500);
    const q = await L.currentQuestion(page, 1);
    await L.answerRight(page, q.reading.slice(0, Math.max(1, q.reading.length - 1)));
    await L.sleep(600);
    await shot("quiz");
    if (!shots.includes("drill-menu")) {
      await browser.close();
      rmSync(profile, { recursive: true, force: true });
      continue;
    }
    // The rest of the drill skipped, to its stamp on the drill menu.
    for (let i = 0; i < 14; i++) {
      const t = await L.tree(page);
      if (L.buttonsWithPicture(t, "btn_close2.png").length) break;
      const skip = L.buttonsWithPicture(t, "btn_skip.png");
      if (skip.length) await L.tapDesign(page, L.centre(skip[0].node));
      await L.sleep(2200);
    }
    await L.tapPicture(page, "btn_close2.png", 30000);
    await L.waitForScene(page, "MenuScene");
    await L.sleep(4000);
    await shot("drill-menu");
    await browser.close();
    rmSync(profile, { recursive: true, force: true });
  }
} finally {
  await server.stop();
}
