// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
// What the page says after Apply, and where: the action bar beside the button, the restart
// countdown, the host's word that its store could not be written, an unreachable host; and that
// the user's edits are never lost without a word.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import {
  LOADED, REFRESHED, alertText, applyButton, callSetter, control, fetchFromHost, hostFor,
  openPage, rewriteSetters, rowText, storeItems, useBrowser, waitForStatus,
} from './pages.mjs';

useBrowser();

function inView(box, viewport) {
  return box && box.y >= 0 && box.y + box.height <= viewport.height;
}

// The getters fail from the setter's answer on until release() (the router restarting), and
// every getter that goes out is counted; restartSeconds as the setters' answers announce it.
function routerAway(restartSeconds = 1) {
  const state = { down: false, getters: 0 };
  state.route = async (page) => {
    await page.route('**/api/get*', (r) => {
      ++state.getters;
      return state.down ? r.abort('connectionrefused') : r.continue();
    });
    await page.route('**/api/set*', async (r) => {
      const response = await fetchFromHost(r);
      const body = JSON.parse(await response.text());
      state.down = true;
      await r.fulfill({ response, body: JSON.stringify({ ...body, restartSeconds }) });
    });
  };
  return state;
}

test('the restart countdown stands in view of the Apply button, as information', async (t) => {
  for (const viewport of [{ width: 1000, height: 900 }, { width: 390, height: 844 }]) {
    const host = await hostFor(t, {});
    const { page } = await openPage(t, host, { viewport, restartSeconds: 30 });
    await waitForStatus(page, LOADED);
    await control(page, 'port3', 'on').check();
    await control(page, 'port3', 'VLAN id').fill('322');
    const started = Date.now();
    await applyButton(page).click();
    // The router never stops answering: the stored result shows at once, not after 30 s.
    await waitForStatus(page, REFRESHED, 5000);
    assert.ok(Date.now() - started < 5000, 'the page held the user for the countdown');
    assert.match(await page.locator('#status').innerText(), /^Port settings saved\./);
    await page.locator('#countdown', { hasText: /Services restarting: \d+ s left/ }).waitFor();
    assert.ok(inView(await page.locator('#restart-progress').boundingBox(), viewport),
              'progress bar out of view');
    assert.ok(inView(await page.locator('#status').boundingBox(), viewport), 'status out of view');
    assert.ok(inView(await applyButton(page).boundingBox(), viewport), 'Apply out of view');
    // Every control works again while the countdown runs.
    assert.equal(await applyButton(page).getAttribute('aria-disabled'), 'false');
    await control(page, 'port3', 'VLAN id').fill('323');
    await applyButton(page).click();
    await waitForStatus(page, /^Port settings saved\./, 5000);
    assert.equal((await storeItems(host)).MIB_VLAN_TBL[0].vid, 323);
  }
});

