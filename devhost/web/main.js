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
  buildRows, isWanRow, renderTable, rows, setRow, settleRows, view, element,
} from './ports.js';
import {
  confirmChanges, editsSince, pendingChanges, portForm, portsRequest, requestsFor, showPending,
  snapshot,
} from './apply.js';
import {
  DEFAULT_RESTART_SECONDS, announce, keepFocusClearOfBar, restartSeconds, showError,
  startCountdown,
} from './status.js';
import { resetMatrix } from './matrix.js';

// While the router cannot be reached the page tries again this often; right after an apply,
// while the services restart, every second.
const RETRY_MS = 3000;
const RESTART_RETRY_MS = 1000;

const $ = (id) => document.getElementById(id);
// What the page is doing that the buttons wait for: '' (nothing), 'reading', 'applying', or
// 'away' (the router cannot be reached: everything works but what sends).
let busy = '';
// While away: when the page tries the router again (ms since the epoch).
let nextTry = 0;
// Wakes the wait between two tries to reach the router (Refresh: try again now).
let wake = null;

// The one line of device facts at the top: the operation mode by what it means here, the WAN
// port by its name.
function deviceLine() {
  const { facts, opMode, wanSlot } = view.state;
  const wan = rules.hasWanRow(wanSlot) ? displayName(facts, wanSlot) : '';
  const mode = rules.modeOf(opMode);
  if (mode === 'gateway')
    return 'Operation mode 0: router with a WAN port, ' + wan + '.';
  if (mode === 'noWan')
    return 'Operation mode 1: no WAN port. This page can turn VLAN support off here, not on.';
  return 'Operation mode ' + opMode + ': WAN port ' + wan + '. The router does not report ' +
         'NAT or Bridge in this mode, and this page can turn VLAN support off here, not on.';
}

