// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
// The management page served by vlancfg-host, driven in chromium against the real host and module.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { describe, test } from 'node:test';

import { artifactPath, launchBrowser } from './browser.mjs';
import { hookReply, readStore, storeText } from './host.mjs';
import {
  LOADED, REFRESHED, REFRESH_TIMEOUT_MS, alertText, applyButton, bit, callSetter, control,
  rewriteButton,
  expectedTable, firstRadioOnly, hostFor, openPage, portNotes, rowText, storeItems, tableText,
  useBrowser, waitForStatus,
} from './pages.mjs';

useBrowser();

async function wanRows(page) {
  const badge = page.locator('.badge:visible', { hasText: 'WAN' });
  return page.locator('tbody tr').filter({ has: badge }).locator('.port-name').allInnerTexts();
}

// A fact of the device details, which stay folded until opened.
async function fact(page, term) {
  return page.locator('.facts div').filter({ has: page.getByText(term, { exact: true }) })
    .locator('dd').textContent();
}

// A NAT entry, a tagged bridge VLAN and an untagged bridge VLAN; port1 (position 0) sits in all
// three, as the apply leaves it in operation mode 0.
const STORED_TABLE = [
  { forwardRule: 0, vid: 10, membermask: bit(1) | bit(3), taggedmask: 0 },
  { forwardRule: 1, vid: 100, membermask: bit(1) | bit(4), taggedmask: bit(1) | bit(4) },
  { forwardRule: 1, vid: 200, membermask: bit(1) | bit(5) | bit(12), taggedmask: 0 },
];

describe('the page shows the stored state', () => {
  const cases = [
    {
      opMode: 0,
      wanSlot: 1,
      wanName: 'port1',
      // The report leaves port1 out of the bridge VLANs, which it joins in mode 0 anyway.
      rows: {
        port1: 'NAT untagged 10', port3: 'NAT untagged 10', port4: 'Bridge tagged 100',
        port5: 'Bridge untagged 200', wlan2: 'Bridge untagged 200',
      },
      // The WAN port is in every bridge VLAN an apply writes, by the module's rule; the
      // report does not say that it is in them now.
      port1Notes: ['An apply puts it into every bridge VLAN it writes (operation mode 0); the ' +
                   'report does not show it there.'],
      screenshot: 'vlan-page.png',
      opModeText: '0',
    },
    {
      // No WAN port; every VLAN is reported as a bridge, and port1 shows all three.
      opMode: 1,
      wanSlot: null,
      wanName: 'none',
      // The router keeps one untagged bridge VLAN, with the id of its first port: port5 and
      // wlan2, reported in VLAN 200, show the id an apply gives them (the overview shows 200).
      rows: {
        port1: 'Bridge untagged 10', port3: 'Bridge untagged 10', port4: 'Bridge tagged 100',
        port5: 'Bridge untagged 10', wlan2: 'Bridge untagged 10',
      },
      port1Notes: ['In 3 VLANs: VLAN 10, Bridge, untagged; VLAN 100, Bridge, tagged; ' +
                   'VLAN 200, Bridge, untagged. Applying keeps the first.'],
      opModeText: '1',
    },
  ];
  for (const c of cases) {
    test(`operation mode ${c.opMode}`, async (t) => {
      const host = await hostFor(t, {
        settings: { opMode: c.opMode, vlanEnabled: 1, band: 3, table: STORED_TABLE },
      });
      const { page, requests } = await openPage(t, host);
      await waitForStatus(page, LOADED);

      assert.deepEqual(await tableText(page, c.wanSlot), expectedTable(c.wanSlot, c.rows));
      assert.deepEqual(await wanRows(page), c.wanSlot ? [c.wanName] : []);
      assert.equal(await fact(page, 'WAN port'), c.wanName);
      assert.equal(await fact(page, 'Operation mode (code)'), c.opModeText);
      assert.equal(await fact(page, 'Band selection (code)'), '3, not named by the router');
      assert.equal(await page.getByLabel('VLAN support on').isChecked(), true);
      assert.deepEqual(await portNotes(page, 'port1'), c.port1Notes);
      // Only the page itself and the three reports, all from the host.
      assert.deepEqual(requests.map((r) => new URL(r.url()).pathname).sort(),
                       ['/', '/api/getOtherConfig', '/api/getVlan8021Q_Config',
                        '/api/getVlanConfig', '/apply.js', '/main.js', '/matrix.js',
                        '/ports.js', '/reports.js', '/rules.js', '/status.js', '/style.css']);
      assert.ok(requests.every((r) => r.url().startsWith(host.url)));
      if (c.screenshot)
        await page.screenshot({ path: artifactPath(c.screenshot), fullPage: true });
    });
  }
});

