// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
// A save that changes nothing changes nothing: random 802.1Q forms make tables, the page loads
// each from the reports alone and saves it untouched, and the router's four VLAN items stay as
// they were. Seeded: VLANCFG_SEED=<n> replays a run; every failure names its seed.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import {
  LOADED, PORT_NAMES, REFRESHED, applyButton, callSetter, control, hostFor, isSetter, openPage,
  rewriteButton,
  rowLabel,
  storeItems, useBrowser, waitForStatus,
} from './pages.mjs';

useBrowser();

const SEED = process.env.VLANCFG_SEED !== undefined ? Number(process.env.VLANCFG_SEED)
                                                   : Math.floor(Math.random() * 2 ** 31);
const FORMS_SENT = 20;    // per mode, the form sent to the router as a script would
const FORMS_CLICKED = 10; // per mode, the form made on the page by clicks, applied by the page
const ITEMS = ['MIB_VLAN_TBL', 'MIB_HW_NAT_PORT_VID', 'MIB_HW_NAT_LAN_VID', 'MIB_VLAN_ENABLED'];
const SLOTS = PORT_NAMES.length;

// mulberry32: small, and the same sequence for a seed on every machine.
function random(seed) {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 2 ** 32;
  };
}

// Ports on or off, NAT or Bridge, tagged or not, VLAN ids 1 to 4094 drawn often from a few so
// that ports share VLANs. In mode 1, natTagged is the NAT ports' Tagged (there is no WAN port).
function randomForm(next, opMode) {
  const vid = () => String(1 + Math.floor(next() * 4094));
  const few = ['1', '4094', vid(), vid()];
  const slots = [];
  for (let n = 1; n <= SLOTS; ++n)
    slots[n] = {
      on: next() < 0.5,
      forward: next() < 0.5 ? 'NAT' : 'Bridge',
      tagged: next() < 0.5,
      vid: next() < 0.7 ? few[Math.floor(next() * few.length)] : vid(),
    };
  // In mode 0 without a NAT port, nothing in the reports tells whether the WAN port has a bridge
  // VLAN of its own: the page says so on the WAN row, tested on its own.
  const anyNat = slots.some((s, n) => n > 0 && s.on && s.forward === 'NAT');
  if (opMode === 0 && !anyNat && slots[1].forward === 'Bridge')
    slots[1].on = false;
  return { slots, natTagged: next() < 0.5, vlanEnabled: next() < 0.5 ? '0' : '1' };
}

function formText(form) {
  const on = form.slots.map((s, n) => (s.on ? n + ':' + s.forward + '/' +
                                              (s.tagged ? 'tagged' : 'untagged') + '/' + s.vid
                                            : ''));
  return on.filter(Boolean).join(' ') + ' (NAT tagged without WAN port: ' + form.natTagged + ')';
}

// The 802.1Q form as the module reads it: every slot's fields, the WAN slot's Tagged also when
// it is off, and in mode 1 the Tagged under the slot number the report gives the missing WAN port.
function moduleFields(form, opMode) {
  const fields = [['addEffect', '0'], ['vlanEnabled', form.vlanEnabled]];
  for (let n = 1; n <= SLOTS; ++n) {
    const s = form.slots[n];
    fields.push(['Enable_' + n, s.on ? '1' : '0']);
    if (s.on)
      fields.push(['vlan_forward_' + n, s.forward === 'NAT' ? '1' : '2'],
                  ['vlan_tag_' + n, s.tagged ? '1' : '0'], ['vlan_id_' + n, s.vid]);
    else if (n === 1 && opMode !== 1)
      fields.push(['vlan_tag_1', s.tagged ? '1' : '0']);
  }
  if (opMode === 1)
    fields.push(['vlan_tag_18', form.natTagged ? '1' : '0']);
  return fields;
}

function pick(items) {
  return Object.fromEntries(ITEMS.map((name) => [name, items[name]]));
}

// Where the page asks for a port's forwarding, answer what the form had: the user knows.
async function answerQuestions(page, form, opMode, what) {
  const asked = await page.locator('select[id^="forward-"]').evaluateAll((selects) =>
    selects.filter((s) => s.value === '0').map((s) => Number(s.id.slice('forward-'.length))));
  if (opMode !== 2)
    assert.deepEqual(asked, [], what + ': the page asked for the forwarding of slots ' + asked);
  for (const n of asked) {
    const label = rowLabel(PORT_NAMES[n - 1], n === 1);
    const why = await page.locator('#notes-' + n + ' .ask').allInnerTexts();
    assert.match(why.join(' '), /does not report NAT or Bridge in operation mode 2/,
                 what + ': slot ' + n + ' asked without saying why');
    await control(page, label, 'forwarding').selectOption({ label: form.slots[n].forward });
  }
}

