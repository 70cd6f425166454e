// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
// How the page reads and handles: contrast measured on the rendered page, touch targets on a
// phone, the words for device codes and forwarding kinds, the overview by VLAN, the radios.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import {
  LOADED, applyButton, bit, control, firstRadioOnly, hostFor, openLoaded, openPage, portNotes,
  useBrowser, waitForStatus,
} from './pages.mjs';

useBrowser();

const TABLE = [
  { forwardRule: 0, vid: 10, membermask: bit(1) | bit(3), taggedmask: 0 },
  { forwardRule: 1, vid: 100, membermask: bit(1) | bit(4), taggedmask: bit(1) | bit(4) },
  { forwardRule: 1, vid: 200, membermask: bit(1) | bit(5) | bit(12), taggedmask: 0 },
];

// In the page: the contrast of a colour against what is behind the element, both from computed
// styles (the first ancestor with an opaque background; the page's own when none).
const MEASURE = `
  window.contrastTools = {
    rgb(text) {
      const m = /rgba?\\(([\\d.]+),\\s*([\\d.]+),\\s*([\\d.]+)(?:,\\s*([\\d.]+))?/.exec(text);
      return m ? { c: [m[1], m[2], m[3]].map(Number), a: m[4] === undefined ? 1 : Number(m[4]) }
               : null;
    },
    luminance(c) {
      const [r, g, b] = c.map((v) => v / 255)
        .map((v) => (v <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4));
      return 0.2126 * r + 0.7152 * g + 0.0722 * b;
    },
    ratio(a, b) {
      const [x, y] = [this.luminance(a), this.luminance(b)];
      return (Math.max(x, y) + 0.05) / (Math.min(x, y) + 0.05);
    },
    behind(node) {
      for (let n = node.parentElement; n; n = n.parentElement) {
        const bg = this.rgb(getComputedStyle(n).backgroundColor);
        if (bg && bg.a === 1)
          return bg.c;
      }
      return this.rgb(getComputedStyle(document.documentElement).backgroundColor)?.c ||
             [255, 255, 255];
    },
    name(node) {
      return node.labels?.[0]?.textContent || node.id || node.textContent.trim();
    },
  };`;

describe('control boundaries and the keyboard focus ring stand 3:1 from their surround', () => {
  for (const colorScheme of ['light', 'dark']) {
    test(colorScheme, async (t) => {
      const host = await hostFor(t, { settings: { vlanEnabled: 1, table: TABLE } });
      const { page } = await openPage(t, host, { colorScheme });
      await waitForStatus(page, LOADED);
      await page.evaluate(MEASURE);
      const low = await page.evaluate(() => {
        const tools = window.contrastTools;
        const found = [];
        const controls = document.querySelectorAll('input, select, button');
        for (const node of controls) {
          if (node.disabled || node.getClientRects().length === 0)
            continue;
          const style = getComputedStyle(node);
          const border = tools.rgb(style.borderTopColor);
          const width = parseFloat(style.borderTopWidth);
          const ratio = tools.ratio(border.c, tools.behind(node));
          if (width < 1 || ratio < 3)
            found.push(tools.name(node) + ': border ' + width + ' px at ' + ratio.toFixed(2));
        }
        return found;
      });
      assert.deepEqual(low, []);
      // The focus ring as the keyboard brings it, on every kind of control.
      const seen = new Set();
      const rings = [];
      await page.locator('body').focus();
      for (let i = 0; i < 80 && seen.size < 4; ++i) {
        await page.keyboard.press('Tab');
        const ring = await page.evaluate(() => {
          const tools = window.contrastTools;
          const node = document.activeElement;
          const kind = node.tagName === 'INPUT' ? node.type : node.tagName.toLowerCase();
          const style = getComputedStyle(node);
          const color = tools.rgb(style.outlineColor);
          return { kind, name: tools.name(node), style: style.outlineStyle,
                   width: parseFloat(style.outlineWidth),
                   ratio: tools.ratio(color.c, tools.behind(node)) };
        });
        if (['checkbox', 'text', 'select', 'button'].includes(ring.kind) && !seen.has(ring.kind)) {
          seen.add(ring.kind);
          rings.push(ring);
        }
      }
      assert.equal(seen.size, 4, 'kinds reached: ' + [...seen]);
      for (const ring of rings) {
        assert.notEqual(ring.style, 'none', ring.name);
        assert.ok(ring.width >= 2, ring.name + ': ring ' + ring.width + ' px');
        assert.ok(ring.ratio >= 3, ring.name + ': ring at ' + ring.ratio.toFixed(2));
      }
    });
  }
});

