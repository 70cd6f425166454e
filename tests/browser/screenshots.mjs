// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
// The screenshots of the management page in docs/: desktop, dark, phone, the phone's VLAN cards
// with a radio's ports opened, and the confirmation,
// written to docs/ from a running vlancfg-host of the build tree. After tests/browser/run has
// installed what it needs:
//   (cd tests/browser && VLANCFG_BUILD_DIR=../../build/native node screenshots.mjs)
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

import { launchBrowser } from './browser.mjs';
import { startHost } from './host.mjs';
import { LOADED, bit } from './pages.mjs';

const DOCS = join(dirname(fileURLToPath(import.meta.url)), '..', '..', 'docs');

// A NAT VLAN, a tagged and an untagged bridge VLAN, port3 in two of them.
const TABLE = [
  { forwardRule: 0, vid: 10, membermask: bit(1) | bit(2), taggedmask: 0 },
  { forwardRule: 1, vid: 100, membermask: bit(1) | bit(3) | bit(4),
    taggedmask: bit(1) | bit(3) | bit(4) },
  { forwardRule: 1, vid: 200, membermask: bit(1) | bit(3) | bit(5) | bit(12), taggedmask: 0 },
];

const host = await startHost({ settings: { vlanEnabled: 1, table: TABLE } });
const browser = await launchBrowser();
try {
  const shots = [
    { file: 'page-desktop.png', viewport: { width: 1280, height: 900 }, colorScheme: 'light' },
    { file: 'page-dark.png', viewport: { width: 1280, height: 900 }, colorScheme: 'dark' },
    { file: 'page-phone.png', viewport: { width: 390, height: 844 }, colorScheme: 'light' },
    { file: 'page-phone-grid.png', viewport: { width: 390, height: 844 }, colorScheme: 'light',
      grid: true },
    { file: 'page-confirm.png', viewport: { width: 1280, height: 900 }, colorScheme: 'light',
      confirm: true },
  ];
  for (const shot of shots) {
    const context = await browser.newContext({ viewport: shot.viewport,
                                               colorScheme: shot.colorScheme });
    const page = await context.newPage();
    await page.goto(host.url);
    await page.locator('#status', { hasText: LOADED }).waitFor();
    // One pending edit, so that the mark and the count show.
    await page.getByLabel('port5 VLAN id', { exact: true }).fill('300');
    if (shot.confirm) {
      await page.getByRole('button', { name: /^Apply/ }).click();
      await page.getByRole('dialog').waitFor();
    }
    if (shot.grid) {
      // The VLANs by ports as cards, wlan1's ports opened.
      await page.getByRole('button', { name: "Show wlan1's ports in the grid" }).click();
      await page.evaluate(() => document.getElementById('matrix').scrollIntoView());
      await page.evaluate(() => window.scrollBy(0, -8));
    } else {
      // The first view, as the user meets it: the VLANs at a glance, the action bar at its foot.
      await page.evaluate(() => window.scrollTo(0, 0));
    }
    await page.screenshot({ path: join(DOCS, shot.file) });
    console.log('wrote docs/' + shot.file);
    await context.close();
  }
} finally {
  await browser.close();
  await host.stop();
}
