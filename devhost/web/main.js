// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
// The VLAN management page: reads getOtherConfig, getVlanConfig and getVlan8021Q_Config, applies
// setVlanConfig and setVlan8021Q_Config. One Apply sends what the user changed, as one request;
// before an apply that would change anything else the page lists it and asks; edits the router
// has not taken stay on the page, marked, until they are applied or discarded.
import * as rules from './rules.js';
import {
  RADIOS, displayName, loadState, radioAnswers, radioName, callHook,
} from './reports.js';
import {
  buildRows, isWanRow, renderTable, rows, setRow, settleRows, shownRow, view, element,
} from './ports.js';
import {
  confirmChanges, pendingChanges, portForm, portsRequest, requestsFor, showPending,
} from './apply.js';
import { announce, awaitRestart, restartSeconds, showError } from './status.js';

// While the router cannot be reached the page tries again this often.
const RETRY_MS = 3000;

const $ = (id) => document.getElementById(id);
let busy = false;

function renderFacts() {
  const { facts, header, wanSlot } = view.state;
  const wanName = rules.hasWanRow(wanSlot) ? displayName(facts, wanSlot) : 'none';
  const entries = [
    ['Operation mode', rules.opModeText(header.opMode)],
    ['WAN port', wanName],
  ];
  for (const radio of RADIOS) {
    entries.push([radioName(facts, radio) + ', ports ' + displayName(facts, radio.firstSlot) +
                  ' to ' + displayName(facts, radio.lastSlot) + ')',
                  radioAnswers(facts, radio) ? 'Answers' : 'Does not answer']);
  }
  entries.push(['Band selection', rules.unnamedText(facts.wlanBand2G5GSelect)]);
  entries.push(['Hardware NAT', Number(facts.isHwNatEnabled) === 1 ? 'Yes' : 'No']);
  $('facts').replaceChildren();
  for (const [term, value] of entries) {
    const div = element('div');
    div.append(element('dt', {}, term), element('dd', {}, value));
    $('facts').append(div);
  }
}

function render() {
  if (rows.length === 0)
    buildRows();
  renderFacts();
  $('vlan-enabled').checked = view.state.vlanEnabled !== '0';
  $('switch-reset').checked = false;
  renderTable();
  showPending();
}

// What the user has set against a baseline (the reports' form, or what an apply sent):
// {rows: {slot: values}, switch, natTag}, each present only where it differs.
function snapshot() {
  const values = [];
  for (const row of rows)
    values[row.slot] = shownRow(row);
  return { rows: values, switch: $('vlan-enabled').checked, natTag: $('nat-tag').checked };
}

function editsSince(base) {
  const edits = { rows: {} };
  for (const row of rows) {
    const now = shownRow(row);
    if (rules.rowTouched(base.rows[row.slot], now, isWanRow(row)))
      edits.rows[row.slot] = now;
  }
  if ($('vlan-enabled').checked !== base.switch)
    edits.switch = $('vlan-enabled').checked;
  if ($('nat-tag').checked !== base.natTag)
    edits.natTag = $('nat-tag').checked;
  return edits;
}

// Lays edits over freshly read settings; an edit the router now holds anyway is dropped, and
// the returned texts say which.
function layEdits(edits) {
  const moot = [];
  let kept = 0;
  for (const [slot, values] of Object.entries(edits.rows)) {
    const row = rows.find((r) => r.slot === Number(slot));
    if (!rules.rowTouched(view.state.derived.rows[row.slot], values, isWanRow(row))) {
      moot.push(row.name.textContent);
      continue;
    }
    setRow(row, values);
    ++kept;
  }
  settleRows();
  if (edits.switch !== undefined) {
    if (edits.switch === (view.state.vlanEnabled !== '0'))
      moot.push('VLAN switch');
    else if (edits.switch && !rules.canSwitchOn(view.state.opMode))
      moot.push('VLAN switch (it cannot be on in operation mode ' + view.state.opMode + ')');
    else {
      $('vlan-enabled').checked = edits.switch;
      ++kept;
    }
  }
  if (edits.natTag !== undefined && !rules.hasWanRow(view.state.wanSlot)) {
    $('nat-tag').checked = edits.natTag;
    settleRows();
    ++kept;
  }
  showPending();
  let text = '';
  if (kept > 0)
    text += ' Your changes made meanwhile are kept and marked "Not applied".';
  if (moot.length > 0)
    text += ' Dropped, as the router now holds them anyway: ' + moot.join(', ') + '.';
  return text;
}

// How many edits the page holds that the router has not taken: since base, or since the reports.
function unapplied(base) {
  if (!view.state)
    return 0;
  if (!base)
    return pendingChanges().length;
  const edits = editsSince(base);
  return Object.keys(edits.rows).length + (edits.switch !== undefined) +
         (edits.natTag !== undefined);
}

function setBusy(value) {
  busy = value;
  for (const id of ['apply', 'apply-unchanged', 'reload', 'discard'])
    $(id).setAttribute('aria-disabled', value ? 'true' : 'false');
  document.body.classList.toggle('busy', value);
}

