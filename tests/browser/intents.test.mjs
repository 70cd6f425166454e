// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
// What one Apply sends for each intent, byte for byte, and that nothing the user did not change
// goes out or changes unannounced.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import {
  LOADED, REFRESHED, applyButton, bit, control, hostFor, openPage, storeItems, useBrowser,
  waitForStatus,
} from './pages.mjs';

useBrowser();

// Two VLANs, as a user meets them: 100 on port1 to port3 tagged, 200 on port1, port3, port4
// tagged (the WAN port in both, as mode 0 puts it).
const TWO_VLANS = [
  { forwardRule: 1, vid: 100, membermask: bit(1) | bit(2) | bit(3),
    taggedmask: bit(1) | bit(2) | bit(3) },
  { forwardRule: 1, vid: 200, membermask: bit(1) | bit(3) | bit(4),
    taggedmask: bit(1) | bit(3) | bit(4) },
];

// The 802.1Q form as the page sends it for the two VLANs with port5 added as an untagged bridge
// port with VLAN id 50: every slot in the module's reading order; the WAN slot's Tagged also when
// it is off; in mode 1 the NAT ports' Tagged under slot 18.
function portsBody(opMode, vlanEnabled) {
  const fields = ['addEffect=0', 'vlanEnabled=' + vlanEnabled];
  const on = {
    2: '2/1/100', 3: '2/1/100', 4: '2/1/200', 5: '2/0/50',
  };
  for (let n = 1; n <= 17; ++n) {
    if (!on[n]) {
      fields.push('Enable_' + n + '=0');
      if (n === 1 && opMode !== 1)
        fields.push('vlan_tag_1=0');
      continue;
    }
    const [forward, tag, vid] = on[n].split('/');
    fields.push('Enable_' + n + '=1', 'vlan_forward_' + n + '=' + forward,
                'vlan_tag_' + n + '=' + tag, 'vlan_id_' + n + '=' + vid);
  }
  if (opMode === 1)
    fields.push('vlan_tag_18=0');
  return fields.join('&');
}

// Outside mode 0 the WAN port is no member by rule: the same two VLANs without port1, and
// port3 in VLAN 100 alone.
const OTHER_MODES_TABLE = [
  { forwardRule: 1, vid: 100, membermask: bit(2) | bit(3), taggedmask: bit(2) | bit(3) },
  { forwardRule: 1, vid: 200, membermask: bit(4), taggedmask: bit(4) },
];
const tableOf = () => OTHER_MODES_TABLE;

const portsChange = async (page) => {
  await control(page, 'port5', 'on').check();
  await control(page, 'port5', 'VLAN id').fill('50');
};
const switchOn = (page) => page.getByLabel('VLAN support on').check();
const switchOff = (page) => page.getByLabel('VLAN support on').uncheck();

