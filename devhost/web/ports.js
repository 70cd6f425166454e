// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
// The port table (one row per port position, wireless rows under their radio) and the read-only
// overview by VLAN. A row's controls show the form rules.js derived, and what the user changed.
import * as rules from './rules.js';
import { RADIOS, displayName, radioAnswers, radioName, radioOf } from './reports.js';

const VID_MIN = 1;
const VID_MAX = 4094;
const SLOT_COUNT = rules.SLOT_COUNT;

// The 802.1Q form numbers the kinds.
const FORWARD_KINDS = [
  { value: rules.NAT, label: 'NAT' },
  { value: rules.BRIDGE, label: 'Bridge' },
];

const $ = (id) => document.getElementById(id);

// What the router reported last (set by the page after each read), and the rows built once.
export const view = {
  state: null, base: null, onChange: () => {}, onMistakes: () => {}, onShown: () => {},
};
export const rows = [];

export function element(tag, attributes, text) {
  const node = document.createElement(tag);
  for (const [name, value] of Object.entries(attributes || {}))
    node.setAttribute(name, value);
  if (text !== undefined)
    node.textContent = text;
  return node;
}

// Each control is named after its port and column, e.g. "port3 VLAN id" (labelRow). Stacked
// rows on a narrow screen show the column's name beside the control instead of a header; a
// checkbox and its caption then make one target, the caption toggling it too.
function cellParts(control, caption) {
  const label = element('label', { for: control.id, class: 'visually-hidden' });
  const shown = element('span', { class: 'caption', 'aria-hidden': 'true' }, caption);
  if (control.type !== 'checkbox')
    return [label, shown, control];
  const target = element('span', { class: 'check-target' });
  target.append(control, shown);
  target.addEventListener('click', (event) => {
    if (event.target !== control && !control.disabled)
      control.click();
  });
  return [label, target];
}

function groupHead(id, text, foldable) {
  const tr = element('tr', { class: 'group-head' });
  const th = element('th', { scope: 'rowgroup', colspan: '5', id });
  th.append(element('span', { class: 'group-name' }, text));
  if (foldable) {
    const button = element('button', {
      type: 'button', class: 'fold secondary', 'aria-expanded': 'true', 'aria-controls': '',
    });
    th.append(' ', button);
  }
  tr.append(th);
  return tr;
}

// The groups of rows: the wired ports, then each radio's six.
function buildGroups() {
  const table = $('ports');
  $('port-rows').remove();
  const groups = [{ id: 'wired', tbody: element('tbody', { id: 'port-rows' }), radio: null }];
  for (const radio of RADIOS) {
    const tbody = element('tbody', { id: 'rows-' + radio.iface, class: 'radio-rows' });
    groups.push({ id: radio.iface, tbody, radio });
  }
  for (const group of groups) {
    table.append(group.tbody);
    if (group.radio) {
      const head = groupHead('head-' + group.id, '', true);
      group.tbody.append(head);
      const button = head.querySelector('button');
      button.setAttribute('aria-controls', group.tbody.id);
      button.addEventListener('click', () => setFolded(group, !group.folded));
      group.head = head;
    }
  }
  return groups;
}

let groups = [];

function setFolded(group, folded) {
  group.folded = folded;
  const button = group.head.querySelector('button');
  button.setAttribute('aria-expanded', folded ? 'false' : 'true');
  // Named after the radio, so that each fold button says which ports it opens.
  const name = view.state ? displayName(view.state.facts, group.radio.firstSlot)
                          : group.radio.iface;
  button.textContent = (folded ? 'Show the ports of ' : 'Hide the ports of ') + name;
  for (const row of rows)
    if (radioOf(row.slot) === group.radio)
      row.tr.hidden = folded;
}

// Opens the radio of a row, so that a row with something to say is never folded away.
export function unfoldRow(row) {
  const group = groups.find((g) => g.radio && g.radio === radioOf(row.slot));
  if (group && group.folded)
    setFolded(group, false);
}