test('a port in two VLANs of mode 0 shows both memberships', async (t) => {
  const host = await hostFor(t, {
    settings: {
      table: [
        { forwardRule: 1, vid: 100, membermask: bit(3), taggedmask: bit(3) },
        { forwardRule: 1, vid: 200, membermask: bit(3) | bit(4), taggedmask: 0 },
      ],
    },
  });
  const { page } = await openPage(t, host);
  await waitForStatus(page, LOADED);
  assert.deepEqual(await portNotes(page, 'port3'),
                   ['In 2 VLANs: VLAN 100, Bridge, tagged; VLAN 200, Bridge, untagged. ' +
                    'Applying keeps the first.']);
  assert.deepEqual(await portNotes(page, 'port4'), []);
  assert.equal(await rowText(page, 'port3'), 'port3: Bridge tagged 100');
  assert.equal(await rowText(page, 'port4'), 'port4: Bridge untagged 200');
});

test('the radios that answer are shown, and the ports of a silent one say so', async (t) => {
  const host = await hostFor(t, {});
  const route = firstRadioOnly;
  const { page } = await openPage(t, host, { route });
  await waitForStatus(page, LOADED);
  // Radios are named as their ports are; the interface the router asks comes second.
  assert.equal(await fact(page, 'Radio wlan1 (interface wlan0, ports wlan1 to wlan1-vxd)'),
               'Answers');
  assert.equal(await fact(page, 'Radio wlan2 (interface wlan1, ports wlan2 to wlan2-vxd)'),
               'Does not answer');
  assert.deepEqual(await portNotes(page, 'wlan1-vxd'), []);
  assert.deepEqual(await portNotes(page, 'wlan2'), ['Radio wlan2 (interface wlan1) does not answer.']);
  assert.deepEqual(await portNotes(page, 'port5'), []);
});

