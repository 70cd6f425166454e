// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
// What the browser tests share: one chromium per test file, pages on a host of their own, and
// reading the port table the way a person sees it.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { extname, join } from 'node:path';
import { after, before } from 'node:test';

import { launchBrowser } from './browser.mjs';
import { startHost } from './host.mjs';

export const PORT_NAMES = ['port1', 'port2', 'port3', 'port4', 'port5',
                           'wlan1', 'wlan1-va1', 'wlan1-va2', 'wlan1-va3', 'wlan1-va4',
                           'wlan1-vxd', 'wlan2', 'wlan2-va1', 'wlan2-va2', 'wlan2-va3',
                           'wlan2-va4', 'wlan2-vxd'];
// The page says it is done once it has read every hook, or once the refresh after a restart
// is in.
export const LOADED = 'Settings read from the router.';
export const REFRESHED = /Read back from the router after \d+ s/;
// The restart announces 30 s; the page must refresh long before that.
export const REFRESH_TIMEOUT_MS = 10000;

export const bit = (slot) => 1 << (slot - 1);

// Operation mode 2, whose reports state no port's forwarding: port1 (WAN) and port2 in the NAT
// ports' VLAN (either kind), port3 in another (a bridge, as the page takes it).
export const MODE_2_UNREPORTED = {
  opMode: 2, vlanEnabled: 1,
  table: [{ forwardRule: 0, vid: 10, membermask: bit(1) | bit(2), taggedmask: 0 },
          { forwardRule: 1, vid: 30, membermask: bit(3), taggedmask: 0 }],
};

let browser;

// Call once at the top of a test file.
export function useBrowser() {
  before(async () => { browser = await launchBrowser(); });
  after(async () => { await browser?.close(); });
}

// The restart the page waits out after an apply, in seconds: the module announces 30, and the
// development host's services never go away, so the tests shorten it in the setters' answer.
export const TEST_RESTART_SECONDS = 1;

// The host's answer to a request the test intercepts. Playwright's own client keeps its
// connections open with no deadline of its own, and the host closes one that stays idle for
// 10 s: a request sent on it just then is reset before the host reads it, and goes once more.
export function fetchFromHost(route) {
  return route.fetch({ maxRetries: 1 });
}

// A setter's answer with another restart time, or other members (committed: false, for one).
export function rewriteSetters(page, change) {
  return page.route('**/api/set*', async (r) => {
    const response = await fetchFromHost(r);
    const body = JSON.parse(await response.text());
    await r.fulfill({ response, body: JSON.stringify(response.ok() ? change(body) : body) });
  });
}

// VLANCFG_PAGE_DIR: a folder of page files (devhost/web of another commit) served in place of
// the host's own, the hooks still the host's; a test shown failing on an older page runs so.
const PAGE_DIR = process.env.VLANCFG_PAGE_DIR;
const PAGE_TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css' };

export function servePageDir(context) {
  return context.route((url) => !url.pathname.startsWith('/api') &&
                                !url.pathname.startsWith('/store'), (r) => {
    const path = new URL(r.request().url()).pathname;
    const file = join(PAGE_DIR, path === '/' ? 'index.html' : path);
    try {
      return r.fulfill({ contentType: PAGE_TYPES[extname(file)] || 'application/octet-stream',
                         body: readFileSync(file) });
    } catch {
      return r.fulfill({ status: 404, body: 'not found' });
    }
  });
}

// A page on the host's address, with every request recorded and every script error kept.
// restartSeconds: what the setters' answers announce (null: as the host answers).
export async function openPage(t, host, {
  route, viewport, on = browser, colorScheme = 'light', restartSeconds = TEST_RESTART_SECONDS,
} = {}) {
  const context = await on.newContext({ viewport: viewport || { width: 1000, height: 900 },
                                        colorScheme });
  t.after(() => context.close());
  if (PAGE_DIR)
    await servePageDir(context);
  const page = await context.newPage();
  const requests = [];
  const errors = [];
  page.on('request', (request) => requests.push(request));
  page.on('pageerror', (error) => errors.push(error.message));
  t.after(() => assert.deepEqual(errors, [], 'script errors on the page'));
  if (restartSeconds !== null)
    await rewriteSetters(page, (body) => ({ ...body, restartSeconds }));
  if (route)
    await route(page);
  await page.goto(host.url);
  return { page, requests, setterRequests: () => requests.filter(isSetter) };
}

// Whether a radio answers depends on the machine's wireless interfaces: a route that makes the
// first answer and the second not.
export function firstRadioOnly(page) {
  return page.route('**/api/getOtherConfig', async (r) => {
    const facts = JSON.parse(await (await fetchFromHost(r)).text());
    facts['wlanValid[0]'] = 1;
    facts['wlanValid[1]'] = 0;
    await r.fulfill({ contentType: 'application/json', body: JSON.stringify(facts) });
  });
}