test('on a phone every checkbox and its caption are one target of 24 x 24 px or more',
     async (t) => {
  const host = await hostFor(t, { settings: { table: TABLE } });
  const { page } = await openPage(t, host, { viewport: { width: 390, height: 844 } });
  await waitForStatus(page, LOADED);
  const small = await page.evaluate(() => {
    const found = [];
    for (const box of document.querySelectorAll('input[type="checkbox"]')) {
      if (box.getClientRects().length === 0)
        continue;
      // A cell of VLANs by port: the box itself, named after its VLAN and port.
      if (box.closest('#matrix')) {
        const rect = box.getBoundingClientRect();
        if (rect.width < 24 || rect.height < 24 || !box.getAttribute('aria-label'))
          found.push(box.getAttribute('aria-label') + ': ' + Math.round(rect.width) + ' x ' +
                     Math.round(rect.height));
        continue;
      }
      const target = box.closest('.check-target, label');
      const rect = (target || box).getBoundingClientRect();
      if (!target || rect.width < 24 || rect.height < 24 || !target.textContent.trim())
        found.push(box.id + ': ' + Math.round(rect.width) + ' x ' + Math.round(rect.height) +
                   (target ? '' : ', no caption in its target'));
    }
    return found;
  });
  assert.deepEqual(small, []);
  // The caption toggles the box.
  const caption = page.locator('#row-4 .check-target .caption').first();
  await caption.click();
  assert.equal(await control(page, 'port4', 'on').isChecked(), false);
  await caption.click();
  assert.equal(await control(page, 'port4', 'on').isChecked(), true);
});

test('the device in one line of words; codes the router does not name only in the details',
     async (t) => {
  const cases = [
    { opMode: 0, line: 'Operation mode 0: router with a WAN port, port1.' },
    { opMode: 1, line: 'Operation mode 1: no WAN port. This page can turn VLAN support off ' +
                       'here, not on.' },
    { opMode: 3, line: 'Operation mode 3: WAN port port1. The router does not report NAT or ' +
                       'Bridge in this mode, and this page can turn VLAN support off here, ' +
                       'not on.' },
  ];
  for (const c of cases) {
    const host = await hostFor(t, { settings: { opMode: c.opMode, band: 2 } });
    const { page } = await openPage(t, host);
    await waitForStatus(page, LOADED);
    assert.equal(await page.locator('#device-line').innerText(), c.line);
    const fact = (term) => page.locator('.facts div')
      .filter({ has: page.getByText(term, { exact: true }) }).locator('dd').textContent();
    assert.equal(await page.locator('.facts').isVisible(), false, 'the details are open');
    assert.equal(await fact('Band selection (code)'), '2, not named by the router');
  }
});