test('ports set with the keyboard alone reach the store and come back on a reload', async (t) => {
  const host = await hostFor(t, {});
  const { page, setterRequests } = await openPage(t, host);
  await waitForStatus(page, LOADED);
  const focused = () => page.evaluate(() => document.activeElement.labels?.[0]?.textContent);

  // port1 (the WAN port): on, NAT, VLAN 1.
  await page.getByLabel('port1 (WAN) on', { exact: true }).focus();
  await page.keyboard.press('Space');
  await page.keyboard.press('Tab');
  assert.equal(await focused(), 'port1 (WAN) forwarding');
  await page.keyboard.press('n');
  await page.keyboard.press('Tab');
  assert.equal(await focused(), 'port1 (WAN) tagged');
  await page.keyboard.press('Tab');
  assert.equal(await focused(), 'port1 (WAN) VLAN id');
  await page.keyboard.type('1');
  // port2 and port3: on, bridge, tagged, VLAN 100.
  for (const name of ['port2', 'port3']) {
    await page.keyboard.press('Tab');
    assert.equal(await focused(), name + ' on');
    await page.keyboard.press('Space');
    await page.keyboard.press('Tab');
    await page.keyboard.press('Tab');
    assert.equal(await focused(), name + ' tagged');
    await page.keyboard.press('Space');
    await page.keyboard.press('Tab');
    await page.keyboard.type('100');
  }
  // port4: on, bridge, untagged, the highest VLAN id; Enter applies.
  await page.keyboard.press('Tab');
  await page.keyboard.press('Space');
  await page.keyboard.press('Tab');
  await page.keyboard.press('Tab');
  await page.keyboard.press('Tab');
  assert.equal(await focused(), 'port4 VLAN id');
  await page.keyboard.type('4094');
  const started = Date.now();
  await page.keyboard.press('Enter');
  await waitForStatus(page, REFRESHED);
  assert.ok(Date.now() - started < REFRESH_TIMEOUT_MS);

  // The form fields exactly as the module reads them; an off WAN port would still send its tag.
  const fields = ['addEffect=0', 'vlanEnabled=0',
                  'Enable_1=1', 'vlan_forward_1=1', 'vlan_tag_1=0', 'vlan_id_1=1',
                  'Enable_2=1', 'vlan_forward_2=2', 'vlan_tag_2=1', 'vlan_id_2=100',
                  'Enable_3=1', 'vlan_forward_3=2', 'vlan_tag_3=1', 'vlan_id_3=100',
                  'Enable_4=1', 'vlan_forward_4=2', 'vlan_tag_4=0', 'vlan_id_4=4094'];
  for (let slot = 5; slot <= 17; ++slot)
    fields.push('Enable_' + slot + '=0');
  const sent = setterRequests();
  assert.deepEqual(sent.map((r) => [new URL(r.url()).pathname, r.method()]),
                   [['/api/setVlan8021Q_Config', 'POST']]);
  assert.equal(sent[0].postData(), fields.join('&'));
  assert.match(sent[0].headers()['content-type'], /^application\/x-www-form-urlencoded/);

  const pieces = ['{"vlan_id_1":"1","vlan_forward_1":"NAT","vlan_tag_1":"0","Enable_1":"1"}',
                  '{"vlan_id_2":"100","vlan_forward_2":"Bridge","vlan_tag_2":"1","Enable_2":"1"}',
                  '{"vlan_id_3":"100","vlan_forward_3":"Bridge","vlan_tag_3":"1","Enable_3":"1"}',
                  '{"vlan_id_4":"4094","vlan_forward_4":"Bridge","vlan_tag_4":"0","Enable_4":"1"}'];
  for (let slot = 5; slot <= 17; ++slot)
    pieces.push('{"Enable_' + slot + '":"0"}');
  assert.equal(await hookReply(host, 'getVlan8021Q_Config'),
               '[{"vlanEnabled":"0","opMode":"0","portNum":"17","wanPortId":"1",' +
               '"maxvlannum":"16","default_nat_lan_vid":"9","default_nat_wan_vid":"8"}\n' +
               pieces.map((p) => ',' + p + '\n').join('') + ']');
  const stored = readStore(host.store);
  assert.deepEqual(stored.MIB_VLAN_TBL, [
    { forwardRule: 0, vid: 1, membermask: 0x1, taggedmask: 0 },
    { forwardRule: 1, vid: 100, membermask: 0x7, taggedmask: 0x7 },
    { forwardRule: 1, vid: 4094, membermask: 0x9, taggedmask: 0 },
  ]);
  assert.equal(stored.MIB_HW_NAT_LAN_VID, 1);

  const shown = expectedTable(1, {
    port1: 'NAT untagged 1', port2: 'Bridge tagged 100', port3: 'Bridge tagged 100',
    port4: 'Bridge untagged 4094',
  });
  assert.deepEqual(await tableText(page, 1), shown);
  await page.reload();
  await waitForStatus(page, LOADED);
  assert.deepEqual(await tableText(page, 1), shown);
});

describe('the VLAN switch is applied through setVlanConfig', () => {
  const cases = [
    // Switching on over an empty table seeds the default entry: port5, untagged bridge VLAN 2,
    // which the page announces first. Outside mode 0 the switch cannot be ticked on (tested on
    // its own below).
    { opMode: 0, stored: 1, table: { port5: 'Bridge untagged 2' }, wanSlot: 1, confirm: true },
  ];
  for (const c of cases) {
    test(`operation mode ${c.opMode}`, async (t) => {
      const host = await hostFor(t, { settings: { opMode: c.opMode } });
      const { page, setterRequests } = await openPage(t, host);
      await waitForStatus(page, LOADED);
      const note = page.locator('#switch-note');
      if (c.note)
        assert.match(await note.innerText(), c.note);
      await page.getByLabel('VLAN support on').check();
      assert.match(await note.innerText(), /not applied yet/);
      await applyButton(page).click();
      if (c.confirm)
        await page.locator('#confirm-apply').click();
      await waitForStatus(page, REFRESHED);

      assert.deepEqual(setterRequests().map((r) => r.postData()), ['vlanEnabled=1']);
      assert.equal(readStore(host.store).MIB_VLAN_ENABLED, c.stored);
      assert.equal(await page.getByLabel('VLAN support on').isChecked(), c.stored === 1);
      assert.doesNotMatch(await note.innerText(), /not applied yet/);
      assert.deepEqual(await tableText(page, c.wanSlot), expectedTable(c.wanSlot, c.table));
    });
  }
});

