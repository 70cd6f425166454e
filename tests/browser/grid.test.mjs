// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
// The VLANs by ports as a person edits them: rows that hold still under the pointer, every edit
// taken back where it was made, each pending change shown in its cell and listed with its own
// undo, the WAN port's cells saying what an apply adds, ports whose forwarding no report states
// shown where they stand, and Add VLAN within reach on a phone.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import {
  REFRESHED, applyButton, bit, openLoaded, openSeeded, useBrowser, waitForStatus, MODE_2_UNREPORTED
} from './pages.mjs';

useBrowser();

const DESKTOP = { width: 1280, height: 900 };
const PHONE = { width: 390, height: 844 };
const VIEWPORTS = [['desktop', DESKTOP], ['phone', PHONE]];

const matrix = (page) => page.locator('#matrix');
const cell = (page, port, vlan) => matrix(page).getByLabel(port + ' in ' + vlan, { exact: true });
// The VLAN's row (on a phone its card) that holds this port's cell.
const rowOf = (page, port, vlan) => matrix(page).locator('tbody tr', {
  has: page.getByLabel(port + ' in ' + vlan, { exact: true }),
});
const heads = (page) => matrix(page).locator('tbody tr').evaluateAll(
  (trs) => trs.map((tr) => tr.querySelector('th .vlan-kind').textContent + ' ' +
                           (tr.querySelector('th input')?.value ??
                            tr.querySelector('th .vlan-fixed').textContent.split(' ')[0])));

// The sign a cell shows ('+', '−', '?', or '' for none) and the words its box is described by.
async function mark(box) {
  return box.evaluate((b) => {
    const td = b.closest('td');
    const sign = getComputedStyle(td, '::after').content;
    const described = b.getAttribute('aria-describedby');
    return [sign === 'none' || sign === 'normal' ? '' : JSON.parse(sign),
            described ? document.getElementById(described).textContent.replace(/\s+/g, ' ') : ''];
  });
}

async function addVlan(page, vid) {
  await page.getByLabel('New tagged VLAN, VLAN id', { exact: true }).fill(vid);
  await page.getByRole('button', { name: 'Add VLAN' }).click();
}

async function centre(locator) {
  const box = await locator.boundingBox();
  return { x: box.x + box.width / 2, y: box.y + box.height / 2 };
}

for (const [name, viewport] of VIEWPORTS) {
  test('the rows hold still while a new VLAN is ticked: two clicks land where aimed (' + name +
       ')', async (t) => {
    const { page, setterRequests } = await openSeeded(t, { viewport });
    await addVlan(page, '100');
    const before = await heads(page);
    assert.deepEqual(before, ['NAT VLAN 8', 'Tagged VLAN 200', 'Tagged VLAN 100',
                              'Untagged VLAN 30']);
    // Aimed at before the first click, as a person aims at the row they see.
    await rowOf(page, 'port3', 'Tagged VLAN 100').evaluate((tr) => tr.scrollIntoView({
      block: 'center' }));
    const port3 = await centre(cell(page, 'port3', 'Tagged VLAN 100'));
    const port4 = await centre(cell(page, 'port4', 'Tagged VLAN 100'));
    await page.mouse.click(port3.x, port3.y);
    await page.mouse.click(port4.x, port4.y);
    assert.deepEqual(await heads(page), before);
    assert.equal(await cell(page, 'port3', 'Tagged VLAN 100').isChecked(), true);
    assert.equal(await cell(page, 'port4', 'Tagged VLAN 100').isChecked(), true);
    assert.equal(await cell(page, 'port4', 'Tagged VLAN 200').isChecked(), false);
    await applyButton(page).click();
    await waitForStatus(page, REFRESHED);
    const sent = new URLSearchParams(setterRequests()[0].postData());
    assert.deepEqual(['3', '4', '5'].map((n) => sent.get('vlan_tag_' + n) + '/' +
                                               sent.get('vlan_id_' + n)),
                     ['1/100', '1/100', '1/200']);
  });
}

