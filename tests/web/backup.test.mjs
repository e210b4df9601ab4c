// A child's progress carried between the browser and the other hosts. A file the QA driver
// made is dropped on the page in the parents' area and comes in as a new child; the browser
// backs that child up as a download, which the QA driver and the desktop game bring back
// with every key equal; a file played on further in the QA driver goes back over the
// browser's child after the dialog, new stamp and all; a damaged file is refused on the panel.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import * as L from "./lib.mjs";

// Set by CTest: the native QA driver and desktop game of the same tree.
const QA = process.env.YK_QA || "";
const DESKTOP = process.env.YK_DESKTOP || "";

let server;
let profile;
let browser;
let work;

test.before(async () => {
  server = await L.startServer();
  profile = L.newProfile();
  browser = await L.launchBrowser(profile);
  work = mkdtempSync(path.join(tmpdir(), "yk-backup-"));
});

test.after(async () => {
  await browser.close().catch(() => {});
  await server.stop();
  rmSync(profile, { recursive: true, force: true });
  rmSync(work, { recursive: true, force: true });
});

// The child's own keys, without the device's list of children and without zeros (absent
// and 0 read alike; a replace writes 0 over what the file lacks).
function progressOf(keys) {
  const out = {};
  for (const [k, v] of Object.entries(keys)) {
    if (/^child(Count|Active|NextId|\d+_(id|name|colour))$/.test(k) || v === 0) continue;
    out[k] = v;
  }
  return out;
}

function qa(dataDir, script) {
  execFileSync(QA, ["--data-dir", dataDir, "-e", script], { stdio: ["ignore", "ignore", "inherit"] });
}

async function buttonWithText(page, text, timeout = 15000) {
  const until = Date.now() + timeout;
  for (;;) {
    const found = L.nodes(await L.tree(page)).filter((e) => e.visible && /MenuItem$/.test(e.node.type) &&
      e.node.children.some((c) => c.text === text));
    if (found.length > 0) return found.map((e) => e.node);
    if (Date.now() > until) throw new Error(`no visible button "${text}"`);
    await L.sleep(100);
  }
}

async function tapText(page, text, index = 0) {
  const buttons = await buttonWithText(page, text);
  await L.tapDesign(page, L.centre(buttons[index]));
  await L.sleep(300);
}

async function labelWith(page, part, timeout = 15000) {
  const until = Date.now() + timeout;
  for (;;) {
    const found = L.labels(await L.tree(page)).find((l) => (l.text || "").includes(part));
    if (found) return found.text;
    if (Date.now() > until) throw new Error(`no label with "${part}"`);
    await L.sleep(100);
  }
}

// Home, the door held two seconds, the children's list, the backups panel.
async function openBackups(page) {
  await L.waitForScene(page, "MainScene");
  await page.waitForFunction(() => !JSON.stringify(Module.ykQa.tree().root).includes('"CoverLayer"'),
    { timeout: 20000, polling: 200 });
  const door = L.nodes(await L.tree(page)).find((e) => e.node.type === "ParentsDoor");
  assert.ok(door, "the parents' door");
  const at = await page.evaluate((x, y) => Module.ykQa.designToPage(x, y), ...Object.values(L.centre(door.node)));
  const hold = await page.touchscreen.touchStart(at.x, at.y);
  await L.sleep(2300);
  await hold.end();
  await L.waitForScene(page, "ProgressScene");
  await tapText(page, "こども ▼");
  await tapText(page, "バックアップ");
}

async function dropFile(page, name, text) {
  await page.evaluate((n, t) => {
    const dt = new DataTransfer();
    dt.items.add(new File([t], n, { type: "application/json" }));
    document.dispatchEvent(new DragEvent("drop", { dataTransfer: dt, bubbles: true, cancelable: true }));
  }, name, text);
  await L.sleep(500);
}

async function downloaded(folder, timeout = 15000) {
  const until = Date.now() + timeout;
  for (;;) {
    const files = readdirSync(folder).filter((f) => f.endsWith(".yomineko"));
    if (files.length > 0) return path.join(folder, files[0]);
    if (Date.now() > until) throw new Error("nothing was downloaded");
    await L.sleep(100);
  }
}

