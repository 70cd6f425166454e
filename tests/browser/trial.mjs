// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
// The new user's trial of the page, as a script: from the loaded page with the router of the
// trials (see SEEDED_FORM), each task done by finding its controls by their visible text,
// clicking at the spot where the target stands before the click (as a person aims) and
// typing, at 1280 x 900 and 390 x 844 (VLANCFG_PAGE_DIR: another page's files, as in the
// tests). Per task it counts the clicks, the values typed and the
// scrolls needed to bring a target clear of the action bar, checks that every click landed on
// the control aimed at, and estimates a person's time by the keystroke-level model (Card, Moran
// and Newell: M 1.35 s to find the next target, P 1.1 s to point, B 0.2 s a click, K 0.28 s a
// key, H 0.4 s between keyboard and pointer; a scroll taken as 1 s). After tests/browser/run:
//   (cd tests/browser && VLANCFG_BUILD_DIR=../../build/native node trial.mjs)
import { launchBrowser } from './browser.mjs';
import { startHost } from './host.mjs';
import { LOADED, SEEDED_FORM, servePageDir } from './pages.mjs';

const KLM = { M: 1.35, P: 1.1, B: 0.2, K: 0.28, H: 0.4, SCROLL: 1 };

function newTally() {
  return { clicks: 0, typed: 0, scrolls: 0, scrolledTo: [], misses: [], seconds: 0,
           hand: 'pointer' };
}

async function bringClear(tally, target) {
  const clear = await target.evaluate((el) => {
    const box = el.getBoundingClientRect();
    const bar = document.getElementById('action-bar');
    const top = bar.contains(el) ? innerHeight : bar.getBoundingClientRect().top;
    return box.top >= 0 && box.bottom <= top;
  });
  if (clear)
    return;
  await target.evaluate((el) => el.scrollIntoView({ block: 'center' }));
  ++tally.scrolls;
  tally.scrolledTo.push(await target.evaluate((el) => el.getAttribute('aria-label') ||
                                                      el.textContent.trim()));
  tally.seconds += KLM.SCROLL;
}

// Where a target stands now: the centre of its box.
async function spot(target) {
  const box = await target.boundingBox();
  return { x: box.x + box.width / 2, y: box.y + box.height / 2 };
}

// Brings the target clear of the bar (one scroll when it is not), aims at its centre, or at the
// spot it stood at when the person aimed (at: a second target of the same row, seen before the
// first click), and clicks there; a click whose spot no longer holds the target is a miss.
async function click(page, tally, target, { find = true, at = null } = {}) {
  if (!at)
    await bringClear(tally, target);
  const { x, y } = at || (await spot(target));
  const name = await target.evaluate((el) => el.getAttribute('aria-label') || el.textContent);
  tally.seconds += (find ? KLM.M : 0) + KLM.P + KLM.B + (tally.hand === 'keys' ? KLM.H : 0);
  tally.hand = 'pointer';
  // What the spot holds at the moment of the click, after whatever the last one moved.
  const hit = await target.evaluate((el, [px, py]) => {
    const at = document.elementFromPoint(px, py);
    const label = at && at.closest('label');
    return Boolean(at) && (el === at || el.contains(at) || at.contains(el) ||
                           (label !== null && label === el.closest('label')));
  }, [x, y]);
  if (!hit)
    tally.misses.push(name.trim());
  await page.mouse.click(x, y);
  ++tally.clicks;
}

async function type(page, tally, text) {
  await page.keyboard.type(text);
  ++tally.typed;
  tally.seconds += text.length * KLM.K + (tally.hand === 'pointer' ? KLM.H : 0);
  tally.hand = 'keys';
}

// The grid's checkbox of a port in a VLAN, found as a person finds it: the VLAN's row (on a
// phone its card) by its kind and VLAN id as shown, the port by its column's head or its chip.
async function gridBox(page, kind, vid, port) {
  const row = await page.locator('#matrix tbody tr').evaluateAll((trs, name) => trs.findIndex(
    (tr) => tr.querySelector('th .vlan-kind').textContent + ' ' +
            (tr.querySelector('th input')?.value ??
             tr.querySelector('th .vlan-fixed').textContent.split(' ')[0]) === name),
    kind + ' ' + vid);
  return page.locator('#matrix tbody tr').nth(row).locator('td').filter({
    has: page.locator('.chip-name', { hasText: new RegExp('^' + port + '$') }),
  }).locator('input');
}

async function openTrial(browser, viewport) {
  const host = await startHost({ settings: {} });
  const response = await fetch(host.url + 'api/setVlan8021Q_Config', {
    method: 'POST', body: new URLSearchParams(SEEDED_FORM),
  });
  if (!response.ok)
    throw new Error('seeding: ' + (await response.text()));
  const context = await browser.newContext({ viewport });
  if (process.env.VLANCFG_PAGE_DIR)
    await servePageDir(context);
  const page = await context.newPage();
  await page.goto(host.url);
  await page.locator('#status', { hasText: LOADED }).waitFor();
  return { host, page, close: async () => { await context.close(); await host.stop(); } };
}

