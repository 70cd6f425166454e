// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
// The editor's own checks and answers: a field checked as it is left, the reason at the control
// that refuses, one spelling of a VLAN id, the questions the reports leave open said at load,
// the dialogs named by what they do, and only what the reports show stated as stored.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import {
  REFRESHED, alertText, applyButton, bit, control, openLoaded, portNotes, rewriteButton,
  useBrowser, waitForStatus, MODE_2_UNREPORTED
} from './pages.mjs';

useBrowser();

const error = (page) => page.locator('#error');
const fieldError = (page, slot) => page.locator('#vid-err-' + slot);

// Applies, waits for the read-back and gives, per port position, its Forwarding, Tagged and VLAN
// id as the one request sent them.
async function applyAndSend(page, setterRequests, slots) {
  await applyButton(page).click();
  await waitForStatus(page, REFRESHED);
  const sent = new URLSearchParams(setterRequests()[0].postData());
  return slots.map((n) => ['vlan_forward_', 'vlan_tag_', 'vlan_id_'].map((f) => sent.get(f + n)));
}

test('a VLAN id is checked as it is left, and the summary goes with the last mistake',
     async (t) => {
  const { page, setterRequests } = await openLoaded(t, {});
  const vid3 = control(page, 'port3', 'VLAN id');
  const vid4 = control(page, 'port4', 'VLAN id');
  await control(page, 'port3', 'on').check();
  await vid3.fill('0');
  await vid3.press('Tab');
  assert.match(await fieldError(page, 3).innerText(), /out of range/);
  assert.equal(await vid3.getAttribute('aria-invalid'), 'true');
  await control(page, 'port4', 'on').check();
  await control(page, 'port4', 'tagged').check();
  await vid4.fill('abc');
  await vid4.press('Tab');
  await applyButton(page).click();
  assert.equal(await error(page).innerText(),
               '2 fields need correcting (marked in the table); nothing was sent.');
  await vid3.fill('30');
  assert.equal(await error(page).innerText(),
               'One field needs correcting (marked in the table); nothing was sent.');
  await vid4.fill('40');
  assert.equal(await error(page).isVisible(), false);
  assert.equal(setterRequests().length, 0);
});

test('an untagged bridge port after the first shows the one untagged VLAN\'s id, fixed',
     async (t) => {
  const { page, setterRequests } = await openLoaded(t, {});
  for (const port of ['port3', 'port4'])
    await control(page, port, 'on').check();
  await control(page, 'port3', 'VLAN id').fill('30');
  const vid4 = control(page, 'port4', 'VLAN id');
  assert.equal(await vid4.inputValue(), '30');
  assert.equal(await vid4.evaluate((field) => field.readOnly), true);
  assert.equal(await page.locator('#shared-4').innerText(),
               'The one untagged bridge VLAN: its VLAN id is set on port3, its first port.');
  // Tagged, it is a VLAN of its own again, with its own id.
  await control(page, 'port4', 'tagged').check();
  assert.equal(await vid4.evaluate((field) => field.readOnly), false);
  await control(page, 'port4', 'tagged').uncheck();
  await applyButton(page).click();
  await waitForStatus(page, REFRESHED);
  const sent = new URLSearchParams(setterRequests()[0].postData());
  assert.deepEqual([sent.get('vlan_id_3'), sent.get('vlan_id_4')], ['30', '30']);
});

test('several VLAN ids on one port are refused with the reason', async (t) => {
  const { page } = await openLoaded(t, {});
  const vid = control(page, 'port3', 'VLAN id');
  await control(page, 'port3', 'on').check();
  await control(page, 'port3', 'tagged').check();
  await vid.fill('100,200');
  await vid.press('Tab');
  assert.equal(await fieldError(page, 3).innerText(), 'One VLAN id per port: on this router ' +
               'each port is in one VLAN. Enter one number from 1 to 4094.');
});

