// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
// The port settings as the router's own model, VLANs by ports: the one NAT VLAN, the tagged
// bridge VLANs, the one untagged bridge VLAN, each port in at most one of them, each VLAN with its
// VLAN id. An editor over the port rows: a tick or a VLAN id here sets the ports' rows, from which
// rules.js derives what Apply sends.
import * as rules from './rules.js';
import { RADIOS, displayName, radioOf } from './reports.js';
import {
  checkVid, controlsChanged, element, isWanRow, natVlan, portLabel, rows, setFieldError, setRow,
  shownRow, untaggedLead, view,
} from './ports.js';
import { bringClearOfBar } from './status.js';

const $ = (id) => document.getElementById(id);

// The tagged bridge VLANs' rows, in the order they first stood on the page since the settings
// were read: a VLAN keeps its row while edited, also once no port is left in it (an apply then
// drops it), so that a row never moves under the pointer and every tick can be taken back where
// it was made. Each {kind: 'tagged', vid, reported, kept}: reported, read from the router; kept,
// added with Add VLAN or standing when the grid was edited. A VLAN that only a port's row below
// made (its VLAN id typed there) goes again once no port is in it, so that the ids a field held
// while typed leave no rows.
let tagged = [];
// The untagged bridge VLAN's id as read ('' if there was none): emptied, it keeps its row and
// an apply removes it; a port put back in it gets that id again.
let untaggedReported = '';
// Radios whose ports stand as columns of their own; folded, a radio is one column.
const opened = new Set();
// VLAN ids typed in the grid that the router cannot take, by VLAN: {text, error}. They stay at
// their field until corrected; the rows keep the VLAN id they had.
const refused = new Map();

// The VLAN a port's values put it in ({on, forward, tagged, vid}, as shownRow gives them):
// {kind: 'nat' | 'tagged' | 'untagged', vid}, or null.
function vlanOfValues(values) {
  if (!values.on)
    return null;
  if (values.forward === rules.NAT)
    return { kind: 'nat' };
  if (values.forward !== rules.BRIDGE)
    return null;
  if (!values.tagged)
    return { kind: 'untagged' };
  return { kind: 'tagged', vid: checkVid(values.vid).value || values.vid.trim() };
}

function vlanOf(row) {
  return vlanOfValues(shownRow(row));
}

// What the port's pending change is measured against: the router's report, or while an apply
// is under way what it sent.
function baseValues(row) {
  return view.base ? view.base.rows[row.slot] : view.state.derived.rows[row.slot];
}

function sameVlan(a, b) {
  return a !== null && a.kind === b.kind && (a.kind !== 'tagged' || a.vid === b.vid);
}

// The VLANs' rows: the NAT VLAN, the tagged VLANs in the order they came, the untagged VLAN.
function vlans() {
  tagged = tagged.filter((v) => v.reported || v.kept || members(v).length > 0);
  for (const row of rows) {
    const vlan = vlanOf(row);
    if (vlan && vlan.kind === 'tagged' && !tagged.some((v) => sameVlan(v, vlan)))
      tagged.push({ ...vlan, reported: false, kept: false });
  }
  return [{ kind: 'nat' }, ...tagged, { kind: 'untagged' }];
}

function members(vlan) {
  return rows.filter((r) => sameVlan(vlanOf(r), vlan));
}

function vlanName(vlan) {
  if (vlan.kind === 'nat')
    return 'NAT VLAN ' + natVlan().vid;
  if (vlan.kind === 'tagged')
    return 'Tagged VLAN ' + vlan.vid;
  const lead = untaggedLead();
  return 'Untagged VLAN ' + (lead ? checkVid(lead.vid.value).value || '?'
                                  : untaggedReported || '(no port yet)');
}

function vlanKey(vlan) {
  return vlan.kind === 'tagged' ? 'tagged ' + vlan.vid : vlan.kind;
}

function wanRowOf() {
  return rows.find(isWanRow);
}

// Where a VLAN's id is set: the WAN row for the NAT VLAN (NAT ports take its VLAN id), the first
// untagged bridge port for the untagged VLAN, every member for a tagged one. Null where the router
// fixes the id (NAT VLAN 0 without a WAN port or while it is off) or no port holds the VLAN yet.
function vidRows(vlan) {
  if (vlan.kind === 'nat') {
    const wan = wanRowOf();
    return wan && wan.enable.checked && wan.forward.value === rules.NAT ? [wan] : null;
  }
  if (vlan.kind === 'untagged') {
    const lead = untaggedLead();
    return lead ? [lead] : null;
  }
  return members(vlan);
}