// The one Apply of the action bar, its count of changes in its name.
export function applyButton(page) {
  return page.getByRole('button', { name: /^Apply( \d+ changes?)?$/ });
}

// Rewrite the stored settings, in the folded advanced section: the form shown, sent unchanged.
export async function rewriteButton(page) {
  const button = page.getByRole('button', { name: 'Rewrite the stored settings' });
  if (!(await button.isVisible()))
    await page.getByText('Device details and advanced', { exact: true }).click();
  return button;
}

export function isSetter(request) {
  return new URL(request.url()).pathname.startsWith('/api/set');
}

export async function hostFor(t, options) {
  const host = await startHost(options);
  t.after(() => host.stop());
  return host;
}

// A host with the given settings and a page on it that has read them.
export async function openLoaded(t, settings, options) {
  const host = await hostFor(t, { settings });
  const opened = await openPage(t, host, options);
  await waitForStatus(opened.page, LOADED);
  return { host, ...opened };
}

export async function waitForStatus(page, text, timeout = REFRESH_TIMEOUT_MS) {
  await page.locator('#status').filter({ hasText: text }).waitFor({ timeout });
}

export async function alertText(page) {
  const alert = page.getByRole('alert');
  await alert.waitFor();
  return alert.innerText();
}

export function rowLabel(name, wan) {
  return wan ? name + ' (WAN)' : name;
}

export function control(page, label, what) {
  return page.getByLabel(label + ' ' + what, { exact: true });
}

// What a row shows, as one line: "port3: off" or "port3: NAT untagged 10".
export async function rowText(page, label) {
  if (!(await control(page, label, 'on').isChecked()))
    return label + ': off';
  const forward = await control(page, label, 'forwarding')
    .evaluate((s) => s.selectedOptions[0].textContent);
  const tagged = (await control(page, label, 'tagged').isChecked()) ? 'tagged' : 'untagged';
  return label + ': ' + forward + ' ' + tagged + ' ' +
         (await control(page, label, 'VLAN id').inputValue());
}

// Every row of the table, the WAN row labelled as such.
export async function tableText(page, wanSlot) {
  const lines = [];
  for (let slot = 1; slot <= PORT_NAMES.length; ++slot)
    lines.push(await rowText(page, rowLabel(PORT_NAMES[slot - 1], slot === wanSlot)));
  return lines;
}

// The expected table: the given rows, every other one off.
export function expectedTable(wanSlot, rows) {
  return PORT_NAMES.map((name, i) => {
    const label = rowLabel(name, i + 1 === wanSlot);
    return label + ': ' + (rows[name] || 'off');
  });
}

// The row whose port name is exactly name.
export function portRow(page, name) {
  const exactly = new RegExp('^' + name.replace(/[^a-z0-9]/g, '\\$&') + '$');
  return page.locator('tbody tr').filter({ has: page.locator('.port-name', { hasText: exactly }) });
}

export async function portNotes(page, name) {
  return portRow(page, name).locator('.port-notes li').allInnerTexts();
}

// The settings the host holds now, committed or not, by item name.
export async function storeItems(host) {
  const response = await fetch(host.url + 'store');
  assert.equal(response.status, 200);
  const file = await response.json();
  return Object.fromEntries(file.items.map((item) => [item.name, item.value]));
}

// A setter called the way a script on the desktop would, without the page.
export async function callSetter(host, hook, fields) {
  const response = await fetch(host.url + 'api/' + hook, {
    method: 'POST', body: new URLSearchParams(fields),
  });
  assert.equal(response.status, 200, hook + ': ' + (await response.text()));
}

// The router a new user meets in the trials, set as a script would: operation mode 0, port1
// (WAN) a NAT port with VLAN id 8, port2 untagged in bridge VLAN 30, port5 tagged in bridge
// VLAN 200, VLAN support on.
export const SEEDED_FORM = [
  ['addEffect', '0'], ['vlanEnabled', '1'],
  ...PORT_NAMES.flatMap((_, i) => {
    const n = i + 1;
    const on = { 1: ['1', '0', '8'], 2: ['2', '0', '30'], 5: ['2', '1', '200'] }[n];
    if (!on)
      return n === 1 ? [['Enable_1', '0'], ['vlan_tag_1', '0']] : [['Enable_' + n, '0']];
    return [['Enable_' + n, '1'], ['vlan_forward_' + n, on[0]], ['vlan_tag_' + n, on[1]],
            ['vlan_id_' + n, on[2]]];
  }),
];

export async function openSeeded(t, options) {
  const host = await hostFor(t, { settings: {} });
  await callSetter(host, 'setVlan8021Q_Config', SEEDED_FORM);
  const opened = await openPage(t, host, options);
  await waitForStatus(opened.page, LOADED);
  return { host, ...opened };
}