export function buildRows() {
  groups = buildGroups();
  $('take-nat').addEventListener('click', takeAsNat);
  for (let n = 1; n <= SLOT_COUNT; ++n) {
    const tr = element('tr', { id: 'row-' + n });
    const th = element('th', { scope: 'row' });
    const name = element('span', { id: 'name-' + n, class: 'port-name' });
    const wan = element('span', { class: 'badge', id: 'wan-' + n, hidden: '' }, 'WAN');
    const mark = element('span', { class: 'pending-mark', id: 'mark-' + n, hidden: '' },
                         'Not applied');
    const notes = element('ul', { class: 'port-notes', id: 'notes-' + n });
    th.append(name, ' ', wan, ' ', mark, notes);

    const enable = element('input', { type: 'checkbox', id: 'enable-' + n });
    const forward = element('select', {
      id: 'forward-' + n, 'aria-describedby': 'forward-err-' + n + ' notes-' + n,
    });
    for (const kind of FORWARD_KINDS)
      forward.append(element('option', { value: kind.value }, kind.label));
    const forwardError = element('span', { id: 'forward-err-' + n, class: 'field-error' });
    const shared = element('span', { id: 'shared-' + n, class: 'shared-note' });
    const tag = element('input', {
      type: 'checkbox', id: 'tag-' + n, 'aria-describedby': shared.id,
    });
    const vid = element('input', {
      type: 'text', id: 'vid-' + n, inputmode: 'numeric', autocomplete: 'off', size: '5',
      maxlength: '8', 'aria-describedby': 'vid-err-' + n + ' ' + shared.id,
    });
    const vidError = element('span', { id: 'vid-err-' + n, class: 'field-error' });

    const cells = [
      cellParts(enable, 'On'),
      [...cellParts(forward, 'Forwarding'), forwardError],
      cellParts(tag, 'Tagged'),
      [...cellParts(vid, 'VLAN id'), vidError, shared],
    ].map((parts) => {
      const td = element('td');
      td.append(...parts);
      return td;
    });
    tr.append(th, ...cells);
    const radio = radioOf(n);
    (radio ? groups.find((g) => g.radio === radio) : groups[0]).tbody.append(tr);

    const row = {
      slot: n, tr, name, wan, mark, notes, enable, forward, forwardError, tag, vid, vidError,
      shared,
      // The port's own Tagged and VLAN id while it shows the NAT ports' shared ones, and its
      // own VLAN id while it shows the untagged bridge VLAN's.
      own: null,
      ownVid: null,
    };
    enable.addEventListener('change', () => {
      if (!enable.checked)
        clearRowErrors(row);
      controlsChanged();
      view.onMistakes();
    });
    // Checked when it is left; a mark goes as soon as the text is right.
    vid.addEventListener('input', () => {
      if (row.vid.getAttribute('aria-invalid') && !checkVid(row.vid.value).error)
        setFieldError(row.vid, row.vidError, '');
      controlsChanged();
      view.onMistakes();
    });
    vid.addEventListener('change', () => {
      checkRowVid(row);
      controlsChanged();
      view.onMistakes();
    });
    tag.addEventListener('change', () => controlsChanged());
    forward.addEventListener('change', () => {
      setFieldError(row.forward, row.forwardError, '');
      controlsChanged();
      view.onMistakes();
    });
    rows.push(row);
  }
}

// A VLAN id left with a mistake is marked at once; a right one is written as it is sent.
function checkRowVid(row) {
  if (!row.enable.checked || sharesNatVlan(row) || sharesUntaggedVlan(row))
    return;
  const checked = checkVid(row.vid.value);
  setFieldError(row.vid, row.vidError, checked.error || '');
  if (!checked.error && row.vid.value !== checked.value)
    row.vid.value = checked.value;
}

// The WAN row carries the NAT ports' VLAN id and Tagged, the first untagged bridge port the
// untagged bridge VLAN's id: a change on one row can show on others.
export function controlsChanged() {
  rows.forEach(updateRowControls);
  updateNatText();
  view.onChange();
}

function labelRow(row, portName, isWan) {
  const prefix = portName + (isWan ? ' (WAN)' : '');
  const labels = row.tr.querySelectorAll('label.visually-hidden');
  const texts = ['on', 'forwarding', 'tagged', 'VLAN id'];
  labels.forEach((label, i) => { label.textContent = prefix + ' ' + texts[i]; });
}

export function isWanRow(row) {
  return view.state !== null && row.slot === view.state.wanSlot;
}

function wanRow() {
  return rows.find(isWanRow);
}

// The name the page gives a port in lists: "port1 (WAN)".
export function portLabel(slot) {
  const name = displayName(view.state.facts, slot);
  return slot === view.state.wanSlot ? name + ' (WAN)' : name;
}

// The NAT ports' one VLAN: the WAN port's VLAN id (0 when it is off or there is none) and its
// Tagged; without a WAN port, the Tagged of the NAT line above the table.
export function natVlan() {
  const wan = wanRow();
  if (!wan)
    return { vid: '0', tagged: $('nat-tag').checked };
  if (!wan.enable.checked)
    return { vid: '0', tagged: wan.tag.checked };
  // As the WAN row will send it, so that " 07 " shows and counts as 7.
  return { vid: checkVid(wan.vid.value).value || wan.vid.value.trim(), tagged: wan.tag.checked };
}

