// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
// Pending changes, what one Apply sends for them, and the confirmation before an apply that
// would change something the user did not change.
import * as rules from './rules.js';
import {
  checkVid, clearRowErrors, element, isWanRow, natVlan, portLabel, rows, setFieldError, setRow,
  settleRows, sharesNatVlan, sharesUntaggedVlan, shownRow, unfoldRow, view,
} from './ports.js';
export { snapshot, editsSince };

// A field checked as it is left is marked beside itself; the summary in the bar, which Apply
// brings, only follows the marks (a bar that grew under the pointer would lose the click).
view.onMistakes = () => {
  if (summaryShown)
    showMistakes();
};
import { announce, showError } from './status.js';

const $ = (id) => document.getElementById(id);

function switchShown() {
  return $('vlan-enabled').checked;
}

function switchStored() {
  return view.state.vlanEnabled !== '0';
}

// What the user has set against a baseline (the reports' form, or what an apply sent):
// {rows: {slot: values}, switch, natTag}, each present only where it differs.
function snapshot() {
  const values = [];
  for (const row of rows)
    values[row.slot] = shownRow(row);
  return { rows: values, switch: switchShown(), natTag: $('nat-tag').checked };
}

function editsSince(base) {
  const edits = { rows: {} };
  for (const row of rows) {
    const now = shownRow(row);
    if (rules.rowTouched(base.rows[row.slot], now, isWanRow(row)))
      edits.rows[row.slot] = now;
  }
  if (switchShown() !== base.switch)
    edits.switch = switchShown();
  if ($('nat-tag').checked !== base.natTag)
    edits.natTag = $('nat-tag').checked;
  return edits;
}

function rowText(values) {
  if (!values.on)
    return 'off';
  if (values.forward === rules.NAT)
    return 'NAT';
  const kind = values.forward === rules.BRIDGE ? 'Bridge' : 'forwarding not chosen';
  return kind + ', ' + (values.tagged ? 'tagged' : 'untagged') + ', VLAN ' + (values.vid || '?');
}

// The user's own changes against what the router reported, each {key, text}: the switch, the
// default table, a row, the NAT ports' Tagged where there is no WAN port.
export function pendingChanges() {
  if (!view.state)
    return [];
  if (view.base) {
    // An apply is under way: only what was edited since it counts.
    const edits = editsSince(view.base);
    return Object.entries(edits.rows).map(([slot, values]) => ({
      key: Number(slot), text: portLabel(Number(slot)) + ': → ' + rowText(values),
    })).concat(edits.switch === undefined ? [] : [{ key: 'switch', text: 'VLAN support' }])
      .concat(edits.natTag === undefined ? [] : [{ key: 'natTag', text: 'NAT ports tagged' }]);
  }
  const changes = [];
  const stored = switchStored();
  if (switchShown() !== stored)
    changes.push({ key: 'switch', text: 'VLAN support: ' + (stored ? 'on' : 'off') + ' → ' +
                                        (stored ? 'off' : 'on') });
  if (resetChosen())
    changes.push({ key: 'reset', text: 'VLAN table: replaced by the router\'s default VLAN' });
  for (const row of rows) {
    const derived = view.state.derived.rows[row.slot];
    const shown = shownRow(row);
    if (rules.rowTouched(derived, shown, isWanRow(row)))
      changes.push({ key: row.slot, text: portLabel(row.slot) + ': ' + rowText(derived) + ' → ' +
                                          rowText(shown) });
  }
  if (!rules.hasWanRow(view.state.wanSlot) && $('nat-tag').checked !== view.state.derived.natTagged)
    changes.push({ key: 'natTag', text: 'NAT ports tagged: ' +
                                        ($('nat-tag').checked ? 'no → yes' : 'yes → no') });
  return changes;
}

function resetChosen() {
  return !$('reset-line').hidden && $('switch-reset').checked;
}

// Marks the changed rows, counts the changes beside Apply and keeps the switch's note current.
export function showPending() {
  if (!view.state)
    return [];
  const changes = pendingChanges();
  const keys = changes.map((c) => c.key);
  for (const row of rows) {
    const changed = keys.includes(row.slot);
    row.mark.hidden = !changed;
    row.tr.classList.toggle('pending', changed);
    if (changed)
      unfoldRow(row);
  }
  const count = changes.length;
  $('apply').textContent = count === 0 ? 'Apply'
    : count === 1 ? 'Apply 1 change' : 'Apply ' + count + ' changes';
  // Kept in place, so that focus stays on it once used.
  $('discard').setAttribute('aria-disabled', count === 0 ? 'true' : 'false');
  showPendingList(changes);
  view.onShown();
  updateSwitchNote();
  return changes;
}

