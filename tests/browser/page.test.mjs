// The management page served by vlancfg-host, driven in chromium against the real host and module.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { after, before, describe, test } from 'node:test';

import { artifactPath, launchBrowser } from './browser.mjs';
import { hookReply, readStore, startHost, storeText } from './host.mjs';

const PORT_NAMES = ['port1', 'port2', 'port3', 'port4', 'port5',
                    'wlan1', 'wlan1-va1', 'wlan1-va2', 'wlan1-va3', 'wlan1-va4', 'wlan1-vxd',
                    'wlan2', 'wlan2-va1', 'wlan2-va2', 'wlan2-va3', 'wlan2-va4', 'wlan2-vxd'];
// The page says it is done once it has read every hook, or once the refresh after a restart
// is in.
const LOADED = 'Settings read from the router.';
const REFRESHED = /answered again after \d+ s/;
// The restart announces 30 s; the page must refresh long before that.
const REFRESH_TIMEOUT_MS = 10000;

const bit = (slot) => 1 << (slot - 1);

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

// A page on the host's address, with every request recorded and every script error kept.
async function openPage(t, host, { route } = {}) {
  const context = await browser.newContext({ viewport: { width: 1000, height: 900 } });
  t.after(() => context.close());
  const page = await context.newPage();
  const requests = [];
  const errors = [];
  page.on('request', (request) => requests.push(request));
  page.on('pageerror', (error) => errors.push(error.message));
  t.after(() => assert.deepEqual(errors, [], 'script errors on the page'));
  if (route)
    await route(page);
  await page.goto(host.url);
  return { page, requests, setterRequests: () => requests.filter(isSetter) };
}

function isSetter(request) {
  return new URL(request.url()).pathname.startsWith('/api/set');
}

function hostFor(t, options) {
  return startHost(options).then((host) => {
    t.after(() => host.stop());
    return host;
  });
}

async function waitForStatus(page, text, timeout = REFRESH_TIMEOUT_MS) {
  await page.locator('#status').filter({ hasText: text }).waitFor({ timeout });
}

async function alertText(page) {
  const alert = page.getByRole('alert');
  await alert.waitFor();
  return alert.innerText();
}

function rowLabel(name, wan) {
  return wan ? name + ' (WAN)' : name;
}

// What a row shows, as one line: "port3: off" or "port3: NAT untagged 10".
async function rowText(page, label) {
  const control = (what) => page.getByLabel(label + ' ' + what, { exact: true });
  if (!(await control('on').isChecked()))
    return label + ': off';
  const forward = await control('forwarding').evaluate((s) => s.selectedOptions[0].textContent);
  const tagged = (await control('tagged').isChecked()) ? 'tagged' : 'untagged';
  return label + ': ' + forward + ' ' + tagged + ' ' + (await control('VLAN id').inputValue());
}

// Every row of the table, the WAN row labelled as such.
async function tableText(page, wanSlot) {
  const lines = [];
  for (let slot = 1; slot <= PORT_NAMES.length; ++slot)
    lines.push(await rowText(page, rowLabel(PORT_NAMES[slot - 1], slot === wanSlot)));
  return lines;
}

// The expected table: the given rows, every other one off.
function expectedTable(wanSlot, rows) {
  return PORT_NAMES.map((name, i) => {
    const label = rowLabel(name, i + 1 === wanSlot);
    return label + ': ' + (rows[name] || 'off');
  });
}

// The row whose port name is exactly name.
function portRow(page, name) {
  const exactly = new RegExp('^' + name.replace(/[^a-z0-9]/g, '\\$&') + '$');
  return page.locator('tbody tr').filter({ has: page.locator('.port-name', { hasText: exactly }) });
}

async function portNotes(page, name) {
  return portRow(page, name).locator('.port-notes li').allInnerTexts();
}

async function wanRows(page) {
  const badge = page.locator('.badge:visible', { hasText: 'WAN' });
  return page.locator('tbody tr').filter({ has: badge }).locator('.port-name').allInnerTexts();
}