test('during the wait the sent changes are neither counted nor marked, and "saved" waits for ' +
     'the read-back', async (t) => {
  const host = await hostFor(t, {});
  const away = routerAway(3);
  const { page } = await openPage(t, host, { route: away.route });
  await waitForStatus(page, LOADED);
  const vid = control(page, 'port3', 'VLAN id');
  await control(page, 'port3', 'on').check();
  await vid.fill('322');
  await applyButton(page).click();
  await waitForStatus(page, 'Applying… the router\'s services are restarting (3 s).');
  assert.doesNotMatch(await page.locator('#status').innerText(), /saved/);
  assert.equal(await page.locator('#mark-3').isVisible(), false);
  assert.equal(await applyButton(page).innerText(), 'Apply');
  // A press on a control that waits says so.
  await applyButton(page).click({ force: true });
  await waitForStatus(page, /^Please wait: the page is reading back what the router stored/);
  // Typed while the router restarts.
  await vid.fill('333');
  assert.equal(await page.locator('#mark-3').isVisible(), true);
  assert.equal(await applyButton(page).innerText(), 'Apply 1 change');
  away.down = false;
  await waitForStatus(page, REFRESHED);
  assert.match(await page.locator('#status').innerText(), /^Port settings saved\./);
  assert.equal(await vid.inputValue(), '333');
  assert.equal((await storeItems(host)).MIB_VLAN_TBL[0].vid, 322);
  assert.match(await page.locator('#status').innerText(), /kept and marked "Not applied"/);
  assert.equal(await page.locator('#mark-3').isVisible(), true);
  assert.equal(await applyButton(page).innerText(), 'Apply 1 change');
  const discard = page.getByRole('button', { name: 'Discard' });
  await discard.click();
  assert.equal(await vid.inputValue(), '322');
  assert.equal(await page.locator('#mark-3').isVisible(), false);
  assert.equal(await applyButton(page).innerText(), 'Apply');
  // Discard stays where it was, disabled, with the focus on it.
  assert.equal(await discard.getAttribute('aria-disabled'), 'true');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'discard');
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

// port3 applied as an untagged bridge port with VLAN id 30, and the router away after it.
async function appliedThenAway(t) {
  const host = await hostFor(t, {});
  const away = routerAway();
  const { page } = await openPage(t, host, { route: away.route });
  await waitForStatus(page, LOADED);
  await control(page, 'port3', 'on').check();
  await control(page, 'port3', 'VLAN id').fill('30');
  await applyButton(page).click();
  assert.match(await alertText(page),
               /^The router cannot be reached \(.*\)\. The page tries again/);
  return { host, away, page };
}

test('an unreachable router is said plainly; the edits are laid over its settings when it is back',
     async (t) => {
  const { host, away, page } = await appliedThenAway(t);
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
  away.down = false;
  await waitForStatus(page, REFRESHED, 10000);
  assert.match(await page.locator('#status').innerText(), new RegExp(
    'kept and marked "Not applied"\\. Dropped, as the router now holds them anyway: port5\\.'));
  assert.equal(await page.getByRole('alert').isVisible(), false);
  assert.equal(await rowText(page, 'port3'), 'port3: Bridge untagged 333');
  assert.equal(await page.locator('#mark-3').isVisible(), true);
  assert.equal(await rowText(page, 'port5'), 'port5: Bridge tagged 55');
  assert.equal(await page.locator('#mark-5').isVisible(), false);
});

test('while the router cannot be reached, Discard and Refresh work', async (t) => {
  const { away, page } = await appliedThenAway(t);
  await control(page, 'port3', 'VLAN id').fill('333');
  const discard = page.getByRole('button', { name: 'Discard' });
  const refresh = page.getByRole('button', { name: 'Refresh' });
  assert.equal(await discard.getAttribute('aria-disabled'), 'false');
  assert.equal(await refresh.getAttribute('aria-disabled'), 'false');
  // Discard goes back to what was applied; Refresh tries again at once.
  await discard.click();
  assert.equal(await rowText(page, 'port3'), 'port3: Bridge untagged 30');
  const tried = away.getters;
  await refresh.click();
  await page.waitForTimeout(300);
  assert.ok(away.getters > tried, 'Refresh did not try the router again');
  away.down = false;
  await refresh.click();
  await waitForStatus(page, REFRESHED, 5000);
  assert.equal(await rowText(page, 'port3'), 'port3: Bridge untagged 30');
});

test('leaving or reloading with unapplied edits asks first', async (t) => {
  const host = await hostFor(t, {});
  const { page } = await openPage(t, host);
  await waitForStatus(page, LOADED);
  const dialogs = [];
  const messages = [];
  page.on('dialog', (dialog) => {
    dialogs.push(dialog.type());
    messages.push(dialog.message());
    dialog.dismiss();
  });
  // Nothing changed: leaving asks nothing.
  await page.getByLabel('VLAN support on').click();
  await page.getByLabel('VLAN support on').click();
  await page.evaluate(() => window.dispatchEvent(new Event('beforeunload', { cancelable: true })));
  await control(page, 'port4', 'on').check();
  await control(page, 'port4', 'VLAN id').fill('44');
  // The page's own reload button: dismissed, the edit stays.
  await page.getByRole('button', { name: 'Refresh' }).click();
  assert.deepEqual(dialogs, ['confirm']);
  assert.equal(messages[0], 'Refreshing reads the router\'s settings again and drops your ' +
                            'change that is not applied. Refresh?');
  assert.equal(await rowText(page, 'port4'), 'port4: Bridge untagged 44');
  // Leaving: the browser's own question.
  await page.close({ runBeforeUnload: true });
  await new Promise((resolve) => setTimeout(resolve, 500));
  assert.deepEqual(dialogs, ['confirm', 'beforeunload']);
});

test('a read-back the host answers with an error leaves the sent change counted', async (t) => {
  const host = await hostFor(t, {});
  let applied = false;
  const route = (page) => page.route('**/api/getVlan8021Q_Config', (r) => (applied
    ? r.fulfill({ status: 500, contentType: 'application/json', body: '{"error":"broken"}' })
    : r.continue()));
  const { page } = await openPage(t, host, { route });
  await waitForStatus(page, LOADED);
  await control(page, 'port3', 'on').check();
  await control(page, 'port3', 'VLAN id').fill('30');
  applied = true;
  await applyButton(page).click();
  assert.match(await alertText(page), /^Cannot show the router's settings\. .*broken/);
  // What the router holds is not known: the change still counts and is marked.
  assert.equal(await applyButton(page).innerText(), 'Apply 1 change');
  assert.equal(await page.locator('#mark-3').isVisible(), true);
});

test('while the router cannot be reached everything but what sends works, Apply says why and ' +
     'when the page tries again, and the page is usable as soon as a read succeeds', async (t) => {
  const host = await hostFor(t, {});
  let away = false;
  const route = (page) => page.route('**/api/get*',
                                     (r) => (away ? r.abort('connectionrefused') : r.continue()));
  const { page, setterRequests } = await openPage(t, host, { route });
  await waitForStatus(page, LOADED);
  away = true;
  await page.getByRole('button', { name: 'Refresh' }).click();
  assert.match(await alertText(page), /^The router cannot be reached/);
  // Edits work meanwhile; Apply sends nothing and says why.
  await control(page, 'port3', 'on').check();
  await control(page, 'port3', 'VLAN id').fill('30');
  assert.equal(await applyButton(page).innerText(), 'Apply 1 change');
  await applyButton(page).click({ force: true });
  assert.match(await page.locator('#status').innerText(), new RegExp(
    '^Nothing was sent: the router cannot be reached\\. The page tries again in [1-3] s ' +
    '\\(Refresh tries now\\); Apply works again once it answers, and your changes are kept\\.$'));
  assert.deepEqual(setterRequests(), []);
  // Back: the next try reads it, the edit kept, and Apply sends it.
  away = false;
  await waitForStatus(page, 'kept and marked "Not applied"', 5000);
  assert.equal(await applyButton(page).getAttribute('aria-disabled'), 'false');
  assert.equal(await rowText(page, 'port3'), 'port3: Bridge untagged 30');
  await applyButton(page).click();
  await waitForStatus(page, REFRESHED);
  assert.equal(setterRequests().length, 1);
  assert.equal((await storeItems(host)).MIB_VLAN_TBL[0].vid, 30);
});