test('every edit in the grid is taken back by the reverse edit where it was made', async (t) => {
  const { page, setterRequests } = await openSeeded(t, { viewport: DESKTOP });
  const rows = await heads(page);
  // Each: the tick that moves a port, the VLAN's row left without a port, the tick back.
  const moves = [
    { port: 'port5', off: 'Tagged VLAN 200', on: null },
    { port: 'port2', off: 'Untagged VLAN 30', on: 'Tagged VLAN 200' },
    { port: 'port2', off: 'Untagged VLAN 30', on: 'NAT VLAN 8' },
  ];
  for (const move of moves) {
    const what = move.port + ' from ' + move.off + ' to ' + (move.on || 'nowhere');
    // Clicked, not checked: a box that goes with its row would be waited for.
    await cell(page, move.port, move.on || move.off).click();
    assert.deepEqual(await heads(page), rows, what + ': the rows moved');
    assert.equal(await cell(page, move.port, move.off).count(), 1,
                 what + ': the VLAN left went, and the tick back with it');
    if (move.on === null || move.off === 'Untagged VLAN 30')
      assert.equal(await rowOf(page, move.port, move.off).locator('.vlan-note').innerText(),
                   'No port left: an apply removes it.', what);
    await cell(page, move.port, move.off).click();
    assert.equal(await cell(page, move.port, move.off).isChecked(), true, what);
    assert.equal(await applyButton(page).innerText(), 'Apply', what + ': not back as read');
  }
  await applyButton(page).click();
  await waitForStatus(page, 'No changes to apply');
  assert.deepEqual(setterRequests(), []);
});

test('a VLAN id typed in a port\'s row adds one VLAN row, not one per key', async (t) => {
  const { page } = await openSeeded(t, { viewport: DESKTOP });
  const vid = page.getByLabel('port5 VLAN id', { exact: true });
  await vid.fill('');
  await vid.pressSequentially('201');
  await vid.press('Tab');
  assert.deepEqual(await heads(page), ['NAT VLAN 8', 'Tagged VLAN 200', 'Tagged VLAN 201',
                                       'Untagged VLAN 30']);
  // Once ticked in the grid, the row it left stays for the tick back.
  await cell(page, 'port5', 'Tagged VLAN 200').click();
  await cell(page, 'port5', 'Tagged VLAN 201').click();
  assert.equal(await cell(page, 'port5', 'Tagged VLAN 201').isChecked(), true);
});

for (const [name, viewport] of VIEWPORTS) {
  test('a pending change shows in its cells, and the bar lists it with its own undo (' + name +
       ')', async (t) => {
    const { page } = await openSeeded(t, { viewport });
    const unmarked = ['', ''];
    assert.deepEqual(await mark(cell(page, 'port2', 'Untagged VLAN 30')), unmarked);
    await cell(page, 'port2', 'Tagged VLAN 200').check();
    await cell(page, 'port4', 'NAT VLAN 8').check();
    assert.deepEqual(await mark(cell(page, 'port2', 'Tagged VLAN 200')),
                     ['+', 'Changed here, not applied: joins this VLAN on apply.']);
    assert.deepEqual(await mark(cell(page, 'port2', 'Untagged VLAN 30')),
                     ['\u2212', 'Changed here, not applied: leaves this VLAN on apply.']);
    assert.deepEqual(await mark(cell(page, 'port3', 'Tagged VLAN 200')), unmarked);
    assert.equal(await applyButton(page).innerText(), 'Apply 2 changes');
    await page.getByRole('button', { name: 'Show changes' }).click();
    const list = page.getByRole('list', { name: 'Changes not applied' });
    assert.deepEqual(await list.locator('li > span').allInnerTexts(), [
      'port2: Bridge, untagged, VLAN 30 → Bridge, tagged, VLAN 200',
      'port4: off → NAT',
    ]);
    await list.getByRole('button', { name: 'Undo port2' }).click();
    assert.equal(await cell(page, 'port2', 'Untagged VLAN 30').isChecked(), true);
    assert.deepEqual(await mark(cell(page, 'port2', 'Untagged VLAN 30')), unmarked);
    assert.equal(await cell(page, 'port4', 'NAT VLAN 8').isChecked(), true);
    assert.equal(await applyButton(page).innerText(), 'Apply 1 change');
    assert.deepEqual(await list.locator('li > span').allInnerTexts(), ['port4: off → NAT']);
    // The focus on the undo that took its place, so that a second press undoes the next.
    await page.keyboard.press('Enter');
    assert.equal(await applyButton(page).innerText(), 'Apply');
    assert.equal(await cell(page, 'port4', 'NAT VLAN 8').isChecked(), false);
    assert.equal(await page.getByRole('button', { name: /changes$/ }).isVisible(), false);
  });
}

