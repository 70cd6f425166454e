// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
// axe-core over the rendered page: at desktop width, in the dark scheme and at phone width, with
// the radios' ports folded and opened (in the rows and in the grid), with a VLAN id the grid
// refuses, with a change marked in the grid and listed in the bar, and with the confirmation
// open.
import assert from 'node:assert/strict';
import { createRequire } from 'node:module';
import { describe, test } from 'node:test';

import {
  LOADED, applyButton, bit, control, firstRadioOnly, hostFor, openPage, useBrowser,
  waitForStatus, MODE_2_UNREPORTED
} from './pages.mjs';

useBrowser();

const AXE = createRequire(import.meta.url).resolve('axe-core/axe.min.js');

// A table that shows every kind of row: NAT, tagged and untagged bridge VLANs, a port in two.
const TABLE = [
  { forwardRule: 0, vid: 10, membermask: bit(1) | bit(2), taggedmask: 0 },
  { forwardRule: 1, vid: 100, membermask: bit(1) | bit(3) | bit(4), taggedmask: bit(1) | bit(3) | bit(4) },
  { forwardRule: 1, vid: 200, membermask: bit(1) | bit(4) | bit(7), taggedmask: 0 },
];

// The rules axe breaks, each with the elements it names.
async function violations(page) {
  await page.addScriptTag({ path: AXE });
  return page.evaluate(async () => {
    const result = await window.axe.run(document);
    return result.violations.map((v) => v.id + ': ' +
                                        v.nodes.map((n) => n.target.join(' ')).join(', '));
  });
}

const VIEWS = [
  { name: 'desktop', viewport: { width: 1280, height: 900 }, colorScheme: 'light' },
  { name: 'dark', viewport: { width: 1280, height: 900 }, colorScheme: 'dark' },
  { name: 'phone', viewport: { width: 390, height: 844 }, colorScheme: 'light' },
];

describe('axe finds nothing', () => {
  for (const view of VIEWS) {
    test(view.name, async (t) => {
      const host = await hostFor(t, { settings: { vlanEnabled: 1, table: TABLE } });
      const { page } = await openPage(t, host, {
        route: firstRadioOnly, viewport: view.viewport, colorScheme: view.colorScheme,
      });
      await waitForStatus(page, LOADED);
      assert.deepEqual(await violations(page), [], 'the radios folded');
      await page.getByRole('button', { name: 'Show the ports of wlan2' }).click();
      await page.getByRole('button', { name: "Show wlan2's ports in the grid" }).click();
      await page.getByText('How VLANs work on this router').click();
      await page.getByText('Device details and advanced', { exact: true }).click();
      assert.deepEqual(await violations(page), [], 'the radios and the help opened');
      // A VLAN id the grid refuses, its reason at the field.
      const vid = page.getByLabel('VLAN id of tagged VLAN 100', { exact: true });
      await vid.fill('abc');
      await vid.press('Tab');
      await page.locator('#matrix .field-error', { hasText: 'whole number' }).waitFor();
      assert.deepEqual(await violations(page), [], 'a VLAN id refused in the grid');
      await vid.fill('100');
      await vid.press('Tab');
      // port4 is in two VLANs: an apply asks first.
      await control(page, 'port5', 'on').check();
      await control(page, 'port5', 'VLAN id').fill('50');
      // The grid's marks of the pending change and the bar's list of changes.
      await page.getByRole('button', { name: 'Show changes' }).click();
      assert.deepEqual(await violations(page), [], 'the changes marked and listed');
      await applyButton(page).click();
      await page.getByRole('dialog').waitFor();
      assert.deepEqual(await violations(page), [], 'the confirmation open');
    });
  }
});

// Operation mode 2 reports no forwarding: the grid's half-ticked and '?' cells and the line that
// names them.
test('axe finds nothing with the forwarding unreported (mode 2), desktop and phone', async (t) => {
  for (const viewport of [VIEWS[0].viewport, VIEWS[2].viewport]) {
    const host = await hostFor(t, { settings: MODE_2_UNREPORTED });
    const { page } = await openPage(t, host, { viewport });
    await waitForStatus(page, LOADED);
    await page.locator('#matrix-unreported').waitFor();
    assert.deepEqual(await violations(page), [], viewport.width + ' px');
  }
});