test('an invalid VLAN id is refused beside its field and nothing is sent', async (t) => {
  const host = await hostFor(t, {});
  const { page, setterRequests } = await openPage(t, host);
  await waitForStatus(page, LOADED);
  await page.getByLabel('port3 on', { exact: true }).check();
  const vid = page.getByLabel('port3 VLAN id', { exact: true });
  const apply = applyButton(page);
  const cases = [
    ['0', /out of range/],
    ['4095', /out of range/],
    ['-1', /whole number/],
    ['abc', /whole number/],
    ['12.5', /whole number/],
    ['1e3', /whole number/],
    ['', /Enter a VLAN id/],
    ['   ', /Enter a VLAN id/],
  ];
  for (const [text, message] of cases) {
    await vid.fill(text);
    await apply.click();
    // The message is the one the field names as its description, and it is visible.
    const errorId = (await vid.getAttribute('aria-describedby')).split(' ')[0];
    const described = page.locator('#' + errorId);
    assert.match(await described.innerText(), message, `"${text}"`);
    assert.ok(await described.isVisible());
    assert.equal(await vid.getAttribute('aria-invalid'), 'true', `"${text}"`);
    assert.ok(await vid.evaluate((field) => field === document.activeElement), `"${text}"`);
    assert.match(await alertText(page), /nothing was sent/);
    assert.equal(setterRequests().length, 0, `"${text}" was sent`);
  }
  await page.locator('#ports').screenshot({ path: artifactPath('vlan-page-invalid-id.png') });
  // The same form with a good id goes out, and the mark is gone.
  await vid.fill(' 07 ');
  await apply.click();
  await waitForStatus(page, REFRESHED);
  // The WAN port is off, yet its Tagged goes out: the module reads it for the NAT entry.
  const fields = ['addEffect=0', 'vlanEnabled=0', 'Enable_1=0', 'vlan_tag_1=0', 'Enable_2=0',
                  'Enable_3=1', 'vlan_forward_3=2', 'vlan_tag_3=0', 'vlan_id_3=7'];
  for (let slot = 4; slot <= 17; ++slot)
    fields.push('Enable_' + slot + '=0');
  assert.deepEqual(setterRequests().map((r) => r.postData()), [fields.join('&')]);
  assert.equal(await vid.getAttribute('aria-invalid'), null);
  assert.equal(await rowText(page, 'port3'), 'port3: Bridge untagged 7');
});

describe('a host error is shown and nothing is claimed saved', () => {
  const cases = [
    {
      name: 'a failed port apply',
      args: ['--fail-store', 'set:MIB_HW_NAT_LAN_VID'],
      async act(page) {
        await page.getByLabel('port2 on', { exact: true }).check();
        await page.getByLabel('port2 VLAN id', { exact: true }).fill('5');
        await applyButton(page).click();
      },
      message: 'Port settings not saved. setVlan8021Q_Config failed (HTTP 500): ' +
               'Set hw nat lan vid error!',
    },
    {
      name: 'a failed switch apply',
      args: ['--fail-store', 'set:MIB_VLAN_OPMODE'],
      async act(page) {
        await page.getByLabel('VLAN support on').check();
        await applyButton(page).click();
        // Over the empty table the default entry comes: announced first.
        await page.locator('#confirm-apply').click();
      },
      message: 'VLAN switch not saved. setVlanConfig failed (HTTP 500): Set VLAN OPMODE error!',
    },
  ];
  for (const c of cases) {
    test(c.name, async (t) => {
      const host = await hostFor(t, { settings: {}, args: c.args });
      const { page } = await openPage(t, host);
      await waitForStatus(page, LOADED);
      await c.act(page);
      assert.equal(await alertText(page), c.message);
      assert.equal(await page.locator('#status').innerText(), '');
      // Nothing committed: the store file is the one the host started with.
      assert.equal(readFileSync(host.store, 'utf8'), storeText({}));
    });
  }

  test('a report that fails on load', async (t) => {
    const host = await hostFor(t, {});
    const route = (page) => page.route('**/api/getVlan8021Q_Config', (r) => r.fulfill({
      status: 500, contentType: 'application/json', body: '{"error":"store is busy"}',
    }));
    const { page } = await openPage(t, host, { route });
    assert.equal(await alertText(page), 'Cannot show the router\'s settings. ' +
                 'getVlan8021Q_Config failed (HTTP 500): store is busy');
  });
});