export function sharesNatVlan(row) {
  return row.enable.checked && row.forward.value === rules.NAT && !isWanRow(row);
}

function untaggedBridge(row) {
  return row.enable.checked && row.forward.value === rules.BRIDGE && !row.tag.checked;
}

// The router keeps one untagged bridge VLAN, with the VLAN id of its lowest port: the other
// untagged bridge ports show that id and cannot set one of their own.
export function untaggedLead() {
  return rows.find(untaggedBridge);
}

export function sharesUntaggedVlan(row) {
  return untaggedBridge(row) && untaggedLead() !== row;
}

function leadVid() {
  const lead = untaggedLead();
  return checkVid(lead.vid.value).value || lead.vid.value.trim();
}

// The controls of a port that is off are not sent, so they are not offered either; the WAN
// port's Tagged is sent in any case because it decides the NAT ports' tagging. A NAT port
// shows the NAT ports' shared VLAN id and Tagged, which it cannot change on its own.
function updateRowControls(row) {
  const on = row.enable.checked;
  const shares = sharesNatVlan(row);
  if (shares && !row.own) {
    row.own = { tagged: row.tag.checked, vid: row.vid.value };
    setFieldError(row.vid, row.vidError, '');
  } else if (!shares && row.own) {
    row.tag.checked = row.own.tagged;
    row.vid.value = row.own.vid;
    row.own = null;
  }
  const follows = sharesUntaggedVlan(row);
  if (follows && row.ownVid === null) {
    row.ownVid = row.vid.value;
    setFieldError(row.vid, row.vidError, '');
  } else if (!follows && row.ownVid !== null) {
    row.vid.value = row.ownVid;
    row.ownVid = null;
  }
  row.forward.disabled = !on;
  row.vid.disabled = !on;
  row.vid.readOnly = shares || follows;
  row.tag.disabled = shares || (!on && !isWanRow(row));
  row.shared.textContent = '';
  if (shares) {
    const nat = natVlan();
    row.tag.checked = nat.tagged;
    row.vid.value = nat.vid;
    row.shared.textContent = 'The NAT ports\' VLAN (' + natSource() + ').';
  } else if (follows) {
    row.vid.value = leadVid();
    row.shared.textContent = 'The one untagged bridge VLAN: its VLAN id is set on ' +
                             displayName(view.state.facts, untaggedLead().slot) +
                             ', its first port.';
  } else if (isWanRow(row)) {
    row.shared.textContent = 'Also the NAT ports\' VLAN id and Tagged.';
  } else if (on && row.forward.value === rules.BRIDGE && wanJoinsBridges()) {
    row.shared.textContent = 'An apply puts ' + portLabel(view.state.wanSlot) +
                             ' in it too (operation mode 0).';
  }
}

function wanJoinsBridges() {
  return rules.modeOf(view.state.opMode) === 'gateway' && rules.hasWanRow(view.state.wanSlot);
}

function natSource() {
  const wan = wanRow();
  if (!wan)
    return 'VLAN id 0: operation mode ' + view.state.opMode + ' has no WAN port';
  const name = displayName(view.state.facts, wan.slot);
  return wan.enable.checked ? 'set on ' + name + ', the WAN port'
                            : 'VLAN id 0 while ' + name + ', the WAN port, is off';
}

function askingRows() {
  return rows.filter((r) => r.enable.checked && r.forward.value === rules.UNKNOWN);
}

// Ports whose forwarding the reports leave open, said at load above the table, with the answer
// most of them have: NAT, as they carry the NAT ports' VLAN. The button stays the same element,
// so that a click on it survives the check of a field it takes the focus from.
function renderAskNote() {
  const asking = askingRows();
  $('ask-note').hidden = asking.length === 0;
  if (asking.length === 0)
    return;
  const names = asking.map((r) => portLabel(r.slot));
  const list = names.length === 1 ? names[0]
    : names.slice(0, -1).join(', ') + ' and ' + names[names.length - 1];
  const opMode = view.state.opMode;
  const each = names.length === 1 ? 'it' : 'each';
  $('ask-text').textContent = rules.modeOf(opMode) === 'gateway'
    ? 'The router reports the forwarding of ' + list + ' as unknown. Choose NAT or Bridge for ' +
      each + ', or '
    : 'The router does not report NAT or Bridge in operation mode ' + opMode + ': ' + list +
      (names.length === 1 ? ' has' : ' have') + ' the NAT ports\' VLAN and may be either. ' +
      'Choose for ' + each + ', or ';
  $('take-nat').textContent = names.length === 1 ? 'Take it as NAT' : 'Take them as NAT';
}

