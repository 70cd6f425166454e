// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
// The port settings as the router's own model, VLANs by ports: the one NAT VLAN, the tagged
// bridge VLANs, the one untagged bridge VLAN, each port in at most one of them. A view over the
// port rows: a tick here sets the port's row, which is what Apply sends.
import * as rules from './rules.js';
import { RADIOS, displayName, radioOf } from './reports.js';
import {
  checkVid, controlsChanged, element, isWanRow, natVlan, portLabel, rows, setForward,
  untaggedLead, view,
} from './ports.js';

const $ = (id) => document.getElementById(id);

// Tagged bridge VLANs added with Add VLAN that no port holds yet, by VLAN id.
let added = [];
// Radios whose ports stand as columns of their own; folded, a radio is one column.
const opened = new Set();

// The VLAN a row holds now: {kind: 'nat' | 'tagged' | 'untagged', vid}, or null.
function vlanOf(row) {
  if (!row.enable.checked)
    return null;
  if (row.forward.value === rules.NAT)
    return { kind: 'nat' };
  if (row.forward.value !== rules.BRIDGE)
    return null;
  if (!row.tag.checked)
    return { kind: 'untagged' };
  return { kind: 'tagged', vid: checkVid(row.vid.value).value || row.vid.value.trim() };
}

function sameVlan(a, b) {
  return a !== null && a.kind === b.kind && (a.kind !== 'tagged' || a.vid === b.vid);
}

// The VLANs of the form, in the order the router writes them.
function vlans() {
  const list = [{ kind: 'nat' }];
  for (const row of rows) {
    const vlan = vlanOf(row);
    if (vlan && vlan.kind === 'tagged' && !list.some((v) => sameVlan(v, vlan)))
      list.push(vlan);
  }
  for (const vid of added)
    if (!list.some((v) => v.kind === 'tagged' && v.vid === vid))
      list.push({ kind: 'tagged', vid });
  list.push({ kind: 'untagged' });
  return list;
}

function vlanName(vlan) {
  if (vlan.kind === 'nat')
    return 'NAT VLAN ' + natVlan().vid;
  if (vlan.kind === 'tagged')
    return 'Tagged VLAN ' + vlan.vid;
  const lead = untaggedLead();
  return 'Untagged VLAN ' + (lead ? checkVid(lead.vid.value).value || '?' : '(no port yet)');
}

// A port joins a VLAN: its row is set as the router would hold it there.
function join(row, vlan) {
  row.enable.checked = true;
  setForward(row, vlan.kind === 'nat' ? rules.NAT : rules.BRIDGE, '');
  if (vlan.kind !== 'nat')
    row.tag.checked = vlan.kind === 'tagged';
  if (vlan.kind === 'tagged')
    row.vid.value = vlan.vid;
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

function cell(row, vlan) {
  const td = element('td');
  const name = portLabel(row.slot) + ' in ' + vlanName(vlan);
  if (wanByRule(row, vlan)) {
    td.append(element('span', { class: 'by-rule', title: 'An apply puts ' +
                                portLabel(row.slot) + ' in it too (operation mode 0)' },
                      'by rule'));
    return td;
  }
  const box = element('input', { type: 'checkbox', 'aria-label': name });
  box.checked = sameVlan(vlanOf(row), vlan);
  box.addEventListener('change', () => {
    if (box.checked)
      join(row, vlan);
    else
      leave(row);
  });
  td.append(box);
  return td;
}

function foldedCell(radio, vlan) {
  const members = rows.filter((r) => radioOf(r.slot) === radio && sameVlan(vlanOf(r), vlan));
  return element('td', { class: 'radio-fold' }, members.length ? members.length + ' of 6' : '');
}

export function renderMatrix() {
  const table = $('matrix');
  if (!view.state || rows.length === 0)
    return;
  const focused = document.activeElement && table.contains(document.activeElement)
    ? document.activeElement.getAttribute('aria-label') : null;
  const head = element('tr');
  head.append(element('th', { scope: 'col' }, 'VLAN'));
  const columns = [];
  for (const row of rows) {
    const radio = radioOf(row.slot);
    if (radio && row.slot === radio.firstSlot) {
      // One column for the radio, its ports' columns beside it once opened (on a phone the
      // radio stays one column; its ports are set in the rows below).
      const isOpen = opened.has(radio);
      const name = displayName(view.state.facts, radio.firstSlot);
      columns.push({ radio, open: isOpen });
      const th = element('th', { scope: 'col', class: 'radio-fold' + (isOpen ? ' opened' : '') });
      const button = element('button', { type: 'button', class: 'secondary fold',
                                         'aria-expanded': 'false' }, name + '…');
      button.setAttribute('aria-label', 'Show the columns of ' + name + '\'s ports');
      button.addEventListener('click', () => {
        opened.add(radio);
        renderMatrix();
        table.querySelector('th.radio-col')?.focus();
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
      if (row.slot === radio.firstSlot)
        th.setAttribute('tabindex', '-1');
    }
    head.append(th);
  }
  const body = element('tbody');
  for (const vlan of vlans()) {
    const tr = element('tr');
    tr.append(element('th', { scope: 'row' }, vlanName(vlan)));
    for (const column of columns) {
      const td = column.row ? cell(column.row, vlan) : foldedCell(column.radio, vlan);
      if (column.row && column.radio)
        td.classList.add('radio-col');
      if (!column.row && column.open)
        td.classList.add('opened');
      tr.append(td);
    }
    body.append(tr);
  }
  const thead = element('thead');
  thead.append(head);
  table.replaceChildren(thead, body);
  if (focused)
    table.querySelector('[aria-label="' + focused + '"]')?.focus();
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
  added.push(checked.value);
  field.value = '';
  renderMatrix();
}

export function resetMatrix() {
  added = [];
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