function renderFacts() {
  const { facts, header, wanSlot } = view.state;
  $('device-line').textContent = deviceLine();
  const entries = [
    ['Operation mode (code)', String(header.opMode)],
    ['WAN port', rules.hasWanRow(wanSlot) ? displayName(facts, wanSlot) : 'none'],
  ];
  for (const radio of RADIOS) {
    entries.push([radioName(facts, radio) + ', ports ' + displayName(facts, radio.firstSlot) +
                  ' to ' + displayName(facts, radio.lastSlot) + ')',
                  radioAnswers(facts, radio) ? 'Answers' : 'Does not answer']);
  }
  entries.push(['Band selection (code)', rules.unnamedText(facts.wlanBand2G5GSelect)]);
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
  resetMatrix();
  showPending();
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
      moot.push('VLAN switch (it cannot be turned on in operation mode ' + view.state.opMode +
                ')');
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

function setBusy(value) {
  busy = value;
  for (const id of ['apply', 'rewrite'])
    $(id).setAttribute('aria-disabled', value ? 'true' : 'false');
  $('reload').setAttribute('aria-disabled', value === 'applying' ? 'true' : 'false');
  document.body.classList.toggle('busy', value !== '');
  showPending();
}

// What a press on a control that waits says.
function waitWord() {
  if (busy === 'away') {
    const seconds = Math.max(1, Math.ceil((nextTry - Date.now()) / 1000));
    return 'Nothing was sent: the router cannot be reached. The page tries again in ' + seconds +
           ' s (Refresh tries now); Apply works again once it answers' +
           (editsCount() > 0 ? ', and your changes are kept.' : '.');
  }
  return busy === 'applying'
    ? 'Please wait: the page is reading back what the router stored; the buttons work again then.'
    : 'Please wait: the page is reading the router\'s settings.';
}

function pause(ms) {
  return new Promise((resolve) => {
    const timer = setTimeout(done, ms);
    function done() {
      clearTimeout(timer);
      wake = null;
      resolve();
    }
    wake = done;
  });
}

// Reads the router's settings and lays over them what the user set since base (see editsSince;
// none without base). While the router cannot be reached it says so and tries again by itself,
// the edits kept; meanwhile the buttons work: Discard drops the edits, Refresh tries now.
// waiting: the text to show while the router restarts after an apply, retried every second.
async function refresh(message, base, waiting) {
  for (;;) {
    try {
      const loaded = await loadState();
      const edits = base && view.state ? editsSince(base) : null;
      view.state = loaded;
      view.base = null;
      render();
      const kept = edits ? layEdits(edits) : '';
      showError('');
      announce(message(loaded) + kept, !base);
      return true;
    } catch (e) {
      if (!e.unreachable) {
        // What the router holds is not known: every edit counts again against what it last
        // reported.
        view.base = null;
        showPending();
        announce('');
        showError('Cannot show the router\'s settings. ' + e.message);
        return false;
      }
      // Edits made while the router is away are laid over its settings once it answers.
      if (!base && view.state)
        base = reported();
      if (waiting && waiting.until > Date.now()) {
        announce(waiting.text);
        await pause(RESTART_RETRY_MS);
        continue;
      }
      announce('');
      const kept = view.state && editsCount() > 0 ? ' Your changes are kept.' : '';
      showError('The router cannot be reached (' + e.message + ').' + kept +
                ' The page tries again every ' + RETRY_MS / 1000 + ' s; Refresh tries now.');
      nextTry = Date.now() + RETRY_MS;
      setBusy('away');
      await pause(RETRY_MS);
    }
  }
}

// The settings as read, as a baseline of edits (see editsSince).
function reported() {
  return { rows: view.state.derived.rows, switch: view.state.vlanEnabled !== '0',
           natTag: view.state.derived.natTagged };
}

function editsCount() {
  return pendingChanges().length;
}

function sentText(request, notStored) {
  return notStored ? request.what + ' sent, not stored.' : request.what + ' saved.';
}

// After an apply: whether the settings read back are those the request makes.
function holdsWhatWasSent(request, before, after) {
  const fields = new Map(request.fields);
  const on = fields.get('vlanEnabled');
  if (request.hook === 'setVlanConfig')
    return (after.vlanEnabled !== '0') === (on !== '0' && rules.canSwitchOn(after.opMode));
  if (after.vlanEnabled !== on)
    return false;
  if (rules.atoi(fields.get('addEffect')) !== 0)
    return true;
  const expected = rules.reportFromTable(
    rules.tableFromForm(fields, before.opMode, before.wanSlot), before.opMode, before.wanSlot);
  const key = (slot) => JSON.stringify(slot.memberships);
  return expected.every((slot, n) => n < 1 || key(slot) === key(after.slots[n]));
}

async function send(request) {
  setBusy('applying');
  showError('');
  const before = view.state;
  const sent = snapshot();
  // From here the sent changes are no longer counted or marked: only what is edited meanwhile.
  view.base = sent;
  showPending();
  announce('Applying…');
  try {
    const reply = await callHook(request.hook, request.fields);
    // The host says so when its store could not be written: the settings then live only in
    // the router's memory.
    const notStored = reply && reply.committed === false;
    const notStoredText = notStored
      ? 'The router took the ' + request.what.toLowerCase() + ' but could not write them to ' +
        'its store' + (reply.commitError ? ' (' + reply.commitError + ')' : '') +
        ': they last only until its next restart.' : '';
    const seconds = restartSeconds(reply);
    const started = Date.now();
    startCountdown(seconds);
    const applying = 'Applying… the router\'s services are restarting (' + seconds + ' s).';
    const waiting = {
      until: started + seconds * 1000,
      text: applying + ' The page reads the settings back once the router answers.',
    };
    announce(applying);
    const offNote = request.hook === 'setVlan8021Q_Config' && request.fields[0][1] === '0' &&
                    request.fields[1][1] === '0'
                    ? ' VLAN support is off: the port settings take effect once it is on.' : '';
    await refresh((after) => {
      const took = Math.round((Date.now() - started) / 1000);
      const held = holdsWhatWasSent(request, before, after);
      return (held ? sentText(request, notStored)
                   : request.what + ' sent, but the router reports other settings: the page ' +
                     'shows what it holds.') +
             ' Read back from the router after ' + took + ' s.' + offNote;
    }, sent, waiting);
    if (notStored)
      showError(notStoredText);
  } catch (e) {
    view.base = null;
    announce('');
    showError(request.what + ' not saved. ' + e.message);
  } finally {
    setBusy('');
  }
}

async function applyRequest(request, own, from = $('apply')) {
  const others = (request.unasked || []).slice();
  if (others.length > 0)
    others.push(...(request.wanJoins || []));
  if (others.length > 0 || request.confirm) {
    if (!(await confirmChanges(own, others, request.confirm))) {
      announce('Nothing was sent; the router keeps its settings.');
      from.focus();
      return;
    }
  }
  await send(request);
}

function waits() {
  if (busy === '' && view.state)
    return false;
  announce(view.state || busy === 'away' ? waitWord()
    : 'The router\'s settings are not read yet: nothing to apply. Refresh tries again.');
  return true;
}

$('ports-form').addEventListener('submit', async (event) => {
  event.preventDefault();
  if ($('confirm').open || waits())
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

// The form the page shows, sent as it is although nothing was changed, with the switch as it
// is shown: a way to write the derived form back on purpose. It restarts the services, so it
// asks first.
$('rewrite').addEventListener('click', async () => {
  if ($('confirm').open || waits())
    return;
  showError('');
  const changes = pendingChanges();
  const switchChanged = changes.some((c) => c.key === 'switch');
  const value = switchChanged ? ($('vlan-enabled').checked ? '1' : '0') : view.state.vlanEnabled;
  const form = portForm(value);
  if (!form)
    return;
  const request = portsRequest(form, 'Settings');
  request.confirm = {
    title: 'Rewrite the stored settings? The router\'s services restart',
    intro: 'The settings shown go to the router as they are; its services then restart, ' +
           'about ' + DEFAULT_RESTART_SECONDS + ' s without network.',
    action: 'Rewrite',
  };
  await applyRequest(request, changes.map((c) => c.text), $('rewrite'));
});

function onChange() {
  if (view.state)
    showPending();
}
view.onChange = onChange;
for (const id of ['vlan-enabled', 'switch-reset', 'nat-tag'])
  $(id).addEventListener('change', onChange);

$('discard').addEventListener('click', () => {
  if (!view.state || editsCount() === 0) {
    announce('Nothing to discard.');
    return;
  }
  if (view.base) {
    // Waiting for the read-back: back to what was sent.
    for (const row of rows)
      setRow(row, view.base.rows[row.slot], false);
    $('vlan-enabled').checked = view.base.switch;
    $('nat-tag').checked = view.base.natTag;
    settleRows();
    showPending();
    announce('Changes discarded: the page shows what was applied.');
    return;
  }
  render();
  announce('Changes discarded: the page shows the settings read from the router.');
});

$('reload').addEventListener('click', () => {
  if (wake) {
    announce('Trying to reach the router again…');
    wake();
    return;
  }
  if (busy !== '') {
    announce(waitWord());
    return;
  }
  const count = editsCount();
  if (count > 0 && !window.confirm('Refreshing reads the router\'s settings again and drops ' +
                                   (count === 1 ? 'your change that is not applied'
                                                : 'your ' + count + ' changes that are not ' +
                                                  'applied') + '. Refresh?'))
    return;
  keepFocusClearOfBar();
load(() => 'Settings read from the router.');
});

window.addEventListener('beforeunload', (event) => {
  if (editsCount() === 0)
    return;
  event.preventDefault();
  event.returnValue = '';
});

async function load(message, base) {
  setBusy('reading');
  announce('Reading the router\'s settings…');
  try {
    await refresh(message, base);
  } finally {
    setBusy('');
  }
}

// A page restored from the browser's back/forward cache shows what it showed when it was left:
// read the router again, and drop what was never applied.
window.addEventListener('pageshow', (event) => {
  if (!event.persisted)
    return;
  if ($('confirm').open)
    $('confirm').close('');
  if (busy === '')
    load(() => 'Back from the browser\'s history: settings read again from the router; ' +
               'changes that were not applied are gone.');
});

keepFocusClearOfBar();
load(() => 'Settings read from the router.');