test('the WAN port\'s cells say what an apply adds, not that the router holds it', async (t) => {
  const { page } = await openLoaded(t, { vlanEnabled: 0, table: [] });
  await page.getByLabel('VLAN support on').check();
  await applyButton(page).click();
  await page.getByRole('dialog').getByRole('button', { name: 'Turn on' }).click();
  await waitForStatus(page, REFRESHED);
  // The router holds VLAN 2 with port5 alone; an apply of the ports would add port1 (WAN).
  const row = rowOf(page, 'port5', 'Untagged VLAN 2');
  assert.deepEqual(await row.locator('.by-rule').allInnerTexts(), ['on apply']);
});

test('ports whose forwarding no report states are shown where they stand in the grid',
     async (t) => {
  const { page, setterRequests } = await openLoaded(t, MODE_2_UNREPORTED);
  const port2 = cell(page, 'port2', 'NAT VLAN 10');
  assert.equal(await port2.evaluate((b) => b.indeterminate), true);
  const note = 'Marked ?: the router does not report NAT or Bridge in operation mode 2. ' +
               'port1 (WAN) and port2 have the NAT ports\' VLAN and may be NAT or Bridge: ' +
               'shown half ticked in the NAT VLAN; a tick there takes it as NAT; port3 is ' +
               'taken as Bridge, as its VLAN is not the NAT ports\'.';
  assert.deepEqual(await mark(port2), ['?', note]);
  assert.deepEqual(await mark(cell(page, 'port3', 'Untagged VLAN 30')), ['?', note]);
  assert.equal(await page.locator('#matrix-unreported').isVisible(), true);
  // A tick there answers for that port: NAT.
  await port2.check();
  await page.getByRole('button', { name: 'Take it as NAT' }).click();
  await applyButton(page).click();
  await waitForStatus(page, REFRESHED);
  const sent = new URLSearchParams(setterRequests()[0].postData());
  assert.deepEqual([sent.get('vlan_forward_1'), sent.get('vlan_forward_2'),
                    sent.get('vlan_forward_3')], ['1', '1', '2']);
});

test('in mode 2 with the WAN port off, a port the page takes as NAT is marked so', async (t) => {
  const { page } = await openLoaded(t, {
    opMode: 2, vlanEnabled: 1,
    table: [{ forwardRule: 0, vid: 0, membermask: bit(2), taggedmask: 0 }],
  });
  assert.deepEqual(await mark(cell(page, 'port2', 'NAT VLAN 0')), ['?',
    'Marked ?: the router does not report NAT or Bridge in operation mode 2. port2 is taken ' +
    'as NAT, as VLAN id 0 is the NAT ports\' while the WAN port is off.']);
});

test('on a phone Add VLAN stands before the cards, and the new VLAN comes into view',
     async (t) => {
  const { page } = await openSeeded(t, { viewport: PHONE });
  const field = page.getByLabel('New tagged VLAN, VLAN id', { exact: true });
  const firstCard = matrix(page).locator('tbody tr').first();
  assert.ok((await field.boundingBox()).y < (await firstCard.boundingBox()).y,
            'Add VLAN comes after the cards');
  await addVlan(page, '100');
  const card = rowOf(page, 'port3', 'Tagged VLAN 100');
  assert.equal(await card.evaluate((tr) => tr.contains(document.activeElement)), true,
               'the focus is not in the new VLAN\'s card');
  const box = await card.boundingBox();
  const bar = await page.locator('#action-bar').boundingBox();
  assert.ok(box.y >= 0 && box.y + box.height <= bar.y, 'the new card is not in view');
});

test('a radio\'s columns opened at 1280 x 900 show the grid down to its last row', async (t) => {
  const { page } = await openSeeded(t, { viewport: DESKTOP });
  await page.getByRole('button', { name: 'Show wlan1\'s ports in the grid' }).click();
  const last = await matrix(page).locator('tbody tr').last().boundingBox();
  const bar = await page.locator('#action-bar').boundingBox();
  assert.ok(last.y + last.height <= bar.y, 'the last VLAN\'s row is under the bar');
});