// Presses the button and resolves with how the page answered: the setter's response, the
// confirmation it asked for, the alert that it refused with, or its word that nothing changed.
async function pressApply(page, button) {
  const settled = (promise) => promise.catch(() => new Promise(() => {}));
  const response = settled(page.waitForResponse((r) => isSetter(r.request())));
  const asked = settled(page.locator('#confirm').waitFor({ state: 'visible' }));
  const refused = settled(page.getByRole('alert').waitFor({ state: 'visible' }));
  const unchanged = settled(page.locator('#status', { hasText: 'No changes to apply' }).waitFor());
  await button.click();
  return Promise.race([
    response.then((r) => ({ response: r })),
    asked.then(async () => ({ asked: await page.locator('#confirm-list li').allInnerTexts() })),
    refused.then(async () => ({ refused: await page.getByRole('alert').innerText() })),
    unchanged.then(() => ({ unchanged: true })),
  ]);
}

// The untouched save: the page's own fields go to the router, and nothing changes there.
async function untouchedSave(page, host, form, opMode, what) {
  await answerQuestions(page, form, opMode, what);
  const before = pick(await storeItems(host));
  // Sent on purpose although nothing was changed: the page's own form, as it would send it. It
  // asks before the restart, and lists no change beside it.
  const outcome = await pressApply(page, await rewriteButton(page));
  assert.equal(outcome.refused, undefined, what + ': the page refused to save');
  assert.deepEqual(outcome.asked, [], what + ': the page listed changes');
  const response = page.waitForResponse((r) => isSetter(r.request()));
  await page.locator('#confirm-apply').click();
  assert.equal((await response).status(), 200, what);
  await waitForStatus(page, REFRESHED);
  assert.deepEqual(pick(await storeItems(host)), before, what + ': the untouched save changed it');
}

// The form made with the page's own controls, clicked and typed as a person would.
async function clickForm(page, form, opMode) {
  // The ports of a radio that does not answer are folded away. A button shown opens its radio
  // and is renamed, so the next one to click is always the first still named so.
  const fold = page.getByRole('button', { name: /^Show the ports of / });
  while ((await fold.count()) > 0)
    await fold.first().click();
  for (let n = 1; n <= SLOTS; ++n) {
    const s = form.slots[n];
    const isWan = n === 1 && opMode !== 1;
    const label = rowLabel(PORT_NAMES[n - 1], isWan);
    await control(page, label, 'on').setChecked(s.on);
    if (s.on)
      await control(page, label, 'forwarding').selectOption({ label: s.forward });
    // A NAT port shows the NAT ports' VLAN, which the WAN port carries; the WAN port's Tagged
    // counts also when it is off.
    if ((s.on && (s.forward === 'Bridge' || isWan)) || (!s.on && isWan))
      await control(page, label, 'tagged').setChecked(s.tagged);
    // An untagged bridge port after the first shows the untagged bridge VLAN's id, set on the
    // first.
    const follows = s.on && s.forward === 'Bridge' && !s.tagged &&
                    form.slots.slice(1, n).some((o) => o.on && o.forward === 'Bridge' && !o.tagged);
    if (s.on && (s.forward === 'Bridge' || isWan) && !follows)
      await control(page, label, 'VLAN id').fill(s.vid);
  }
  if (opMode === 1)
    await page.getByLabel('NAT ports tagged').setChecked(form.natTagged);
}

describe('an untouched save changes nothing', { concurrency: true }, () => {
  for (const opMode of [0, 1, 2]) {
    test(`operation mode ${opMode}`, async (t) => {
      t.diagnostic('seed ' + SEED + ' (VLANCFG_SEED replays it)');
      const next = random(SEED + opMode);
      const host = await hostFor(t, { settings: { opMode } });
      const { page } = await openPage(t, host);
      await waitForStatus(page, LOADED);

      for (let i = 0; i < FORMS_SENT; ++i) {
        const form = randomForm(next, opMode);
        const what = `seed ${SEED}, mode ${opMode}, sent form ${i}: ${formText(form)}`;
        await callSetter(host, 'setVlan8021Q_Config', moduleFields(form, opMode));
        await page.reload();
        await waitForStatus(page, LOADED);
        await untouchedSave(page, host, form, opMode, what);
      }

      for (let i = 0; i < FORMS_CLICKED; ++i) {
        const form = randomForm(next, opMode);
        const what = `seed ${SEED}, mode ${opMode}, clicked form ${i}: ${formText(form)}`;
        await page.reload();
        await waitForStatus(page, LOADED);
        await clickForm(page, form, opMode);
        // Changing ports the form leaves alone is fine here: confirm it.
        const outcome = await pressApply(page, applyButton(page));
        assert.equal(outcome.refused, undefined, what);
        if (outcome.asked)
          await page.getByRole('button', { name: 'Apply anyway' }).click();
        // A form that happens to be the stored one is not sent at all.
        if (!outcome.unchanged)
          await waitForStatus(page, REFRESHED);
        await untouchedSave(page, host, form, opMode, what);
      }
    });
  }
});