function shownVid(vlan) {
  if (vlan.kind === 'nat')
    return natVlan().vid;
  if (vlan.kind === 'tagged')
    return vlan.vid;
  const lead = untaggedLead();
  return lead ? checkVid(lead.vid.value).value || lead.vid.value.trim() : '';
}

function vidFieldName(vlan) {
  return vlan.kind === 'nat' ? 'VLAN id of the NAT VLAN'
    : vlan.kind === 'tagged' ? 'VLAN id of tagged VLAN ' + vlan.vid
    : 'VLAN id of the untagged VLAN';
}

// A VLAN id left in the grid: checked as the rows check theirs, and a tagged VLAN may not take
// the id of another; a right one goes to the rows that hold it.
function setVlanVid(vlan, field) {
  const key = vlanKey(vlan);
  const checked = checkVid(field.value);
  let error = checked.error;
  if (!error && vlan.kind === 'tagged' && checked.value !== vlan.vid &&
      vlans().some((v) => v.kind === 'tagged' && v.vid === checked.value))
    error = 'Tagged VLAN ' + checked.value + ' is there already: each tagged VLAN has an id of ' +
            'its own.';
  if (error) {
    refused.set(key, { text: field.value, error });
    // Marked at once, also while a press elsewhere holds the grid's redraw back.
    field.setAttribute('aria-invalid', 'true');
    $(field.getAttribute('aria-describedby')).textContent = error;
    renderMatrix();
    view.onMistakes();
    return;
  }
  refused.delete(key);
  for (const row of vidRows(vlan)) {
    row.vid.value = checked.value;
    setFieldError(row.vid, row.vidError, '');
  }
  // The VLAN keeps its row under its new id (the cells drawn for it stay right until the grid
  // is drawn again).
  if (vlan.kind === 'tagged')
    vlan.vid = checked.value;
  controlsChanged();
  view.onMistakes();
  renderMatrix();
}

// The VLAN's row head: its kind, its VLAN id (a field where it can be set) and, for the NAT VLAN,
// whether its ports send tagged frames.
function vlanHead(vlan, index) {
  const th = element('th', { scope: 'row' });
  const kind = vlan.kind === 'nat' ? 'NAT VLAN' : vlan.kind === 'tagged' ? 'Tagged VLAN'
                                                                           : 'Untagged VLAN';
  th.append(element('span', { class: 'vlan-kind' }, kind), ' ');
  const setOn = vidRows(vlan);
  if (!setOn || setOn.length === 0) {
    const fixed = vlan.kind !== 'untagged' ? shownVid(vlan)
      : untaggedReported ? untaggedReported + ' (no port)' : '(no port yet)';
    th.append(element('span', { class: 'vlan-fixed' }, fixed));
  } else {
    const errorId = 'matrix-vid-err-' + index;
    const field = element('input', {
      type: 'text', class: 'vlan-vid', inputmode: 'numeric', autocomplete: 'off', size: '4',
      maxlength: '8', 'aria-label': vidFieldName(vlan), 'aria-describedby': errorId,
    });
    const error = element('span', { class: 'field-error', id: errorId });
    const wrong = refused.get(vlanKey(vlan));
    field.value = wrong ? wrong.text : shownVid(vlan);
    if (wrong) {
      field.setAttribute('aria-invalid', 'true');
      error.textContent = wrong.error;
    }
    field.addEventListener('change', () => setVlanVid(vlan, field));
    field.addEventListener('keydown', (event) => {
      if (event.key === 'Enter') {
        event.preventDefault();
        setVlanVid(vlan, field);
      }
    });
    th.append(field, error);
  }
  if (vlan.kind === 'nat')
    th.append(natTagged());
  const note = emptyNote(vlan);
  if (note)
    th.append(element('span', { class: 'vlan-note' }, note));
  return th;
}

// A VLAN left without a port keeps its row, so that a port can be put back where it was.
function emptyNote(vlan) {
  if (vlan.kind === 'nat' || members(vlan).length > 0)
    return '';
  const reported = vlan.kind === 'tagged' ? vlan.reported : untaggedReported;
  if (reported)
    return 'No port left: an apply removes it.';
  return vlan.kind === 'tagged' ? 'No port yet: stored once a port is in it.' : '';
}