test('after an apply the page waits out the restart and refreshes once the host answers',
     async (t) => {
  const host = await hostFor(t, {});
  let applied = false;
  let refused = 0;
  // While the services restart the router's web service may not answer: the first two reads
  // after the apply find nobody.
  const route = (page) => page.route('**/api/getVlanConfig', (r) => {
    if (applied && refused < 2) {
      ++refused;
      return r.abort('connectionrefused');
    }
    return r.continue();
  });
  // The restart time as the module announces it: the page ends the wait early as the host
  // went away and came back.
  const { page } = await openPage(t, host, { route, restartSeconds: null });
  await waitForStatus(page, LOADED);
  await page.getByLabel('port5 on', { exact: true }).check();
  await page.getByLabel('port5 VLAN id', { exact: true }).fill('30');
  applied = true;
  await applyButton(page).click();
  await waitForStatus(page, 'Applying… the router\'s services are restarting (30 s).');
  await waitForStatus(page, REFRESHED);
  assert.equal(refused, 2);
  assert.equal(await rowText(page, 'port5'), 'port5: Bridge untagged 30');
  assert.equal(await page.getByRole('alert').isVisible(), false);
});

// The 802.1Q form of a few ports, every other port off: {slot: [forward, tagged, vid]}.
function portsForm(ports, { wanTagged = false, natTagged, vlanEnabled = '1' } = {}) {
  const fields = [['addEffect', '0'], ['vlanEnabled', vlanEnabled]];
  for (let n = 1; n <= 17; ++n) {
    const port = ports[n];
    fields.push(['Enable_' + n, port ? '1' : '0']);
    if (port)
      fields.push(['vlan_forward_' + n, port[0] === 'NAT' ? '1' : '2'],
                  ['vlan_tag_' + n, port[1] ? '1' : '0'], ['vlan_id_' + n, String(port[2])]);
    else if (n === 1)
      fields.push(['vlan_tag_1', wanTagged ? '1' : '0']);
  }
  if (natTagged !== undefined)
    fields.push(['vlan_tag_18', natTagged ? '1' : '0']);
  return fields;
}