// The changes Apply counts, one entry each, each with an undo that puts it back as the router
// reported it (while an apply is under way, as it was sent). Offered in the bar once there is a
// change, so that the idle bar stays one row.
function showPendingList(changes) {
  const toggle = $('pending-toggle');
  const list = $('pending-list');
  toggle.hidden = changes.length === 0;
  const open = changes.length > 0 && toggle.getAttribute('aria-expanded') === 'true';
  toggle.setAttribute('aria-expanded', open ? 'true' : 'false');
  toggle.textContent = open ? 'Hide changes' : 'Show changes';
  list.hidden = !open;
  if (!open) {
    list.replaceChildren();
    return;
  }
  list.replaceChildren(...changes.map((change) => {
    const li = element('li', { 'data-key': String(change.key) });
    const undo = element('button', { type: 'button', class: 'secondary undo' }, 'Undo');
    undo.setAttribute('aria-label', 'Undo ' + changeName(change));
    undo.addEventListener('click', () => undoChange(change));
    li.append(element('span', {}, change.text), ' ', undo);
    return li;
  }));
}

function changeName(change) {
  return typeof change.key === 'number' ? portLabel(change.key) : change.text.split(':')[0];
}

function undoChange(change) {
  const key = change.key;
  const state = view.state;
  const base = view.base;
  const keys = pendingChanges().map((c) => String(c.key));
  const at = keys.indexOf(String(key));
  if (typeof key === 'number') {
    setRow(rows.find((r) => r.slot === key), base ? base.rows[key] : state.derived.rows[key],
           false);
    settleRows();
  } else if (key === 'switch') {
    $('vlan-enabled').checked = base ? base.switch : switchStored();
  } else if (key === 'reset') {
    $('switch-reset').checked = false;
  } else if (key === 'natTag') {
    $('nat-tag').checked = base ? base.natTag : state.derived.natTagged;
    settleRows();
  }
  showPending();
  // The focus to the entry that took its place, else to Apply.
  const undos = $('pending-list').querySelectorAll('button.undo');
  (undos[Math.min(at, undos.length - 1)] || $('apply')).focus();
  const left = keys.length - 1;
  const rest = left === 0 ? 'Nothing left to apply.'
    : left === 1 ? '1 change left to apply.' : left + ' changes left to apply.';
  announce('Undone: ' + changeName(change) + '. ' + rest);
}

$('pending-toggle').addEventListener('click', () => {
  const toggle = $('pending-toggle');
  toggle.setAttribute('aria-expanded', toggle.getAttribute('aria-expanded') === 'true'
    ? 'false' : 'true');
  showPendingList(pendingChanges());
});

export function updateSwitchNote() {
  const state = view.state;
  const stored = switchStored();
  const checkbox = $('vlan-enabled');
  const notes = [];
  if (switchShown() !== stored)
    notes.push('Changed here, not applied yet.');
  if (!rules.canSwitchOn(state.opMode))
    notes.push(stored ? 'It can be turned off here, but only operation mode 0 lets this page ' +
                        'turn it on again.'
                      : 'Off: VLAN support can be turned on in operation mode 0 only; this ' +
                        'router is in mode ' + state.opMode + '.');
  checkbox.disabled = !rules.canSwitchOn(state.opMode) && !stored && !checkbox.checked;
  $('switch-note').textContent = notes.join(' ');
  // Switching on over a table the user keeps leaves it as it is; starting over is a choice.
  $('reset-line').hidden = !(rules.canSwitchOn(state.opMode) && checkbox.checked && !stored &&
                             !rules.tableEmpty(state));
  if ($('reset-line').hidden)
    $('switch-reset').checked = false;
  $('ports-off-note').hidden = checkbox.checked;
}