// The NAT ports' Tagged: the WAN port's, or without a WAN port the page's own NAT line.
function natTagged() {
  const wan = wanRowOf();
  const source = wan ? wan.tag : $('nat-tag');
  const label = element('label', { class: 'check nat-tagged' });
  const box = element('input', { type: 'checkbox', 'aria-label': 'NAT VLAN tagged' });
  box.checked = source.checked;
  box.addEventListener('change', () => {
    source.checked = box.checked;
    controlsChanged();
  });
  label.append(box, element('span', { 'aria-hidden': 'true' }, 'tagged'));
  return label;
}

// A port joins a VLAN: its row is set as the router would hold it there, its own values from
// a time it was a NAT port or followed the untagged VLAN's id dropped.
function join(row, vlan) {
  setRow(row, {
    on: true,
    forward: vlan.kind === 'nat' ? rules.NAT : rules.BRIDGE,
    tagged: vlan.kind === 'nat' ? row.tag.checked : vlan.kind === 'tagged',
    vid: vlan.kind === 'tagged' ? vlan.vid
      : vlan.kind !== 'untagged' ? row.vid.value
      : untaggedLead() ? shownVid(vlan) : untaggedReported || row.vid.value,
  }, false);
  controlsChanged();
}

function leave(row) {
  row.enable.checked = false;
  controlsChanged();
}

// In operation mode 0 an apply puts the WAN port into every bridge VLAN it writes.
function wanByRule(row, vlan) {
  return isWanRow(row) && vlan.kind !== 'nat' && rules.modeOf(view.state.opMode) === 'gateway' &&
         !sameVlan(vlanOf(row), vlan);
}

// The port's name within its cell: shown on a phone, where each VLAN is a card of port chips.
function chipName(text) {
  return element('span', { class: 'chip-name', 'aria-hidden': 'true' }, text);
}

// In modes that report no forwarding, what the page took a port's to be: 'unknown' (it has the
// NAT ports' VLAN and may be either), 'bridge' (its VLAN is not the NAT ports') or 'nat' (VLAN
// id 0 while the WAN port is off).
function derivedForward(row) {
  const mode = rules.modeOf(view.state.opMode);
  const derived = view.state.derived.rows[row.slot];
  if (mode === 'gateway' || mode === 'noWan' || !derived.on)
    return '';
  return derived.forward === rules.UNKNOWN ? 'unknown'
    : derived.forward === rules.BRIDGE ? 'bridge' : 'nat';
}

// The same while the port is as read; once set here, its forwarding is the user's.
function unreportedForward(row) {
  const derived = view.state.derived.rows[row.slot];
  return rules.rowTouched(derived, shownRow(row), isWanRow(row)) ? '' : derivedForward(row);
}

// A cell whose tick differs from what the router holds (or, while an apply is under way, from
// what it sent) says so: '+' the port joins the VLAN on apply, '−' it leaves it; '?' the
// router does not report the port's forwarding. Marked by a sign and a dashed outline, and
// described in words, never by colour alone; the marks take no room, so nothing moves.
function markCell(td, box, mark) {
  td.classList.add('marked');
  td.dataset.mark = mark.sign;
  box.setAttribute('aria-describedby', mark.note);
}

const JOINS = { sign: '+', note: 'matrix-joins' };
const LEAVES = { sign: '\u2212', note: 'matrix-leaves' };
const UNREPORTED = { sign: '?', note: 'matrix-unreported' };