describe('the page derives from the reports the form that rebuilds the table', () => {
  const cases = [
    {
      // The report stops the WAN port at its bridge VLAN; the NAT port carries its VLAN id and
      // Tagged, so the WAN port is a tagged bridge port in VLAN 1699.
      name: 'mode 0, the WAN port in a bridge VLAN of its own beside a NAT port',
      opMode: 0,
      form: portsForm({ 1: ['Bridge', true, 1699], 8: ['NAT', true, 1] }),
      rows: { port1: 'Bridge tagged 1699', 'wlan1-va2': 'NAT tagged 1699' },
      notes: { port1: /are those of the NAT ports, which take them from the WAN port/ },
      nat: /VLAN id 1699, tagged/,
    },
    {
      // The WAN port off: the NAT ports have VLAN id 0 by the module's rule, not a mistake.
      name: 'mode 0, NAT ports while the WAN port is off',
      opMode: 0,
      form: portsForm({ 3: ['NAT', false, 5], 4: ['Bridge', false, 40] }, { wanTagged: true }),
      rows: { port1: 'off', port3: 'NAT tagged 0', port4: 'Bridge untagged 40' },
      notes: { port1: /off, as the NAT ports have VLAN id 0/ },
      nat: /VLAN id 0, tagged.*VLAN id 0 while it is off/,
      shared: { port3: /VLAN id 0 while port1, the WAN port, is off/ },
    },
    {
      name: 'mode 0, bridge ports only: the WAN port\'s own VLAN is not reported',
      opMode: 0,
      form: portsForm({ 2: ['Bridge', true, 100] }),
      rows: { port1: 'off', port2: 'Bridge tagged 100' },
      notes: { port1: /Whether it has a VLAN of its own is not reported.*shown off/ },
    },
    {
      name: 'mode 0, the WAN port alone in a bridge VLAN the report never shows',
      opMode: 0,
      form: portsForm({ 1: ['Bridge', false, 7] }),
      rows: { port1: 'Bridge untagged ' },
      notes: { port1: /bridge VLAN of its own that the router does not report/ },
    },
    {
      // Mode 1 reports every VLAN as a bridge; VLAN id 0 is the NAT ports'.
      name: 'mode 1, NAT ports reported as bridge ports',
      opMode: 1,
      form: portsForm({ 2: ['NAT', false, 12], 3: ['Bridge', true, 30] }, { natTagged: true }),
      rows: { port2: 'NAT tagged 0', port3: 'Bridge tagged 30' },
      notes: { port2: /NAT, though reported as Bridge/ },
      nat: /VLAN id 0, tagged.*no WAN port/,
    },
    {
      // Mode 2 names no forwarding: a VLAN that is not the WAN port's is a bridge; the WAN
      // port's VLAN may be NAT or a bridge, so the page asks.
      name: 'mode 2, the forwarding is not reported',
      opMode: 2,
      form: portsForm({ 1: ['NAT', false, 20], 2: ['NAT', false, 1], 3: ['Bridge', false, 30] }),
      rows: {
        'port1 (WAN)': 'Not reported: choose untagged 20', port2: 'Not reported: choose untagged 20',
        port3: 'Bridge untagged 30',
      },
      notes: { port2: /does not report NAT or Bridge in operation mode 2 .*VLAN \(id 20, untagged\)/ },
    },
  ];
  for (const c of cases) {
    test(c.name, async (t) => {
      const host = await hostFor(t, { settings: { opMode: c.opMode } });
      await callSetter(host, 'setVlan8021Q_Config', c.form);
      const { page } = await openPage(t, host);
      await waitForStatus(page, LOADED);
      const wanSlot = c.opMode === 1 ? null : 1;
      const rows = Object.fromEntries(Object.entries(c.rows).map(([name, text]) =>
        [name.replace(' (WAN)', ''), text]));
      assert.deepEqual(await tableText(page, wanSlot), expectedTable(wanSlot, rows));
      for (const [name, note] of Object.entries(c.notes))
        assert.match((await portNotes(page, name)).join(' '), note);
      if (c.nat)
        assert.match(await page.locator('#nat-text').innerText(), c.nat);
      for (const [name, text] of Object.entries(c.shared || {}))
        assert.match(await page.locator('#shared-' + (PORT_SLOTS[name])).innerText(), text);
    });
  }
});

const PORT_SLOTS = { port1: 1, port2: 2, port3: 3, port4: 4, port5: 5 };