async function fact(page, term) {
  return page.locator('.facts div').filter({ has: page.getByText(term, { exact: true }) })
    .locator('dd').innerText();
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
      port1Notes: [],
      screenshot: 'vlan-page.png',
    },
    {
      // No WAN port; every VLAN is reported as a bridge, and port1 shows all three.
      opMode: 1,
      wanSlot: null,
      wanName: 'none',
      rows: {
        port1: 'Bridge untagged 10', port3: 'Bridge untagged 10', port4: 'Bridge tagged 100',
        port5: 'Bridge untagged 200', wlan2: 'Bridge untagged 200',
      },
      port1Notes: ['In 3 VLANs: VLAN 10, Bridge, untagged; VLAN 100, Bridge, tagged; ' +
                   'VLAN 200, Bridge, untagged. Applying keeps the first.'],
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
      assert.equal(await fact(page, 'Operation mode'), String(c.opMode));
      assert.equal(await fact(page, 'Band selection'), '3');
      assert.equal(await page.getByLabel('VLAN support on').isChecked(), true);
      assert.deepEqual(await portNotes(page, 'port1'), c.port1Notes);
      // Only the page itself and the three reports, all from the host.
      assert.deepEqual(requests.map((r) => new URL(r.url()).pathname).sort(),
                       ['/', '/api/getOtherConfig', '/api/getVlan8021Q_Config',
                        '/api/getVlanConfig', '/app.js', '/style.css']);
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
  // Whether a radio answers depends on this machine's wireless interfaces: decide it here.
  const route = (page) => page.route('**/api/getOtherConfig', async (r) => {
    const facts = JSON.parse(await (await r.fetch()).text());
    facts['wlanValid[0]'] = 1;
    facts['wlanValid[1]'] = 0;
    await r.fulfill({ contentType: 'application/json', body: JSON.stringify(facts) });
  });
  const { page } = await openPage(t, host, { route });
  await waitForStatus(page, LOADED);
  assert.equal(await fact(page, 'Radio wlan0 (ports wlan1 to wlan1-vxd)'), 'Answers');
  assert.equal(await fact(page, 'Radio wlan1 (ports wlan2 to wlan2-vxd)'), 'Does not answer');
  assert.deepEqual(await portNotes(page, 'wlan1-vxd'), []);
  assert.deepEqual(await portNotes(page, 'wlan2'), ['Radio wlan1 does not answer.']);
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
    // Switching on seeds the default entry: port5, untagged bridge VLAN 2.
    { opMode: 0, stored: 1, table: { port5: 'Bridge untagged 2' }, wanSlot: 1 },
    // Outside mode 0 the module stores off whatever is asked; the page says so beforehand.
    { opMode: 2, stored: 0, table: {}, wanSlot: 1, note: /operation mode 0 only/ },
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
      await page.getByRole('button', { name: 'Apply switch' }).click();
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
  const apply = page.getByRole('button', { name: 'Apply ports' });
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
    const described = page.locator('#' + (await vid.getAttribute('aria-describedby')));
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
        await page.getByRole('button', { name: 'Apply ports' }).click();
      },
      message: 'Port settings not saved. setVlan8021Q_Config failed (HTTP 500): ' +
               'Set hw nat lan vid error!',
    },
    {
      name: 'a failed switch apply',
      args: ['--fail-store', 'set:MIB_VLAN_OPMODE'],
      async act(page) {
        await page.getByLabel('VLAN support on').check();
        await page.getByRole('button', { name: 'Apply switch' }).click();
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
  const { page } = await openPage(t, host, { route });
  await waitForStatus(page, LOADED);
  await page.getByLabel('port5 on', { exact: true }).check();
  await page.getByLabel('port5 VLAN id', { exact: true }).fill('30');
  applied = true;
  await page.getByRole('button', { name: 'Apply ports' }).click();
  await waitForStatus(page, /restarting, which can take up to 30 seconds/);
  await waitForStatus(page, REFRESHED);
  assert.equal(refused, 2);
  assert.equal(await rowText(page, 'port5'), 'port5: Bridge untagged 30');
  assert.equal(await page.getByRole('alert').isVisible(), false);
});
