// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
// No control that takes the focus is hidden, wholly or partly, by the sticky action bar: tabbed
// through from the top at desktop and phone size, with the bar idle, showing an error, and
// counting down a restart.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import {
  LOADED, REFRESHED, applyButton, control, openSeeded, useBrowser, waitForStatus,
} from './pages.mjs';

useBrowser();

// Tabs from the top of the page through every control once, and names each one the bar covers
// (its focus ring included), wholly or partly.
async function coveredByBar(page) {
  // From the first control, the skip link (a blur would leave Tab's starting point where the
  // focus was).
  await page.evaluate(() => {
    window.scrollTo(0, 0);
    document.querySelector('a').focus();
  });
  const covered = [];
  const seen = new Set();
  for (let n = 0; n < 120; ++n) {
    if (n > 0)
      await page.keyboard.press('Tab');
    // The page may scroll a focused control clear of the bar once the frame is drawn.
    await page.evaluate(() => new Promise((done) => requestAnimationFrame(() =>
      requestAnimationFrame(done))));
    const found = await page.evaluate(() => {
      const focused = document.activeElement;
      if (!focused || focused === document.body)
        return null;
      const bar = document.getElementById('action-bar');
      const name = focused.getAttribute('aria-label') || focused.labels?.[0]?.textContent ||
                   focused.textContent;
      const key = focused.id || name;
      if (bar.contains(focused))
        return { key, name, covered: '' };
      const box = focused.getBoundingClientRect();
      const top = bar.getBoundingClientRect().top;
      const ring = 5;
      const covered = box.top >= top ? 'wholly' : box.bottom + ring > top ? 'partly' : '';
      return { key, name: name.replace(/\s+/g, ' ').trim(), covered };
    });
    if (!found || seen.has(found.key))
      break;
    seen.add(found.key);
    if (found.covered)
      covered.push(found.name + ' (' + found.covered + ')');
  }
  assert.ok(seen.size > 20, 'the Tab key reached only ' + seen.size + ' controls');
  return covered;
}

// The bar's states: idle, an error (the router away), the countdown of a restart.
const STATES = {
  async idle() {},
  async error(page) {
    await page.route('**/api/get*', (r) => r.abort('connectionrefused'));
    await page.getByRole('button', { name: 'Refresh' }).click();
    await page.getByRole('alert').filter({ hasText: 'cannot be reached' }).waitFor();
  },
  async countdown(page) {
    await control(page, 'port2', 'VLAN id').fill('31');
    await applyButton(page).click();
    await waitForStatus(page, REFRESHED);
    await page.locator('#countdown', { hasText: /Services restarting/ }).waitFor();
  },
};

for (const [name, viewport] of [['desktop', { width: 1280, height: 900 }],
                                ['phone', { width: 390, height: 844 }]]) {
  for (const [state, reach] of Object.entries(STATES)) {
    test('no focused control is hidden by the action bar (' + name + ', ' + state + ')',
         async (t) => {
      const { page } = await openSeeded(t, { viewport, restartSeconds: 60 });
      await waitForStatus(page, LOADED);
      await reach(page);
      assert.deepEqual(await coveredByBar(page), []);
    });
  }
}