async function applied(page, tally) {
  await click(page, tally, page.getByRole('button', { name: /^Apply \d+ changes?$/ }));
  const confirm = page.getByRole('button', { name: 'Apply anyway' });
  const saved = page.locator('#status', { hasText: /saved/ });
  await Promise.race([saved.waitFor(), confirm.waitFor()]);
  if (await confirm.isVisible()) {
    await click(page, tally, confirm);
    await saved.waitFor();
  }
}

const TASKS = {
  async 'which VLAN port2 is in'(page, tally) {
    const line = page.locator('#overview li', { hasText: /\bport2\b/ });
    const box = await line.boundingBox();
    const bar = await page.locator('#action-bar').boundingBox();
    if (!(box.y >= 0 && box.y + box.height <= bar.y)) {
      await line.scrollIntoViewIfNeeded();
      ++tally.scrolls;
      tally.seconds += KLM.SCROLL;
    }
    tally.seconds += KLM.M;
    return (await line.innerText()).trim();
  },
  async 'port3 and port4 into a new tagged VLAN 100'(page, tally) {
    await click(page, tally, page.getByLabel('New tagged VLAN, VLAN id'));
    await type(page, tally, '100');
    await click(page, tally, page.getByRole('button', { name: 'Add VLAN' }));
    // port3 and port4 of the new row, both aimed at as the row stands before the first click.
    const port3 = await gridBox(page, 'Tagged VLAN', '100', 'port3');
    await bringClear(tally, port3);
    const port4 = await spot(await gridBox(page, 'Tagged VLAN', '100', 'port4'));
    await click(page, tally, port3);
    await click(page, tally, await gridBox(page, 'Tagged VLAN', '100', 'port4'),
                { find: false, at: port4 });
    await applied(page, tally);
    const ok = (await (await gridBox(page, 'Tagged VLAN', '100', 'port3')).isChecked()) &&
               (await (await gridBox(page, 'Tagged VLAN', '100', 'port4')).isChecked()) &&
               (await (await gridBox(page, 'Tagged VLAN', '200', 'port5')).isChecked());
    return ok ? 'done' : 'WRONG RESULT';
  },
  async 'wlan1 untagged into bridge VLAN 30'(page, tally) {
    await click(page, tally, page.getByRole('button', { name: /wlan1's ports in the grid/ }));
    await click(page, tally, await gridBox(page, 'Untagged VLAN', '30', 'wlan1'));
    await applied(page, tally);
    return (await (await gridBox(page, 'Untagged VLAN', '30', 'wlan1')).isChecked()) &&
           (await (await gridBox(page, 'Untagged VLAN', '30', 'port2')).isChecked())
      ? 'done' : 'WRONG RESULT';
  },
  async 'undo one edit of two, by the reverse tick'(page, tally, untimed) {
    await click(page, untimed, await gridBox(page, 'NAT VLAN', '8', 'port3'));
    await click(page, untimed, await gridBox(page, 'NAT VLAN', '8', 'port4'));
    await click(page, tally, await gridBox(page, 'NAT VLAN', '8', 'port4'));
    const apply = await page.getByRole('button', { name: /^Apply/ }).innerText();
    return apply === 'Apply 1 change' ? 'done' : 'WRONG RESULT';
  },
  async 'undo one edit of two, from the list'(page, tally, untimed) {
    // The two edits, not timed: port3 and port4 into the NAT VLAN.
    await click(page, untimed, await gridBox(page, 'NAT VLAN', '8', 'port3'));
    await click(page, untimed, await gridBox(page, 'NAT VLAN', '8', 'port4'));
    await click(page, tally, page.getByRole('button', { name: 'Show changes' }));
    await click(page, tally, page.getByRole('button', { name: 'Undo port4' }));
    const apply = await page.getByRole('button', { name: /^Apply/ }).innerText();
    return apply === 'Apply 1 change' &&
           !(await (await gridBox(page, 'NAT VLAN', '8', 'port4')).isChecked())
      ? 'done' : 'WRONG RESULT';
  },
};

const browser = await launchBrowser();
try {
  for (const [size, viewport] of [['desktop', { width: 1280, height: 900 }],
                                  ['phone', { width: 390, height: 844 }]]) {
    for (const [task, run] of Object.entries(TASKS)) {
      const trial = await openTrial(browser, viewport);
      const tally = newTally();
      try {
        const result = await run(trial.page, tally, newTally())
          .catch((e) => 'NOT DONE: ' + e.message.split('\n')[0]);
        console.log([size, task, result, tally.clicks + ' clicks', tally.typed + ' typed',
                     tally.scrolls + ' scrolls' +
                     (tally.scrolls ? ' (to ' + tally.scrolledTo.join(', ') + ')' : ''),
                     tally.misses.length + ' missed' +
                     (tally.misses.length ? ' (' + tally.misses.join(', ') + ')' : ''),
                     tally.seconds.toFixed(1) + ' s'].join(' | '));
      } finally {
        await trial.close();
      }
    }
  }
} finally {
  await browser.close();
}
