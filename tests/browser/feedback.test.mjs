// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
// What the page says after Apply, and where: the action bar beside the button, the restart
// countdown, the host's word that its store could not be written, an unreachable host; and that
// the user's edits are never lost without a word.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import {
  LOADED, REFRESHED, alertText, applyButton, callSetter, control, hostFor, openPage,
  rewriteSetters, rowText, storeItems, useBrowser, waitForStatus,
} from './pages.mjs';

useBrowser();

function inView(box, viewport) {
  return box && box.y >= 0 && box.y + box.height <= viewport.height;
}

test('the restart wait counts down in view of the Apply button', async (t) => {
  for (const viewport of [{ width: 1000, height: 900 }, { width: 390, height: 844 }]) {
    const host = await hostFor(t, {});
    const { page } = await openPage(t, host, { viewport, restartSeconds: 3 });
    await waitForStatus(page, LOADED);
    await control(page, 'port3', 'on').check();
    await control(page, 'port3', 'VLAN id').fill('322');
    await applyButton(page).click();
    await waitForStatus(page, /restarting, which can take up to 3 seconds/);
    await page.locator('#countdown', { hasText: /\d s left/ }).waitFor();
    assert.ok(inView(await page.locator('#restart-progress').boundingBox(), viewport),
              'progress bar out of view');
    assert.ok(inView(await page.locator('#status').boundingBox(), viewport), 'status out of view');
    assert.ok(inView(await applyButton(page).boundingBox(), viewport), 'Apply out of view');
    await waitForStatus(page, REFRESHED);
  }
});

test('an edit made during the restart wait is kept and marked, not overwritten', async (t) => {
  const host = await hostFor(t, {});
  const { page } = await openPage(t, host, { restartSeconds: 3 });
  await waitForStatus(page, LOADED);
  const vid = control(page, 'port3', 'VLAN id');
  await control(page, 'port3', 'on').check();
  await vid.fill('322');
  await applyButton(page).click();
  await waitForStatus(page, /restarting/);
  // Typed while the router restarts.
  await vid.fill('333');
  await waitForStatus(page, REFRESHED);
  assert.equal(await vid.inputValue(), '333');
  assert.equal((await storeItems(host)).MIB_VLAN_TBL[0].vid, 322);
  assert.match(await page.locator('#status').innerText(), /kept and marked "Not applied"/);
  assert.equal(await page.locator('#mark-3').isVisible(), true);
  assert.equal(await page.locator('#pending-count').innerText(), '1 change not applied');
  await page.getByRole('button', { name: 'Discard changes' }).click();
  assert.equal(await vid.inputValue(), '322');
  assert.equal(await page.locator('#mark-3').isVisible(), false);
  assert.equal(await page.locator('#pending-count').innerText(), 'No changes');
});

test('a store the host could not write is said plainly', async (t) => {
  const host = await hostFor(t, {});
  const route = (page) => rewriteSetters(page, (body) => ({
    ...body, restartSeconds: 1, committed: false, commitError: 'flash is full',
  }));
  const { page } = await openPage(t, host, { route });
  await waitForStatus(page, LOADED);
  await control(page, 'port2', 'on').check();
  await control(page, 'port2', 'VLAN id').fill('20');
  await applyButton(page).click();
  await waitForStatus(page, /sent, not stored/);
  assert.equal(await alertText(page), 'The router took the port settings but could not write ' +
               'them to its store (flash is full): they last only until its next restart.');
  assert.doesNotMatch(await page.locator('#status').innerText(), /saved/);
});

test('an unreachable router is said plainly; the edits are laid over its settings when it is back',
     async (t) => {
  const host = await hostFor(t, {});
  let down = false;
  const route = (page) => page.route('**/api/get*', (r) => (down ? r.abort('connectionrefused')
                                                                  : r.continue()));
  const { page } = await openPage(t, host, { route });
  await waitForStatus(page, LOADED);
  await control(page, 'port3', 'on').check();
  await control(page, 'port3', 'VLAN id').fill('30');
  await applyButton(page).click();
  down = true;
  assert.match(await alertText(page),
               /^The router cannot be reached \(.*\)\. The page tries again/);
  // Edits while the router is away: one it will not hold, one that someone else applies.
  await control(page, 'port3', 'VLAN id').fill('333');
  await control(page, 'port5', 'on').check();
  await control(page, 'port5', 'tagged').check();
  await control(page, 'port5', 'VLAN id').fill('55');
  await callSetter(host, 'setVlan8021Q_Config', [
    ['addEffect', '0'], ['vlanEnabled', '0'], ['Enable_1', '0'], ['vlan_tag_1', '0'],
    ['Enable_3', '1'], ['vlan_forward_3', '2'], ['vlan_tag_3', '0'], ['vlan_id_3', '30'],
    ['Enable_5', '1'], ['vlan_forward_5', '2'], ['vlan_tag_5', '1'], ['vlan_id_5', '55'],
  ]);
  down = false;
  await waitForStatus(page, REFRESHED, 10000);
  assert.match(await page.locator('#status').innerText(), new RegExp(
    'kept and marked "Not applied"\\. Dropped, as the router now holds them anyway: port5\\.'));
  assert.equal(await page.getByRole('alert').isVisible(), false);
  assert.equal(await rowText(page, 'port3'), 'port3: Bridge untagged 333');
  assert.equal(await page.locator('#mark-3').isVisible(), true);
  assert.equal(await rowText(page, 'port5'), 'port5: Bridge tagged 55');
  assert.equal(await page.locator('#mark-5').isVisible(), false);
});

test('leaving or reloading with unapplied edits asks first', async (t) => {
  const host = await hostFor(t, {});
  const { page } = await openPage(t, host);
  await waitForStatus(page, LOADED);
  const dialogs = [];
  page.on('dialog', (dialog) => {
    dialogs.push(dialog.type());
    dialog.dismiss();
  });
  // Nothing changed: leaving asks nothing.
  await page.getByLabel('VLAN support on').click();
  await page.getByLabel('VLAN support on').click();
  await page.evaluate(() => window.dispatchEvent(new Event('beforeunload', { cancelable: true })));
  await control(page, 'port4', 'on').check();
  await control(page, 'port4', 'VLAN id').fill('44');
  // The page's own reload button: dismissed, the edit stays.
  await page.getByRole('button', { name: 'Reload from router' }).click();
  assert.deepEqual(dialogs, ['confirm']);
  assert.equal(await rowText(page, 'port4'), 'port4: Bridge untagged 44');
  // Leaving: the browser's own question.
  await page.close({ runBeforeUnload: true });
  await new Promise((resolve) => setTimeout(resolve, 500));
  assert.deepEqual(dialogs, ['confirm', 'beforeunload']);
});