// The setVlan8021Q_Config fields and the rows as they will be sent, or null after marking
// every mistake beside its field. A NAT port sends the NAT ports' Tagged and VLAN id, which is
// what the router gives it; without a WAN port their Tagged goes under the slot number the
// report names for it, which the module reads after the last slot.
export function portForm(vlanEnabled) {
  const state = view.state;
  const fields = [['addEffect', '0'], ['vlanEnabled', vlanEnabled]];
  const shown = [];
  const mistakes = [];
  const nat = natVlan();
  for (const row of rows) {
    clearRowErrors(row);
    const n = row.slot;
    const tagged = row.tag.checked;
    if (!row.enable.checked) {
      fields.push(['Enable_' + n, '0']);
      if (isWanRow(row))
        fields.push(['vlan_tag_' + n, tagged ? '1' : '0']);
      shown[n] = { on: false, forward: row.forward.value, tagged, vid: '' };
      continue;
    }
    fields.push(['Enable_' + n, '1']);
    if (row.forward.value === rules.UNKNOWN) {
      setFieldError(row.forward, row.forwardError, 'Choose NAT or Bridge: the router did not ' +
                    'report which (see beside the port\'s name).');
      mistakes.push(row);
    }
    fields.push(['vlan_forward_' + n, row.forward.value]);
    fields.push(['vlan_tag_' + n, tagged ? '1' : '0']);
    let vid = sharesNatVlan(row) ? nat.vid : shownRow(row).vid;
    if (!sharesNatVlan(row) && !sharesUntaggedVlan(row)) {
      const checked = checkVid(row.vid.value);
      if (checked.error) {
        setFieldError(row.vid, row.vidError, checked.error);
        mistakes.push(row);
      }
      vid = checked.value || '';
    }
    fields.push(['vlan_id_' + n, vid]);
    shown[n] = { on: true, forward: row.forward.value, tagged, vid,
                 sharedVid: sharesUntaggedVlan(row) };
  }
  if (!rules.hasWanRow(state.wanSlot) && Number.isInteger(state.wanSlot))
    fields.push(['vlan_tag_' + state.wanSlot, nat.tagged ? '1' : '0']);
  // A VLAN id the grid refused is not in the rows yet: sending them would drop it unsaid.
  const gridMistake = $('matrix').querySelector('[aria-invalid="true"]');
  if (mistakes.length > 0 || gridMistake) {
    showMistakes();
    announce('');
    if (mistakes.length === 0) {
      gridMistake.focus();
      return null;
    }
    unfoldRow(mistakes[0]);
    const field = mistakes[0].forward.getAttribute('aria-invalid') ? mistakes[0].forward
                                                                   : mistakes[0].vid;
    field.focus();
    return null;
  }
  return { fields, shown };
}

let summaryShown = false;

// The summary of the fields marked wrong, in the action bar; gone once the last is right.
export function showMistakes() {
  const count = document.querySelectorAll('#matrix [aria-invalid="true"], ' +
                                           '#ports [aria-invalid="true"]').length;
  if (count === 0) {
    if (summaryShown)
      showError('');
    summaryShown = false;
    return;
  }
  summaryShown = true;
  showError((count === 1 ? 'One field needs' : count + ' fields need') +
            ' correcting (marked in the table); nothing was sent.');
}

function names() {
  const list = [];
  for (const row of rows)
    list[row.slot] = portLabel(row.slot);
  return list;
}

function vlanText(vlan) {
  return 'VLAN ' + vlan.vid + (vlan.forward ? ' (' + vlan.forward + ')' : '') + ': ' +
         vlan.members.filter((m) => !m.derived)
           .map((m) => portLabel(m.slot) + ' ' + (m.tagged ? 'tagged' : 'untagged')).join(', ');
}

// setVlanConfig switching on: what goes (every VLAN the reports show) and what comes (the
// default entry), and where the reports cannot tell.
function switchOnConsequences() {
  const d = rules.DEFAULT_ENTRY;
  const state = view.state;
  const list = rules.reportedVlans(state).map((vlan) => 'Goes: ' + vlanText(vlan));
  if (!rules.tableEmpty(state))
    list.push('Goes as well: any VLAN the reports do not show, such as one without ports or a ' +
              'VLAN of ' + portLabel(state.wanSlot) + ' alone; the page cannot tell whether ' +
              'there is one.');
  list.push('Comes: VLAN ' + d.vid + ' (Bridge), the router\'s default: ' + portLabel(5) +
            ' untagged, alone.');
  return list;
}

// setVlanConfig switching on seeds the default entry, by itself or in place of the table.
function switchOnDialog(startOver) {
  const d = rules.DEFAULT_ENTRY;
  const where = 'VLAN ' + d.vid + ' on ' + portLabel(5);
  return startOver ? { title: 'Turn on VLANs and start over? The router replaces the VLANs by ' +
                              where, intro: 'This replaces the following:', action: 'Turn on' }
                   : { title: 'Turn on VLANs? The router creates ' + where,
                       intro: 'The router sets up its default VLAN:', action: 'Turn on' };
}