test("a file goes from the QA driver to the browser and back, and on to the desktop game", async (t) => {
  assert.ok(QA && DESKTOP, "YK_QA and YK_DESKTOP name the native programs");
  const tabletFile = path.join(work, "hana.yomineko");
  qa(path.join(work, "qa"), `set question2-5 3\nset question2_5_1_is_clear 1\nset review2_5_2_box 4\nset review2_5_2_boxday 20180\nlaunch\nframes 1\nexport ${tabletFile}`);
  const made = JSON.parse(readFileSync(tabletFile, "utf8"));

  const page = await L.phonePage(browser, L.TABLET);
  t.after(() => page.close().catch(() => {}));
  const downloads = path.join(work, "downloads");
  const cdp = await page.createCDPSession();
  await cdp.send("Browser.setDownloadBehavior", { behavior: "allow", downloadPath: downloads });
  await L.openGame(page, server.url, "&lang=ja");
  await openBackups(page);

  // A damaged file: refused on the panel, no child added.
  const damaged = readFileSync(tabletFile, "utf8").replace('"question2-5": 3', '"question2-5": 2');
  await dropFile(page, "damaged.yomineko", damaged);
  assert.match(await labelWith(page, "damaged.yomineko"), /変更されたか、壊れています/);

  // The QA driver's file as a new child, then that child backed up from the browser.
  await dropFile(page, "hana.yomineko", readFileSync(tabletFile, "utf8"));
  await tapText(page, "新しい子どもとして追加");
  await labelWith(page, "追加しました");
  await tapText(page, "保存", 1);
  const fromBrowser = await downloaded(downloads);
  const back = JSON.parse(readFileSync(fromBrowser, "utf8"));
  assert.deepEqual(back.progress, made.progress, "the browser's file holds every key the driver's had");
  // The driver's child wore the first child's colour, taken here: the next free one.
  assert.equal(made.child.colour, 0);
  assert.equal(back.child.colour, 1);

  // The browser's file in the QA driver and in the desktop game: the same keys.
  const qaDir = path.join(work, "qa2");
  const qaDump = path.join(work, "qa2.json");
  qa(qaDir, `launch\nframes 1\nimport-replace ${fromBrowser}\nstore ${qaDump}`);
  assert.deepEqual(progressOf(JSON.parse(readFileSync(qaDump, "utf8"))), progressOf(made.progress));
  const deskDir = path.join(work, "desktop");
  const deskOut = path.join(work, "desktop-out") + "/";
  execFileSync(DESKTOP, ["--data-dir", deskDir, "--import-progress", fromBrowser, "--replace-current"], { stdio: "ignore" });
  execFileSync(DESKTOP, ["--data-dir", deskDir, "--export-progress", deskOut], { stdio: "ignore" });
  const deskFile = JSON.parse(readFileSync(path.join(deskOut, readdirSync(deskOut)[0]), "utf8"));
  assert.deepEqual(progressOf(deskFile.progress), progressOf(made.progress));

  // Played on in the driver (a new stamp), backed up, and brought back over the browser's
  // current child after the dialog that names both.
  const laterFile = path.join(work, "later.yomineko");
  qa(qaDir, `set question2-6 2\nexport ${laterFile}`);
  await dropFile(page, "later.yomineko", readFileSync(laterFile, "utf8"));
  if (process.env.YK_SCREENSHOT_DIR) await page.screenshot({ path: path.join(process.env.YK_SCREENSHOT_DIR, "web-backup.png") });
  const replace = (await L.labels(await L.tree(page))).map((l) => l.text).find((s) => (s || "").startsWith("置き換える："));
  assert.ok(replace, "a replace button naming the current child");
  await tapText(page, replace);
  await labelWith(page, " ← ");
  await L.tapPicture(page, "util/btn_yes_ja.png");
  await L.waitForScene(page, "ProgressScene");
  await page.waitForFunction(() => Module.ykQa.store()["question2-6"] === 2, { timeout: 10000, polling: 100 });
  assert.deepEqual(progressOf(await L.store(page)), progressOf(JSON.parse(readFileSync(laterFile, "utf8")).progress));
  writeFileSync(path.join(work, "done"), "");
});