// port4 in two VLANs: any apply asks, listing the user's own changes.
const PORT4_TWICE = [
  { forwardRule: 1, vid: 100, membermask: bit(1) | bit(4), taggedmask: bit(1) | bit(4) },
  { forwardRule: 1, vid: 200, membermask: bit(1) | bit(4), taggedmask: 0 },
];

test('" 07 " is VLAN 7 in the field and in every list', async (t) => {
  const { page } = await openLoaded(t, { vlanEnabled: 1, table: PORT4_TWICE });
  const vid = control(page, 'port3', 'VLAN id');
  await control(page, 'port3', 'on').check();
  await vid.fill(' 07 ');
  await vid.press('Tab');
  assert.equal(await vid.inputValue(), '7');
  await applyButton(page).click();
  await page.getByRole('dialog').waitFor();
  assert.deepEqual(await page.locator('#confirm-own li').allInnerTexts(),
                   ['port3: off → Bridge, untagged, VLAN 7']);
});

test('Rewrite the stored settings asks, and sends the switch as shown', async (t) => {
  const { page, setterRequests } = await openLoaded(t, { vlanEnabled: 1, table: PORT4_TWICE });
  await page.getByLabel('VLAN support on').uncheck();
  await control(page, 'port5', 'on').check();
  await control(page, 'port5', 'VLAN id').fill('50');
  await (await rewriteButton(page)).click();
  const dialog = page.getByRole('dialog', {
    name: 'Rewrite the stored settings? The router\'s services restart',
  });
  await dialog.waitFor();
  assert.deepEqual(setterRequests(), []);
  await dialog.getByRole('button', { name: 'Rewrite' }).click();
  await waitForStatus(page, REFRESHED);
  const sent = new URLSearchParams(setterRequests()[0].postData());
  assert.equal(sent.get('addEffect'), '0');
  assert.equal(sent.get('vlanEnabled'), '0');
  assert.equal(sent.get('vlan_id_5'), '50');
  assert.equal(await page.getByLabel('VLAN support on').isChecked(), false);
});

test('in mode 2 the ports whose forwarding is not reported are named at load, NAT offered',
     async (t) => {
  // The report names neither port2's nor port3's forwarding.
  const { page, setterRequests } = await openLoaded(t, MODE_2_UNREPORTED);
  assert.equal(await page.locator('#ask-note').innerText(), 'The router does not report NAT ' +
               'or Bridge in operation mode 2: port1 (WAN) and port2 have the NAT ports\' VLAN ' +
               'and may be either. Choose for each, or Take them as NAT.');
  await control(page, 'port3', 'VLAN id').fill('31');
  await page.getByRole('button', { name: 'Take them as NAT' }).click();
  assert.equal(await page.locator('#ask-note').isVisible(), false);
  await applyButton(page).click();
  await waitForStatus(page, REFRESHED);
  const sent = new URLSearchParams(setterRequests()[0].postData());
  assert.deepEqual([sent.get('vlan_forward_1'), sent.get('vlan_forward_2'),
                    sent.get('vlan_forward_3'), sent.get('vlan_id_3')], ['1', '1', '2', '31']);
});

test('in mode 1 switching off asks, as this page cannot switch it on again there', async (t) => {
  const { page, setterRequests } = await openLoaded(t, { opMode: 1, vlanEnabled: 1 });
  await page.getByLabel('VLAN support on').uncheck();
  await applyButton(page).click();
  const dialog = page.getByRole('dialog', {
    name: 'Turn off VLANs? This page cannot turn them on again in operation mode 1',
  });
  await dialog.waitFor();
  await dialog.getByRole('button', { name: 'Cancel' }).click();
  await waitForStatus(page, 'Nothing was sent');
  assert.deepEqual(setterRequests(), []);
});