// The intent table of docs/management-page.md, row by row: operation mode, stored switch and table, what the user
// does, and the exact requests. confirm: the page asks first (and is answered yes).
const INTENTS = [
  { mode: 0, intent: 'nothing changed', enabled: 1, table: TWO_VLANS, act: async () => {},
    sent: [] },
  { mode: 0, intent: 'switch on alone over a table', enabled: 0, table: TWO_VLANS, act: switchOn,
    sent: [['setVlan8021Q_Config', 'addEffect=1&vlanEnabled=1']] },
  { mode: 0, intent: 'switch on alone over an empty table', enabled: 0, table: [], act: switchOn,
    confirm: true, sent: [['setVlanConfig', 'vlanEnabled=1']] },
  { mode: 0, intent: 'switch on, starting over from the default', enabled: 0, table: TWO_VLANS,
    act: async (page) => {
      await switchOn(page);
      await page.getByLabel('Start over from the router\'s default VLAN').check();
    },
    confirm: true, sent: [['setVlanConfig', 'vlanEnabled=1']] },
  { mode: 0, intent: 'switch off alone', enabled: 1, table: TWO_VLANS, act: switchOff,
    sent: [['setVlanConfig', 'vlanEnabled=0']] },
  // port3 is in both VLANs and keeps only the first: the page asks before these.
  { mode: 0, intent: 'ports alone', enabled: 1, table: TWO_VLANS, act: portsChange,
    confirm: true, sent: [['setVlan8021Q_Config', portsBody(0, 1)]] },
  { mode: 0, intent: 'switch on and ports', enabled: 0, table: TWO_VLANS,
    act: async (page) => { await switchOn(page); await portsChange(page); },
    confirm: true, sent: [['setVlan8021Q_Config', portsBody(0, 1)]] },
  { mode: 0, intent: 'switch off and ports', enabled: 1, table: TWO_VLANS,
    act: async (page) => { await switchOff(page); await portsChange(page); },
    confirm: true, sent: [['setVlan8021Q_Config', portsBody(0, 0)]] },
  ...[1, 2].flatMap((mode) => [
    // This page cannot turn VLAN support on again in these modes: it asks first.
    { mode, intent: 'switch off alone', enabled: 1, table: tableOf(mode), act: switchOff,
      confirm: true, sent: [['setVlanConfig', 'vlanEnabled=0']] },
    { mode, intent: 'ports alone', enabled: 0, table: tableOf(mode), act: portsChange,
      sent: [['setVlan8021Q_Config', portsBody(mode, 0)]] },
    { mode, intent: 'ports alone, the switch stored on', enabled: 1, table: tableOf(mode),
      act: portsChange, sent: [['setVlan8021Q_Config', portsBody(mode, 1)]] },
    { mode, intent: 'switch off and ports', enabled: 1, table: tableOf(mode),
      act: async (page) => { await switchOff(page); await portsChange(page); },
      confirm: true, sent: [['setVlan8021Q_Config', portsBody(mode, 0)]] },
  ]),
];

describe('one Apply sends one request per intent', { concurrency: 4 }, () => {
  for (const c of INTENTS) {
    test(`operation mode ${c.mode}: ${c.intent}`, async (t) => {
      const host = await hostFor(t, {
        settings: { opMode: c.mode, vlanEnabled: c.enabled, table: c.table },
      });
      const { page, setterRequests } = await openPage(t, host);
      await waitForStatus(page, LOADED);
      await c.act(page);
      await applyButton(page).click();
      if (c.confirm)
        await page.locator('#confirm-apply').click();
      await waitForStatus(page, c.sent.length ? REFRESHED : 'No changes to apply');
      assert.deepEqual(setterRequests().map((r) => [new URL(r.url()).pathname.slice(5),
                                                    r.postData()]), c.sent);
    });
  }
});

test('an untouched Apply sends nothing and says so beside the button', async (t) => {
  // Before, an untouched apply of the switch over two VLANs replaced them by the default entry.
  const host = await hostFor(t, { settings: { vlanEnabled: 1, table: TWO_VLANS } });
  for (const viewport of [{ width: 1000, height: 900 }, { width: 390, height: 844 }]) {
    const { page, requests } = await openPage(t, host, { viewport });
    await waitForStatus(page, LOADED);
    const before = await storeItems(host);
    const settled = requests.length;
    await applyButton(page).click();
    await waitForStatus(page, 'No changes to apply');
    await page.waitForTimeout(300);
    assert.deepEqual(requests.slice(settled).map((r) => r.url()), [], 'requests after Apply');
    assert.deepEqual(await storeItems(host), before);
    // The word stands in view, next to the button that was pressed.
    const [button, status] = await Promise.all(
      [applyButton(page).boundingBox(), page.locator('#status').boundingBox()]);
    assert.ok(status.y >= 0 && status.y + status.height <= viewport.height,
              `status at ${status.y} in a ${viewport.height} px high view`);
    assert.ok(Math.abs(status.y - button.y) < 200, 'status far from the button');
  }
});