function cell(row, vlan) {
  const td = element('td', { 'data-slot': String(row.slot) });
  const name = portLabel(row.slot) + ' in ' + vlanName(vlan);
  // The report never shows the WAN port in a bridge VLAN in operation mode 0, so the cell says
  // what an apply does, not what the router holds.
  if (wanByRule(row, vlan)) {
    const rule = element('span', {
      class: 'by-rule chip',
      title: 'An apply puts ' + portLabel(row.slot) + ' in it (operation mode 0); the report ' +
             'does not show whether it is there now',
    });
    rule.append(chipName(portLabel(row.slot) + ': '), 'on apply');
    td.append(rule);
    return td;
  }
  const chip = element('label', { class: 'chip' });
  const box = element('input', { type: 'checkbox', 'aria-label': name });
  const now = sameVlan(vlanOf(row), vlan);
  const was = sameVlan(vlanOfValues(baseValues(row)), vlan);
  box.checked = now;
  const unreported = unreportedForward(row);
  if (now !== was)
    markCell(td, box, now ? JOINS : LEAVES);
  else if (unreported === 'unknown' && vlan.kind === 'nat') {
    // It has the NAT ports' VLAN: in it if it is a NAT port, which the router does not say.
    box.indeterminate = true;
    markCell(td, box, UNREPORTED);
  } else if ((unreported === 'bridge' || unreported === 'nat') && now)
    markCell(td, box, UNREPORTED);
  box.addEventListener('change', () => {
    // Every row standing now stays, so that this tick can be taken back where it was made.
    for (const v of tagged)
      v.kept = true;
    if (box.checked)
      join(row, vlan);
    else
      leave(row);
  });
  chip.append(box, chipName(portLabel(row.slot)));
  td.append(chip);
  return td;
}

function foldedCell(radio, vlan) {
  const members = rows.filter((r) => radioOf(r.slot) === radio && sameVlan(vlanOf(r), vlan));
  const td = element('td', { class: 'radio-fold' });
  const changed = rows.some((r) => radioOf(r.slot) === radio &&
                                   sameVlan(vlanOf(r), vlan) !==
                                   sameVlan(vlanOfValues(baseValues(r)), vlan));
  if (members.length || changed) {
    const count = element('span', { class: 'chip' });
    count.append(chipName(displayName(view.state.facts, radio.firstSlot) + ': '),
                 members.length + ' of 6');
    if (changed) {
      td.classList.add('marked');
      td.dataset.mark = '*';
      count.append(element('span', { class: 'visually-hidden' }, ' (changed, not applied)'));
    }
    td.append(count);
  }
  return td;
}

// A field left by pressing on another control of the grid redraws the grid only once the press
// is over, so that the press still reaches the control it began on.
let pressed = false;
let drawLater = false;
document.addEventListener('pointerdown', () => { pressed = true; }, true);
for (const type of ['pointerup', 'pointercancel'])
  document.addEventListener(type, () => {
    pressed = false;
    if (drawLater) {
      drawLater = false;
      setTimeout(renderMatrix, 0);
    }
  }, true);

export function renderMatrix() {
  const table = $('matrix');
  if (!view.state || rows.length === 0)
    return;
  if (pressed) {
    drawLater = true;
    return;
  }
  // The focus stays where it was: on the control of the same name, or, where a VLAN id changed
  // the names, on the control in the same place.
  const focusable = () => [...table.querySelectorAll('input, button, [tabindex]')];
  const active = document.activeElement;
  const focusedAt = active && table.contains(active) ? focusable().indexOf(active) : -1;
  const focused = focusedAt >= 0 ? active.getAttribute('aria-label') : null;
  const head = element('tr');
  head.append(element('th', { scope: 'col' }, 'VLAN'));
  const columns = [];
  for (const row of rows) {
    const radio = radioOf(row.slot);
    if (radio && row.slot === radio.firstSlot) {
      // One column for the radio, its ports' columns beside it once opened (on a phone a chip
      // in each VLAN's card, its ports' chips once opened).
      const isOpen = opened.has(radio);
      const name = displayName(view.state.facts, radio.firstSlot);
      columns.push({ radio, open: isOpen });
      const th = element('th', { scope: 'col', class: 'radio-fold' + (isOpen ? ' opened' : '') });
      const button = element('button', { type: 'button', class: 'secondary fold',
                                         'aria-expanded': 'false' }, name + '…');
      button.setAttribute('aria-label', 'Show ' + name + '\'s ports in the grid');
      button.addEventListener('click', () => {
        opened.add(radio);
        renderMatrix();
        // To the radio's first column, or on a phone, where the columns are chips, its first.
        const first = $('matrix-col-' + radio.firstSlot);
        if (first.getClientRects().length) {
          first.focus();
          // The columns opened, down to the last VLAN's row.
          bringClearOfBar(table);
        } else {
          table.querySelector('td[data-slot="' + radio.firstSlot + '"] input')?.focus();
        }
      });
      th.append(button, element('span', { class: 'radio-label' }, name + ' (6)'));
      head.append(th);
    }
    if (radio && !opened.has(radio))
      continue;
    columns.push({ row, radio });
    const th = element('th', { scope: 'col' }, portLabel(row.slot));
    if (radio) {
      th.classList.add('radio-col');
      // Where the focus goes once the radio's columns open.
      if (row.slot === radio.firstSlot) {
        th.setAttribute('tabindex', '-1');
        th.id = 'matrix-col-' + row.slot;
      }
    }
    head.append(th);
  }
  const body = element('tbody');
  vlans().forEach((vlan, index) => {
    const tr = element('tr', { 'data-vlan': vlanKey(vlan) });
    tr.append(vlanHead(vlan, index));
    for (const column of columns) {
      const td = column.row ? cell(column.row, vlan) : foldedCell(column.radio, vlan);
      if (column.row && column.radio)
        td.classList.add('radio-col');
      if (!column.row && column.open)
        td.classList.add('opened');
      tr.append(td);
    }
    body.append(tr);
  });
  const thead = element('thead');
  thead.append(head);
  table.replaceChildren(thead, body);
  renderUnreported();
  if (focusedAt >= 0)
    ((focused && table.querySelector('[aria-label="' + focused + '"]')) ||
     focusable()[focusedAt])?.focus();
}