test('after switching on over an empty table only what the reports show is stated', async (t) => {
  const { page } = await openLoaded(t, { vlanEnabled: 0, table: [] });
  // No NAT port, so no word about the NAT ports' VLAN.
  assert.equal(await page.locator('#nat-text').isVisible(), false);
  await page.getByLabel('VLAN support on').check();
  await applyButton(page).click();
  await page.getByRole('dialog', {
    name: 'Turn on VLANs? The router creates VLAN 2 on port5',
  }).getByRole('button', { name: 'Turn on' }).click();
  await waitForStatus(page, REFRESHED);
  // The report shows port5 alone; the WAN port joins only what a port apply writes.
  assert.deepEqual(await page.locator('#overview li').allInnerTexts(),
                   ['VLAN 2 Bridge: port5 untagged']);
  assert.deepEqual(await portNotes(page, 'port1'), [
    'Whether it has a VLAN of its own is not reported (the router reports the WAN port only up ' +
    'to its first bridge VLAN): shown off.',
    'An apply puts it into every bridge VLAN it writes (operation mode 0); the report does not ' +
    'show it there.',
  ]);
  assert.equal(await control(page, 'port1 (WAN)', 'on').isChecked(), false);
});

test('VLANs by port: a tick puts a port in that VLAN, each port in one, Add VLAN for a tagged one',
     async (t) => {
  const { page, setterRequests } = await openLoaded(t, {
    vlanEnabled: 1,
    table: [
      { forwardRule: 1, vid: 100, membermask: bit(1) | bit(2) | bit(3),
        taggedmask: bit(1) | bit(2) | bit(3) },
      { forwardRule: 1, vid: 200, membermask: bit(1) | bit(4), taggedmask: bit(1) | bit(4) },
    ],
  });
  const matrix = page.locator('#matrix');
  const cell = (port, vlan) => matrix.getByLabel(port + ' in ' + vlan, { exact: true });
  assert.deepEqual(await matrix.locator('tbody th .vlan-kind').allInnerTexts(),
                   ['NAT VLAN', 'Tagged VLAN', 'Tagged VLAN', 'Untagged VLAN']);
  // NAT VLAN 0 while the WAN port is off; no untagged port yet: neither id can be set here.
  assert.deepEqual(await matrix.locator('tbody th .vlan-fixed').allInnerTexts(),
                   ['0', '(no port yet)']);
  assert.equal(await cell('port3', 'Tagged VLAN 100').isChecked(), true);
  // The WAN port joins every bridge VLAN an apply writes: the router's rule, not a choice, and
  // said as what an apply does (the report does not show it in a bridge VLAN).
  assert.equal(await cell('port1 (WAN)', 'Tagged VLAN 100').count(), 0);
  assert.deepEqual(await matrix.locator('tbody tr').nth(1).locator('.by-rule').allInnerTexts(),
                   ['on apply']);
  await cell('port3', 'Tagged VLAN 200').check();
  assert.equal(await cell('port3', 'Tagged VLAN 100').isChecked(), false);
  assert.equal(await control(page, 'port3', 'VLAN id').inputValue(), '200');

  const vid = page.getByLabel('New tagged VLAN, VLAN id');
  const add = page.getByRole('button', { name: 'Add VLAN' });
  await vid.fill('100');
  await add.click();
  assert.equal(await page.locator('#add-vid-error').innerText(), 'VLAN 100 is there already.');
  await vid.fill('5000');
  await add.click();
  assert.match(await page.locator('#add-vid-error').innerText(), /out of range/);
  await vid.fill('300');
  await add.click();
  assert.equal(await page.locator('#add-vid-error').innerText(), '');
  await cell('port5', 'Tagged VLAN 300').check();

  // Only what the user changed: it goes straight out.
  assert.deepEqual(await applyAndSend(page, setterRequests, ['3', '5']),
                   [['2', '1', '200'], ['2', '1', '300']]);
});

// The grid's row heads hold each VLAN's id, set where the router takes it from.
const GRID_TABLE = [
  { forwardRule: 0, vid: 10, membermask: bit(1) | bit(2), taggedmask: 0 },
  { forwardRule: 1, vid: 100, membermask: bit(3), taggedmask: bit(3) },
  { forwardRule: 1, vid: 200, membermask: bit(4), taggedmask: bit(4) },
  { forwardRule: 1, vid: 30, membermask: bit(5), taggedmask: 0 },
];