// Reads the router's settings and lays over them what the user set since base (see editsSince;
// none without base). While the router cannot be reached it says so and tries again by itself,
// the edits kept.
async function refresh(message, base) {
  for (;;) {
    try {
      const loaded = await loadState();
      const edits = base && view.state ? editsSince(base) : null;
      view.state = loaded;
      render();
      const kept = edits ? layEdits(edits) : '';
      showError('');
      announce(message + kept);
      return true;
    } catch (e) {
      if (!e.unreachable) {
        announce('');
        showError('Cannot show the router\'s settings. ' + e.message);
        return false;
      }
      announce('');
      showError('The router cannot be reached (' + e.message + '). ' +
                (unapplied(base) > 0 ? 'Your changes are kept. ' : '') +
                'The page tries again every ' + RETRY_MS / 1000 + ' s.');
      await new Promise((resolve) => setTimeout(resolve, RETRY_MS));
    }
  }
}

async function send(request) {
  setBusy(true);
  showError('');
  announce('Sending ' + request.what.toLowerCase() + '…');
  const sent = snapshot();
  try {
    const reply = await callHook(request.hook, request.fields);
    // The host says so when its store could not be written: the settings then live only in
    // the router's memory.
    const notStored = reply && reply.committed === false;
    const notStoredText = notStored
      ? 'The router took the ' + request.what.toLowerCase() + ' but could not write them to ' +
        'its store' + (reply.commitError ? ' (' + reply.commitError + ')' : '') +
        ': they last only until its next restart.' : '';
    showError(notStoredText);
    const { took } = await awaitRestart(restartSeconds(reply), request.what);
    const offNote = request.hook === 'setVlan8021Q_Config' && request.fields[0][1] === '0' &&
                    request.fields[1][1] === '0'
                    ? ' VLAN support is off: the port settings take effect once it is on.' : '';
    const done = notStored ? request.what + ' sent, not stored.'
                           : request.what + ' saved.';
    await refresh(done + ' The router answered again after ' + took +
                  ' s; the page shows the stored settings.' + offNote, sent);
    if (notStored)
      showError(notStoredText);
  } catch (e) {
    announce('');
    showError(request.what + ' not saved. ' + e.message);
  } finally {
    setBusy(false);
  }
}

async function applyRequest(request, own) {
  const others = (request.unasked || []).slice();
  if (others.length > 0) {
    others.push(...(request.wanJoins || []));
    if (!(await confirmChanges(own, others))) {
      announce('Nothing was sent; the router keeps its settings.');
      $('apply').focus();
      return;
    }
  }
  await send(request);
}

$('ports-form').addEventListener('submit', async (event) => {
  event.preventDefault();
  if (busy || !view.state || $('confirm').open)
    return;
  showError('');
  const changes = pendingChanges();
  const plan = requestsFor(changes);
  if (plan.error) {
    showError(plan.error);
    return;
  }
  if (plan.refused)
    return;
  if (plan.requests.length === 0) {
    announce('No changes to apply: nothing was sent.');
    return;
  }
  await applyRequest(plan.requests[0], changes.map((c) => c.text));
});

// The form the page shows, sent as it is although nothing was changed: a way to write the
// derived form back on purpose.
$('apply-unchanged').addEventListener('click', async () => {
  if (busy || !view.state || $('confirm').open)
    return;
  showError('');
  const form = portForm(view.state.vlanEnabled);
  if (form)
    await applyRequest(portsRequest(form, 'Port settings'), pendingChanges().map((c) => c.text));
});

function onChange() {
  if (view.state)
    showPending();
}
view.onChange = onChange;
for (const id of ['vlan-enabled', 'switch-reset', 'nat-tag'])
  $(id).addEventListener('change', onChange);

$('discard').addEventListener('click', () => {
  if (busy || !view.state)
    return;
  render();
  announce('Changes discarded: the page shows the settings read from the router.');
});

$('reload').addEventListener('click', () => {
  if (busy)
    return;
  const count = pendingChanges().length;
  if (count > 0 && !window.confirm('Reading the router\'s settings again drops ' +
                                   (count === 1 ? 'your change' : 'your ' + count + ' changes') +
                                   ' that were not applied. Read again?'))
    return;
  load('Settings read from the router.');
});

window.addEventListener('beforeunload', (event) => {
  if (pendingChanges().length === 0)
    return;
  event.preventDefault();
  event.returnValue = '';
});

async function load(message, base) {
  setBusy(true);
  announce('Reading the router\'s settings…');
  try {
    await refresh(message, base);
  } finally {
    setBusy(false);
  }
}

// A page restored from the browser's back/forward cache shows what it showed when it was left:
// read the router again, and drop what was never applied.
window.addEventListener('pageshow', (event) => {
  if (!event.persisted)
    return;
  if ($('confirm').open)
    $('confirm').close('');
  if (!busy)
    load('Back from the browser\'s history: settings read again from the router; changes ' +
         'that were not applied are gone.');
});

load('Settings read from the router.');