function takeAsNat() {
  for (const row of askingRows()) {
    setForward(row, rules.NAT, '');
    setFieldError(row.forward, row.forwardError, '');
  }
  rows.forEach(updateRowControls);
  updateNatText();
  view.onChange();
  view.onMistakes();
  $('ports-title').focus();
}

function updateNatText() {
  const nat = natVlan();
  const wan = wanRow();
  let text = 'NAT ports share one VLAN: VLAN id ' + (nat.vid || '(none)') + ', ' +
             (nat.tagged ? 'tagged' : 'untagged') + '. ';
  if (!wan)
    text += 'Operation mode ' + view.state.opMode + ' has no WAN port, so the router gives NAT ' +
            'ports VLAN id 0; their Tagged is set here.';
  else
    text += 'The router gives every NAT port the VLAN id and Tagged of ' +
            displayName(view.state.facts, wan.slot) + ', the WAN port' +
            (wan.enable.checked ? '.' : ', and VLAN id 0 while it is off.');
  $('nat-text').textContent = text;
  $('nat-text').hidden = !rows.some((r) => r.enable.checked && r.forward.value === rules.NAT);
  $('bridge-wan-rule').textContent = wanJoinsBridges()
    ? ' In operation mode 0 the router puts the WAN port, ' +
      displayName(view.state.facts, view.state.wanSlot) + ', into every bridge VLAN as well.'
    : '';
  $('nat-tag-line').hidden = Boolean(wan);
  renderAskNote();
}

export function setForward(row, kind, reported) {
  let unknown = row.forward.querySelector('option[value="' + rules.UNKNOWN + '"]');
  if (kind !== rules.UNKNOWN) {
    if (unknown)
      unknown.remove();
    row.forward.value = kind;
    return;
  }
  if (!unknown) {
    unknown = element('option', { value: rules.UNKNOWN });
    row.forward.prepend(unknown);
  }
  unknown.textContent = reported ? 'Unknown (' + reported + '): choose' : 'Not reported: choose';
  row.forward.value = rules.UNKNOWN;
}

function membershipText(m) {
  return 'VLAN ' + m.vid + ', ' + (m.forward || 'no forwarding reported') + ', ' +
         (m.tagged ? 'tagged' : 'untagged');
}

function renderRow(row) {
  const { facts, slots } = view.state;
  const slot = slots[row.slot];
  const derived = view.state.derived.rows[row.slot];
  const isWan = isWanRow(row);
  const portName = displayName(facts, row.slot);
  row.name.textContent = portName;
  row.wan.hidden = !isWan;
  row.tr.classList.toggle('wan', isWan);
  labelRow(row, portName, isWan);

  row.own = null;
  row.ownVid = null;
  row.enable.checked = derived.on;
  const first = slot.memberships[0];
  setForward(row, derived.forward, first && first.forward !== 'Bridge' ? first.forward : '');
  row.tag.checked = derived.tagged;
  row.vid.value = derived.vid;
  clearRowErrors(row);

  row.notes.replaceChildren();
  if (derived.ask)
    row.notes.append(element('li', { class: 'ask' }, derived.ask));
  if (slot.memberships.length > 1) {
    const note = element('li', {}, 'In ' + slot.memberships.length + ' VLANs: ' +
                         slot.memberships.map(membershipText).join('; ') +
                         '. Applying keeps the first.');
    note.classList.add('memberships');
    row.notes.append(note);
  }
  for (const text of derived.notes)
    row.notes.append(element('li', {}, text));
  // An empty table lists no slot at all, and the WAN slot may end before its first piece;
  // otherwise a missing slot is worth a word.
  if (!slot.listed && !isWan && slots.some((other) => other && other.listed))
    row.notes.append(element('li', {}, 'Not listed in the router\'s report.'));
  const radio = radioOf(row.slot);
  if (radio && !radioAnswers(facts, radio))
    row.notes.append(element('li', {}, radioName(facts, radio) + ') does not answer.'));
}

// A radio that answers shows its rows; a silent one folds them (one click opens them), unless
// one of them is in a VLAN or asks something.
function renderGroups() {
  const { facts } = view.state;
  for (const group of groups) {
    if (!group.radio)
      continue;
    const answers = radioAnswers(facts, group.radio);
    group.head.querySelector('.group-name').textContent =
      radioName(facts, group.radio) + '): ' + (answers ? 'answers' : 'does not answer');
    const busy = rows.some((row) => radioOf(row.slot) === group.radio &&
                                    (row.enable.checked || view.state.derived.rows[row.slot].ask));
    setFolded(group, !answers && !busy);
  }
}