test('NAT, Bridge, Tagged and VLAN id are explained, and the WAN rule of mode 0 where it applies',
     async (t) => {
  const host = await hostFor(t, { settings: { table: TABLE } });
  const { page } = await openPage(t, host);
  await waitForStatus(page, LOADED);
  // Short help at the controls, folded until asked for.
  assert.equal(await page.locator('#glossary').isVisible(), false);
  await page.getByText('How VLANs work on this router').click();
  assert.deepEqual(await page.locator('#glossary dt').allInnerTexts(),
                   ['NAT', 'Bridge', 'Tagged', 'VLAN id']);
  assert.equal(await page.locator('#shared-4').innerText(),
               'An apply puts port1 (WAN) in it too (operation mode 0).');
  assert.match(await page.locator('#glossary').innerText(), new RegExp(
    'In operation mode 0 the router puts the WAN port, port1, into every bridge VLAN as well'));
  assert.match(await page.locator('#shared-3').innerText(), /The NAT ports' VLAN/);
});

test('the overview lists each VLAN with its members as the reports show them', async (t) => {
  const host = await hostFor(t, { settings: { table: TABLE } });
  const { page } = await openPage(t, host);
  await waitForStatus(page, LOADED);
  // The WAN port is in the bridge VLANs by the mode-0 rule, which the report does not show.
  assert.deepEqual(await page.locator('#overview li').allInnerTexts(), [
    'VLAN 10 NAT: port1 (WAN) untagged, port3 untagged',
    'VLAN 100 Bridge: port4 tagged',
    'VLAN 200 Bridge: port5 untagged, wlan2 untagged',
  ]);
  assert.match(await page.locator('#unreported-note').innerText(),
               /may also hold VLANs that no report shows/);
});

test('wireless rows stand under their radio, and a silent radio folds them', async (t) => {
  const host = await hostFor(t, {});
  for (const viewport of [{ width: 390, height: 844 }, { width: 1000, height: 900 }]) {
    const { page } = await openPage(t, host, { route: firstRadioOnly, viewport });
    await waitForStatus(page, LOADED);
    const heads = await page.locator('.group-head .group-name').allInnerTexts();
    assert.deepEqual(heads, ['Radio wlan1 (interface wlan0): answers',
                             'Radio wlan2 (interface wlan1): does not answer']);
    assert.equal(await page.locator('#row-6').isVisible(), true);
    // Folded rows stay hidden, at phone width too.
    for (let slot = 12; slot <= 17; ++slot)
      assert.equal(await page.locator('#row-' + slot).isVisible(), false, viewport.width + ' px');
    // Each fold button says which radio's ports it shows or hides.
    assert.deepEqual(await page.locator('.group-head button').allInnerTexts(),
                     ['Hide the ports of wlan1', 'Show the ports of wlan2']);
    const fold = page.getByRole('button', { name: 'Show the ports of wlan2' });
    assert.equal(await fold.getAttribute('aria-expanded'), 'false');
    await fold.click();
    assert.equal(await page.locator('#row-12').isVisible(), true);
    assert.deepEqual(await portNotes(page, 'wlan2'),
                     ['Radio wlan2 (interface wlan1) does not answer.']);
  }
});

// Seven VLANs: the NAT VLAN, five tagged bridge VLANs and the untagged one.
const SEVEN_VLANS = [
  { forwardRule: 0, vid: 10, membermask: bit(1) | bit(2), taggedmask: 0 },
  ...[101, 102, 103, 104, 105].map((vid, i) => ({
    forwardRule: 1, vid, membermask: bit(1) | bit(3 + (i % 3)),
    taggedmask: bit(1) | bit(3 + (i % 3)) })),
  { forwardRule: 1, vid: 200, membermask: bit(1) | bit(6) | bit(7), taggedmask: 0 },
];

test('the first view at 1280 x 900 shows the switch and every VLAN, without scrolling',
     async (t) => {
  const { page } = await openLoaded(t, { vlanEnabled: 1, table: SEVEN_VLANS },
                                   { viewport: { width: 1280, height: 900 } });
  const bar = await page.locator('#action-bar').boundingBox();
  const inFirstView = async (locator) => {
    const box = await locator.boundingBox();
    return box !== null && box.y >= 0 && box.y + box.height <= bar.y;
  };
  assert.ok(await inFirstView(page.getByLabel('VLAN support on')), 'the switch');
  const vlans = page.locator('#overview li');
  assert.equal(await vlans.count(), 7);
  for (let i = 0; i < 7; ++i)
    assert.ok(await inFirstView(vlans.nth(i)), await vlans.nth(i).innerText());
  assert.ok(await inFirstView(page.locator('#unreported-note')), 'the word on unreported VLANs');
  assert.ok(await inFirstView(page.locator('#device-line')), 'the device line');
});

test('on a phone the idle bar is one row and covers no control of the first view',
     async (t) => {
  const { page } = await openLoaded(t, { vlanEnabled: 0, table: SEVEN_VLANS },
                                   { viewport: { width: 390, height: 844 } });
  const bar = await page.locator('#action-bar').boundingBox();
  const apply = await applyButton(page).boundingBox();
  assert.ok(bar.height < apply.height + 30, 'the idle bar is ' + bar.height + ' px high');
  // A tap anywhere on the switch lands on the switch, not on the bar's Apply.
  const box = await page.getByLabel('VLAN support on').boundingBox();
  for (const y of [box.y + 2, box.y + box.height / 2, box.y + box.height - 2]) {
    const hit = await page.evaluate(([x, y]) => document.elementFromPoint(x, y)?.id ||
                                                document.elementFromPoint(x, y)?.tagName,
                                    [box.x + box.width / 2, y]);
    assert.equal(hit, 'vlan-enabled', 'at y ' + y);
  }
});