function addVlan() {
  const field = $('add-vid');
  const checked = checkVid(field.value);
  const there = !checked.error && vlans().some((v) => v.kind === 'tagged' && v.vid === checked.value);
  $('add-vid-error').textContent = checked.error ||
    (there ? 'VLAN ' + checked.value + ' is there already.' : '');
  if (checked.error || there) {
    field.setAttribute('aria-invalid', 'true');
    return;
  }
  field.removeAttribute('aria-invalid');
  const vlan = { kind: 'tagged', vid: checked.value, reported: false, kept: true };
  tagged.push(vlan);
  field.value = '';
  renderMatrix();
  // To the new VLAN's first port, which brings its row into view (on a phone, past the cards).
  $('matrix').querySelector('tr[data-vlan="' + vlanKey(vlan) + '"] input[type="checkbox"]')
    ?.focus();
}

// In modes that report no forwarding, the ports the page marks '?' in the grid, in words; as
// read, so that the line stays put while the ports are set.
function renderUnreported() {
  const note = $('matrix-unreported');
  const list = (kind) => rows.filter((r) => derivedForward(r) === kind)
    .map((r) => portLabel(r.slot));
  const unknown = list('unknown');
  const bridge = list('bridge');
  const parts = [];
  if (unknown.length)
    parts.push(andList(unknown) + (unknown.length === 1 ? ' has' : ' have') + ' the NAT ports\' ' +
               'VLAN and may be NAT or Bridge: shown half ticked in the NAT VLAN; a tick there ' +
               'takes it as NAT');
  if (bridge.length)
    parts.push(andList(bridge) + (bridge.length === 1 ? ' is' : ' are') + ' taken as Bridge, ' +
               'as ' + (bridge.length === 1 ? 'its VLAN is' : 'their VLANs are') + ' not the ' +
               'NAT ports\'');
  const nat = list('nat');
  if (nat.length)
    parts.push(andList(nat) + (nat.length === 1 ? ' is' : ' are') + ' taken as NAT, as VLAN ' +
               'id 0 is the NAT ports\' while the WAN port is off');
  note.hidden = parts.length === 0;
  note.textContent = parts.length === 0 ? '' : 'Marked ?: the router does not report NAT or ' +
    'Bridge in operation mode ' + view.state.opMode + '. ' + parts.join('; ') + '.';
}

function andList(names) {
  return names.length === 1 ? names[0]
    : names.slice(0, -1).join(', ') + ' and ' + names[names.length - 1];
}

export function resetMatrix() {
  tagged = [];
  for (const vlan of vlans())
    vlan.reported = true;
  untaggedReported = untaggedLead() ? shownVid({ kind: 'untagged' }) : '';
  refused.clear();
  opened.clear();
  for (const radio of RADIOS)
    if (rows.some((r) => radioOf(r.slot) === radio && r.enable.checked))
      opened.add(radio);
}

$('add-vlan').addEventListener('click', addVlan);
$('add-vid').addEventListener('keydown', (event) => {
  if (event.key === 'Enter') {
    event.preventDefault();
    addVlan();
  }
});
view.onShown = renderMatrix;