export function renderTable() {
  $('nat-tag').checked = view.state.derived.natTagged;
  for (const row of rows)
    renderRow(row);
  // NAT rows show the WAN row's values: every row is rendered before any is updated.
  rows.forEach(updateRowControls);
  updateNatText();
  renderGroups();
  renderOverview();
}

// The row as it would be sent: on, forward, tagged, vid (a NAT port's the NAT ports' shared).
export function shownRow(row) {
  const on = row.enable.checked;
  const own = checkVid(row.vid.value).value || row.vid.value.trim();
  const follows = sharesUntaggedVlan(row);
  return { on, forward: row.forward.value, tagged: row.tag.checked,
           vid: on ? (sharesNatVlan(row) ? natVlan().vid : follows ? leadVid() : own) : '',
           sharedVid: follows };
}

// Puts a row's controls to values the user chose earlier ({on, forward, tagged, vid}).
export function setRow(row, values, unfold = true) {
  row.own = null;
  row.ownVid = null;
  row.enable.checked = values.on;
  if (values.forward === rules.UNKNOWN)
    setForward(row, rules.UNKNOWN, '');
  else
    setForward(row, values.forward, '');
  row.tag.checked = values.tagged;
  if (values.on)
    row.vid.value = values.vid;
  if (unfold)
    unfoldRow(row);
}

// After setRow on several rows: the NAT rows take the WAN row's VLAN again.
export function settleRows() {
  rows.forEach(updateRowControls);
  updateNatText();
}

export function setFieldError(field, message, text) {
  message.textContent = text;
  if (text)
    field.setAttribute('aria-invalid', 'true');
  else
    field.removeAttribute('aria-invalid');
}

export function clearRowErrors(row) {
  setFieldError(row.vid, row.vidError, '');
  setFieldError(row.forward, row.forwardError, '');
}

// The VLAN id as the module should get it, or the reason it may not be sent.
export function checkVid(text) {
  const trimmed = text.trim();
  if (trimmed === '')
    return { error: 'Enter a VLAN id from ' + VID_MIN + ' to ' + VID_MAX + '.' };
  if (/^[0-9]+([\s,;]+[0-9]+)+$/.test(trimmed))
    return { error: 'One VLAN id per port: on this router each port is in one VLAN. Enter one ' +
                    'number from ' + VID_MIN + ' to ' + VID_MAX + '.' };
  if (!/^[0-9]+$/.test(trimmed))
    return { error: 'A VLAN id is a whole number from ' + VID_MIN + ' to ' + VID_MAX + '.' };
  const value = Number(trimmed);
  if (value < VID_MIN || value > VID_MAX)
    return {
      error: 'VLAN id ' + trimmed + ' is out of range: use ' + VID_MIN + ' to ' + VID_MAX + '.',
    };
  return { value: String(value) };
}

// The VLANs as the reports show them, each with its kind, VLAN id and member ports; a port in
// several says that an apply keeps the first. Only what the reports show: the mode-0 rule that
// puts the WAN port into every bridge VLAN an apply writes stands at the port settings.
function renderOverview() {
  const list = $('overview');
  list.replaceChildren();
  const { slots } = view.state;
  const vlans = rules.reportedVlans(view.state);
  $('overview-empty').hidden = vlans.length > 0;
  list.hidden = vlans.length === 0;
  for (const vlan of vlans) {
    const li = element('li');
    const members = vlan.members.filter((m) => !m.derived).map((m) => {
      const all = slots[m.slot].memberships;
      const keeps = all.length > 1
        ? ' (in ' + all.length + ' VLANs; an apply keeps VLAN ' + all[0].vid + ')' : '';
      return portLabel(m.slot) + ' ' + (m.tagged ? 'tagged' : 'untagged') + keeps;
    });
    li.append(element('span', { class: 'vlan-id' }, 'VLAN ' + vlan.vid),
              ' ', element('span', { class: 'vlan-kind' }, vlan.forward || 'forwarding not reported'),
              ': ', element('span', { class: 'vlan-members' }, members.join(', ')));
    list.append(li);
  }
  // More VLANs than fit scroll within the list, which the keyboard can then reach.
  if (list.scrollHeight > list.clientHeight + 1)
    list.setAttribute('tabindex', '0');
  else
    list.removeAttribute('tabindex');
}