describe('an apply that changes what the user did not touch asks first', () => {
  // port3 in two VLANs, port4 in the untagged one; mode 0 adds the WAN port to both.
  const table = (wan) => [
    { forwardRule: 1, vid: 100, membermask: wan | bit(3), taggedmask: wan | bit(3) },
    { forwardRule: 1, vid: 200, membermask: wan | bit(3) | bit(4), taggedmask: 0 },
  ];
  const cases = [
    // In mode 0 the WAN port joins every bridge VLAN: the confirmation says so too.
    { opMode: 0, wan: bit(1), kind: 'Bridge, ',
      wanJoins: ['port1 (WAN) joins VLAN 300 (Bridge, untagged): in operation mode 0 the WAN ' +
                 'port is in every bridge VLAN.'] },
    { opMode: 1, wan: 0, kind: '', wanJoins: [] },
  ];
  for (const c of cases) {
    test(`operation mode ${c.opMode}`, async (t) => {
      const host = await hostFor(t, { settings: { opMode: c.opMode, table: table(c.wan) } });
      const { page, setterRequests } = await openPage(t, host);
      await waitForStatus(page, LOADED);
      const stored = JSON.stringify(await storeItems(host));
      const dialog = page.getByRole('dialog');
      const title = () => page.locator('#confirm-title').innerText();
      const apply = applyButton(page);
      const listed = () => dialog.locator('#confirm-list li').allInnerTexts();
      const own = () => dialog.locator('#confirm-own li').allInnerTexts();

      // Untouched, sent on purpose: the one-VLAN form drops port3's second membership. Cancel
      // sends nothing.
      const rewrite = await rewriteButton(page);
      await rewrite.click();
      await dialog.waitFor({ timeout: 5000 });
      assert.equal(await title(), 'Rewrite the stored settings? The router\'s services restart');
      assert.deepEqual(await listed(), ['port3: leaves VLAN 200 (' + c.kind + 'untagged)']);
      assert.deepEqual(await own(), []);
      await dialog.getByRole('button', { name: 'Cancel' }).click();
      await waitForStatus(page, 'Nothing was sent');
      assert.equal(await dialog.isVisible(), false);
      assert.ok(await rewrite.evaluate((button) => button === document.activeElement));

      // A new untagged port below port4 gives the untagged VLAN its own id: port4 moves too.
      // Escape cancels as well.
      const port2 = (what) => control(page, 'port2', what);
      await port2('on').check();
      await port2('VLAN id').fill('300');
      await apply.click();
      await dialog.waitFor();
      const moved = ['port3: leaves VLAN 200 (' + c.kind + 'untagged)',
                     'port4: VLAN 200 (' + c.kind + 'untagged) becomes VLAN 300 (' + c.kind +
                     'untagged)', ...c.wanJoins];
      assert.deepEqual(await listed(), moved);
      // Titled by what it does.
      assert.equal(await title(), 'Apply? This also changes ' +
                                  (c.opMode === 0 ? 'port3, port4 and port1 (WAN)'
                                                  : 'port3 and port4'));
      // The user's own change comes first.
      assert.deepEqual(await own(), ['port2: off → Bridge, untagged, VLAN 300']);
      await page.keyboard.press('Escape');
      await waitForStatus(page, 'Nothing was sent');
      assert.deepEqual(setterRequests(), []);
      assert.equal(JSON.stringify(await storeItems(host)), stored);

      // Confirmed, it goes out as shown.
      await apply.click();
      await dialog.waitFor();
      assert.deepEqual(await listed(), moved);
      await dialog.getByRole('button', { name: 'Apply anyway' }).click();
      await waitForStatus(page, REFRESHED);
      assert.equal(setterRequests().length, 1);
      assert.deepEqual((await storeItems(host)).MIB_VLAN_TBL, [
        { forwardRule: 1, vid: 100, membermask: c.wan | bit(3), taggedmask: c.wan | bit(3) },
        { forwardRule: 1, vid: 300, membermask: c.wan | bit(2) | bit(4), taggedmask: 0 },
      ]);
    });
  }
});

test('on a phone nothing needs sideways scrolling', async (t) => {
  const width = 390;
  const host = await hostFor(t, {
    settings: { table: [
      { forwardRule: 0, vid: 10, membermask: bit(1) | bit(3), taggedmask: 0 },
      { forwardRule: 1, vid: 100, membermask: bit(1) | bit(4), taggedmask: bit(1) | bit(4) },
      { forwardRule: 1, vid: 200, membermask: bit(1) | bit(4) | bit(17), taggedmask: 0 },
    ] },
  });
  const { page } = await openPage(t, host, { viewport: { width, height: 844 } });
  await waitForStatus(page, LOADED);
  // Field errors and the summary are part of what must fit.
  await control(page, 'port5', 'on').check();
  await control(page, 'port5', 'VLAN id').fill('99999');
  await applyButton(page).click();
  await alertText(page);

  const overflow = () => page.evaluate((limit) => {
    const wide = [];
    if (document.documentElement.scrollWidth > limit)
      wide.push('the page is ' + document.documentElement.scrollWidth + ' px wide');
    const controls = document.querySelectorAll('input, select, button, [role="alert"]');
    for (const node of controls) {
      const box = node.getBoundingClientRect();
      if (box.width > 0 && (box.left < 0 || box.right > limit))
        wide.push((node.labels?.[0]?.textContent || node.id || node.textContent.trim()) +
                  ' spans ' + Math.round(box.left) + ' to ' + Math.round(box.right) + ' px');
    }
    return wide;
  }, width);
  assert.deepEqual(await overflow(), []);
  await page.screenshot({ path: artifactPath('vlan-page-phone.png'), fullPage: true });

  // The confirmation fits as well (applying keeps only port4's first VLAN).
  await control(page, 'port5', 'on').uncheck();
  await (await rewriteButton(page)).click();
  await page.getByRole('dialog').waitFor({ timeout: 5000 });
  assert.deepEqual(await overflow(), []);
});