// The one intent behind the changes, as the request or requests Apply sends, each
// {hook, fields, what, unasked}; or an error text the user has to act on.
export function requestsFor(changes) {
  const state = view.state;
  const keys = changes.map((c) => c.key);
  const switchChanged = keys.includes('switch');
  const portsChanged = keys.some((k) => k !== 'switch' && k !== 'reset');
  const wanted = switchShown();
  const value = switchChanged ? (wanted ? '1' : '0') : state.vlanEnabled;
  if (resetChosen()) {
    if (portsChanged)
      return { error: 'Starting over from the default VLAN replaces the whole table: discard the ' +
                      'port changes or untick it.' };
    return { requests: [{ hook: 'setVlanConfig', fields: [['vlanEnabled', '1']],
                          what: 'VLAN switch', unasked: switchOnConsequences(),
                          confirm: switchOnDialog(true) }] };
  }
  // Outside operation mode 0 this page cannot turn VLAN support on again.
  const oneWay = switchChanged && !wanted && !rules.canSwitchOn(state.opMode) ? {
    title: 'Turn off VLANs? This page cannot turn them on again in operation mode ' +
           state.opMode,
    intro: 'The router keeps VLAN support off in this mode once it is off; only operation ' +
           'mode 0 lets this page turn it on.',
    action: 'Turn off',
  } : undefined;
  if (portsChanged) {
    const form = portForm(value);
    if (!form)
      return { refused: true };
    const request = portsRequest(form, switchChanged ? 'VLAN switch and port settings'
                                                     : 'Port settings');
    request.confirm = oneWay;
    return { requests: [request] };
  }
  if (!switchChanged)
    return { requests: [] };
  if (!wanted)
    return { requests: [{ hook: 'setVlanConfig', fields: [['vlanEnabled', '0']],
                          what: 'VLAN switch', unasked: [], confirm: oneWay }] };
  // Switching on: over an empty table setVlanConfig seeds the default entry, which is wanted
  // there; over any other, the switch alone (addEffect), which keeps the table as it is.
  if (rules.tableEmpty(state))
    return { requests: [{ hook: 'setVlanConfig', fields: [['vlanEnabled', '1']],
                          what: 'VLAN switch', unasked: switchOnConsequences(),
                          confirm: switchOnDialog(false) }] };
  return { requests: [{ hook: 'setVlan8021Q_Config', fields: [['addEffect', '1'],
                                                              ['vlanEnabled', '1']],
                        what: 'VLAN switch', unasked: [] }] };
}

// The whole port form as a request, with what it changes beyond the user's changes.
export function portsRequest(form, what) {
  const state = view.state;
  const fields = new Map(form.fields);
  const unasked = rules.unaskedChanges(state, state.derived, form.shown, fields, names());
  const wanJoins = rules.wanJoins(state, fields).map((v) =>
    portLabel(state.wanSlot) + ' joins VLAN ' + v.vid + ' (Bridge, ' +
    (v.tagged ? 'tagged' : 'untagged') + '): in operation mode 0 the WAN port is in every ' +
    'bridge VLAN.');
  return { hook: 'setVlan8021Q_Config', fields: form.fields, what, unasked, wanJoins,
           shown: form.shown };
}

// The title of the dialog that lists what an apply changes beside the user's own changes.
function othersTitle(others) {
  const ports = [];
  for (const text of others) {
    const port = text.split(':')[0].replace(/ joins .*/, '');
    if (!ports.includes(port))
      ports.push(port);
  }
  const list = ports.length <= 2 ? ports.join(' and ')
    : ports.slice(0, -1).join(', ') + ' and ' + ports[ports.length - 1];
  return 'Apply? This also changes ' + list;
}

// Resolves true when the user confirms, false on Cancel or Escape. own: the user's changes,
// listed first; others: what changes beside them; options: the dialog's title, intro and
// action when it is about more than those ({title, intro, action}).
export function confirmChanges(own, others, options) {
  const dialog = $('confirm');
  $('confirm-title').textContent = options ? options.title : othersTitle(others);
  const intro = options ? options.intro : 'Applying this also changes the following:';
  $('confirm-intro').textContent = options && others.length > 0 && !intro.endsWith(':')
    ? intro + ' It also changes the following:' : intro;
  $('confirm-apply').textContent = options ? options.action : 'Apply anyway';
  $('confirm-own').replaceChildren(...own.map((text) => element('li', {}, text)));
  $('confirm-own-block').hidden = own.length === 0;
  $('confirm-list').replaceChildren(...others.map((text) => element('li', {}, text)));
  return new Promise((resolve) => {
    dialog.addEventListener('close', () => resolve(dialog.returnValue === 'apply'),
                            { once: true });
    dialog.returnValue = '';
    dialog.showModal();
  });
}