test('VLANs by port: each VLAN\'s id set in its row, checked as it is left, the reason at the field',
     async (t) => {
  const { page, setterRequests } = await openLoaded(t, { vlanEnabled: 1, table: GRID_TABLE });
  const matrix = page.locator('#matrix');
  const field = (name) => matrix.getByLabel('VLAN id of ' + name, { exact: true });
  const reason = (name) => matrix.locator('tbody th', {
    has: page.getByLabel('VLAN id of ' + name, { exact: true }),
  }).locator('.field-error');
  const cell = (port, vlan) => matrix.getByLabel(port + ' in ' + vlan, { exact: true });
  assert.deepEqual(await Promise.all(['the NAT VLAN', 'tagged VLAN 100', 'tagged VLAN 200',
                                      'the untagged VLAN'].map((n) => field(n).inputValue())),
                   ['10', '100', '200', '30']);

  // Refused in one line at the field, the rows untouched, the summary not involved.
  const cases = [
    ['200', 'Tagged VLAN 200 is there already: each tagged VLAN has an id of its own.'],
    ['abc', 'A VLAN id is a whole number from 1 to 4094.'],
    ['5000', 'VLAN id 5000 is out of range: use 1 to 4094.'],
    ['', 'Enter a VLAN id from 1 to 4094.'],
    ['100,300', 'One VLAN id per port: on this router each port is in one VLAN. Enter one ' +
                'number from 1 to 4094.'],
  ];
  for (const [text, expected] of cases) {
    await field('tagged VLAN 100').fill(text);
    await field('tagged VLAN 100').press('Tab');
    assert.equal(await reason('tagged VLAN 100').innerText(), expected, text);
    assert.equal(await field('tagged VLAN 100').getAttribute('aria-invalid'), 'true');
    assert.equal(await control(page, 'port3', 'VLAN id').inputValue(), '100');
  }
  // Apply with a refused id in the grid sends nothing and goes to the field.
  await control(page, 'port5', 'tagged').check();
  await applyButton(page).click();
  assert.equal(await alertText(page),
               'One field needs correcting (marked in the table); nothing was sent.');
  assert.equal(await page.evaluate(() => document.activeElement.getAttribute('aria-label')),
               'VLAN id of tagged VLAN 100');
  assert.equal(setterRequests().length, 0);
  await control(page, 'port5', 'tagged').uncheck();
  // Right, it is written as sent and changes the id its ports send; the reason goes.
  await field('tagged VLAN 100').fill(' 0150 ');
  await field('tagged VLAN 100').press('Enter');
  assert.equal(await field('tagged VLAN 150').inputValue(), '150');
  assert.equal(await field('tagged VLAN 150').getAttribute('aria-invalid'), null);
  assert.equal(await reason('tagged VLAN 150').innerText(), '');
  assert.equal(await error(page).innerText(), '');
  assert.equal(await control(page, 'port3', 'VLAN id').inputValue(), '150');
  // Focus stays on the field whose name changed with the id.
  assert.equal(await page.evaluate(() => document.activeElement.getAttribute('aria-label')),
               'VLAN id of tagged VLAN 150');

  // A press on a port of that VLAN while leaving its field still reaches it, in the new VLAN.
  await field('tagged VLAN 150').fill('160');
  await cell('port2', 'Tagged VLAN 150').click();
  assert.equal(await cell('port2', 'Tagged VLAN 160').isChecked(), true);
  assert.equal(await control(page, 'port3', 'VLAN id').inputValue(), '160');
  assert.equal(await control(page, 'port2', 'VLAN id').inputValue(), '160');

  // The NAT VLAN's id is the WAN port's; the untagged VLAN's its first port's.
  await field('the NAT VLAN').fill('20');
  await field('the NAT VLAN').press('Tab');
  await matrix.getByLabel('NAT VLAN tagged', { exact: true }).check();
  await field('the untagged VLAN').fill('40');
  await field('the untagged VLAN').press('Tab');
  assert.equal(await control(page, 'port1 (WAN)', 'VLAN id').inputValue(), '20');
  assert.equal(await control(page, 'port1 (WAN)', 'tagged').isChecked(), true);
  assert.equal(await control(page, 'port5', 'VLAN id').inputValue(), '40');

  assert.deepEqual(await applyAndSend(page, setterRequests, ['1', '2', '3', '5']),
                   [['1', '1', '20'], ['2', '1', '160'], ['2', '1', '160'], ['2', '0', '40']]);
  assert.deepEqual(await Promise.all(['the NAT VLAN', 'tagged VLAN 160', 'tagged VLAN 200',
                                      'the untagged VLAN'].map((n) => field(n).inputValue())),
                   ['20', '160', '200', '40']);
});