test('Back with the browser\'s back/forward cache reads the router again', async (t) => {
  const cached = await launchBrowser({ backForwardCache: true });
  t.after(() => cached.close());
  const host = await hostFor(t, {});
  const { page, setterRequests } = await openPage(t, host, { on: cached });
  await waitForStatus(page, LOADED);

  // Edits that are never applied; then the user follows a link and comes back.
  await control(page, 'port3', 'on').check();
  await control(page, 'port3', 'VLAN id').fill('300');
  await page.getByLabel('VLAN support on').check();
  await page.evaluate(() => { window.leftInMemory = true; });
  await page.getByText('Device details and advanced', { exact: true }).click();
  await page.getByRole('link', { name: '/api' }).click();
  await page.waitForURL(/\/api$/);
  // Meanwhile someone else changes the router, leaving VLAN support off.
  await callSetter(host, 'setVlan8021Q_Config',
                   portsForm({ 5: ['Bridge', false, 50] }, { vlanEnabled: '0' }));
  await page.goBack({ waitUntil: 'commit' });

  // Only a page that really came from the cache shows what this test is about.
  assert.equal(await page.evaluate(() => window.leftInMemory), true,
               'the page was loaded again rather than restored from the cache');
  // The router's table, not the one left behind with its unapplied edit.
  const expected = expectedTable(1, { port5: 'Bridge untagged 50' });
  let shown;
  for (const started = Date.now(); Date.now() - started < 5000; await page.waitForTimeout(100)) {
    shown = await tableText(page, 1);
    if (JSON.stringify(shown) === JSON.stringify(expected))
      break;
  }
  assert.deepEqual(shown, expected);
  assert.match(await page.locator('#status').innerText(), /read again from the router/);
  assert.equal(await page.getByLabel('VLAN support on').isChecked(), false);
  assert.doesNotMatch(await page.locator('#switch-note').innerText(), /not applied/);
  assert.deepEqual(setterRequests(), []);
});

test('a new NAT port shows and sends the WAN port\'s VLAN id as the WAN port sends it', async (t) => {
  const host = await hostFor(t, {});
  const { page, setterRequests } = await openPage(t, host);
  await waitForStatus(page, LOADED);
  const wan = (what) => control(page, 'port1 (WAN)', what);
  await wan('on').check();
  await wan('forwarding').selectOption({ label: 'NAT' });
  await wan('VLAN id').fill(' 07 ');
  await control(page, 'port4', 'on').check();
  await control(page, 'port4', 'forwarding').selectOption({ label: 'NAT' });
  assert.equal(await rowText(page, 'port4'), 'port4: NAT untagged 7');
  // Nothing the user did not ask for: no confirmation, straight out.
  await applyButton(page).click();
  await waitForStatus(page, REFRESHED);
  const fields = ['addEffect=0', 'vlanEnabled=0',
                  'Enable_1=1', 'vlan_forward_1=1', 'vlan_tag_1=0', 'vlan_id_1=7', 'Enable_2=0',
                  'Enable_3=0', 'Enable_4=1', 'vlan_forward_4=1', 'vlan_tag_4=0', 'vlan_id_4=7'];
  for (let slot = 5; slot <= 17; ++slot)
    fields.push('Enable_' + slot + '=0');
  assert.deepEqual(setterRequests().map((r) => r.postData()), [fields.join('&')]);
  assert.deepEqual((await storeItems(host)).MIB_VLAN_TBL,
                   [{ forwardRule: 0, vid: 7, membermask: bit(1) | bit(4), taggedmask: 0 }]);
});