describe('switching on announces what the router\'s switch-on rule does', () => {
  test('over two VLANs the table is kept, and starting over lists what goes', async (t) => {
    const host = await hostFor(t, { settings: { vlanEnabled: 0, table: TWO_VLANS } });
    const { page, setterRequests } = await openPage(t, host);
    await waitForStatus(page, LOADED);
    await switchOn(page);
    await page.getByLabel('Start over from the router\'s default VLAN').check();
    await applyButton(page).click();
    const dialog = page.getByRole('dialog', {
      name: 'Turn on VLANs and start over? The router replaces the VLANs by VLAN 2 on port5',
    });
    await dialog.waitFor();
    assert.deepEqual(await dialog.locator('#confirm-own li').allInnerTexts(),
                     ['VLAN support: off → on',
                      'VLAN table: replaced by the router\'s default VLAN']);
    // Only the members the reports show: the WAN port's membership by rule is not reported.
    assert.deepEqual(await dialog.locator('#confirm-list li').allInnerTexts(), [
      'Goes: VLAN 100 (Bridge): port2 tagged, port3 tagged',
      'Goes: VLAN 200 (Bridge): port3 tagged, port4 tagged',
      'Goes as well: any VLAN the reports do not show, such as one without ports or a VLAN of ' +
      'port1 (WAN) alone; the page cannot tell whether there is one.',
      'Comes: VLAN 2 (Bridge), the router\'s default: port5 untagged, alone.',
    ]);
    await dialog.getByRole('button', { name: 'Cancel' }).click();
    await waitForStatus(page, 'Nothing was sent');
    assert.deepEqual(setterRequests(), []);
    assert.deepEqual((await storeItems(host)).MIB_VLAN_TBL, TWO_VLANS);

    // Without starting over, switching on keeps both VLANs.
    await page.getByLabel('Start over from the router\'s default VLAN').uncheck();
    await applyButton(page).click();
    await waitForStatus(page, REFRESHED);
    const stored = await storeItems(host);
    assert.deepEqual(stored.MIB_VLAN_TBL, TWO_VLANS);
    assert.equal(stored.MIB_VLAN_ENABLED, 1);
  });

  test('over an empty table the default entry that comes is announced', async (t) => {
    const host = await hostFor(t, { settings: { vlanEnabled: 0, table: [] } });
    const { page, setterRequests } = await openPage(t, host);
    await waitForStatus(page, LOADED);
    await switchOn(page);
    await applyButton(page).click();
    const dialog = page.getByRole('dialog', {
      name: 'Turn on VLANs? The router creates VLAN 2 on port5',
    });
    await dialog.waitFor();
    assert.deepEqual(await dialog.locator('#confirm-list li').allInnerTexts(),
                     ['Comes: VLAN 2 (Bridge), the router\'s default: port5 untagged, alone.']);
    await page.keyboard.press('Escape');
    await waitForStatus(page, 'Nothing was sent');
    assert.deepEqual(setterRequests(), []);
  });
});

describe('outside operation mode 0 the switch cannot be ticked on', () => {
  for (const opMode of [1, 2]) {
    test(`operation mode ${opMode}`, async (t) => {
      const host = await hostFor(t, { settings: { opMode, vlanEnabled: 0 } });
      const { page } = await openPage(t, host);
      await waitForStatus(page, LOADED);
      const box = page.getByLabel('VLAN support on');
      assert.equal(await box.isDisabled(), true);
      assert.match(await page.locator('#switch-note').innerText(),
                   new RegExp('operation mode 0 only; this router is in mode ' + opMode));
      // Stored on (another client's doing): it can be turned off, and back, but no more.
      const on = await hostFor(t, { settings: { opMode, vlanEnabled: 1 } });
      const second = await openPage(t, on);
      await waitForStatus(second.page, LOADED);
      const onBox = second.page.getByLabel('VLAN support on');
      assert.equal(await onBox.isDisabled(), false);
      await onBox.uncheck();
      assert.match(await second.page.locator('#switch-note').innerText(),
                   /only operation mode 0 lets this page turn it on again/);
      await onBox.check();
      assert.equal(await applyButton(second.page).innerText(), 'Apply');
    });
  }
});

test('ports applied while VLAN support is off say that they wait for it', async (t) => {
  const host = await hostFor(t, { settings: { vlanEnabled: 0 } });
  const { page } = await openPage(t, host);
  await waitForStatus(page, LOADED);
  assert.match(await page.locator('#ports-off-note').innerText(), /take effect only once it is on/);
  await control(page, 'port3', 'on').check();
  await control(page, 'port3', 'VLAN id').fill('30');
  await applyButton(page).click();
  await waitForStatus(page, REFRESHED);
  assert.match(await page.locator('#status').innerText(),
               /VLAN support is off: the port settings take effect once it is on/);
});