test('VLANs by port on a phone: each VLAN a card of port chips within 390 px, a radio\'s ports ' +
     'opened there and set there', async (t) => {
  const { page, setterRequests } = await openLoaded(t, {
    vlanEnabled: 1,
    table: [
      { forwardRule: 1, vid: 100, membermask: bit(3) | bit(7), taggedmask: bit(3) | bit(7) },
      { forwardRule: 1, vid: 30, membermask: bit(4), taggedmask: 0 },
    ],
  }, { viewport: { width: 390, height: 844 } });
  const matrix = page.locator('#matrix');
  const cell = (port, vlan) => matrix.getByLabel(port + ' in ' + vlan, { exact: true });
  const noSidewaysScroll = async () => {
    const widths = await page.evaluate(() => [document.documentElement.scrollWidth,
                                              document.querySelector('.matrix-wrap').scrollWidth,
                                              document.querySelector('.matrix-wrap').clientWidth]);
    assert.ok(widths[0] <= 390 && widths[1] <= widths[2], 'widths ' + widths);
  };
  // Every chip shown stands within the screen, a target of 24 px or more.
  const chipsFit = async () => {
    const boxes = await matrix.locator('.chip').evaluateAll((chips) => chips
      .filter((c) => c.getClientRects().length)
      .map((c) => { const r = c.getBoundingClientRect(); return [r.left, r.right, r.height]; }));
    assert.ok(boxes.length > 0);
    for (const [left, right, height] of boxes)
      assert.ok(left >= 0 && right <= 390 && height >= 24, 'chip ' + [left, right, height]);
  };
  await noSidewaysScroll();
  await chipsFit();
  // wlan1's ports stand open, wlan1-va1 ticked in VLAN 100, its name on its chip.
  assert.equal(await cell('wlan1-va1', 'Tagged VLAN 100').isChecked(), true);
  assert.ok(await cell('wlan1-va1', 'Tagged VLAN 100').isVisible());
  const chip = (name) => matrix.locator('label.chip', { has: page.getByLabel(name, { exact: true }) });
  assert.equal(await chip('wlan1-va1 in Tagged VLAN 100').innerText(), 'wlan1-va1');
  // wlan2 is folded: its ports open in the cards with its button, and are set there.
  await page.getByRole('button', { name: "Show wlan2's ports in the grid" }).click();
  assert.equal(await page.evaluate(() => document.activeElement.getAttribute('aria-label')),
               'wlan2 in NAT VLAN 0');
  for (const port of ['wlan2', 'wlan2-va1', 'wlan2-va2', 'wlan2-va3', 'wlan2-va4', 'wlan2-vxd'])
    assert.ok(await cell(port, 'Tagged VLAN 100').isVisible(), port);
  await noSidewaysScroll();
  await chipsFit();
  // A tap on the chip's name ticks it.
  await chip('wlan2-va2 in Tagged VLAN 100').locator('.chip-name').click();
  assert.equal(await cell('wlan2-va2', 'Tagged VLAN 100').isChecked(), true);
  await cell('port5', 'Untagged VLAN 30').check();
  assert.deepEqual(await applyAndSend(page, setterRequests, ['14', '5']),
                   [['2', '1', '100'], ['2', '0', '30']]);
});
