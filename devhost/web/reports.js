// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
// Talking to the router: the hooks over HTTP, the three reports read into one state, and the form
// that rules.js derives from them.
import * as rules from './rules.js';

const REQUEST_TIMEOUT_MS = 4000;

// A failure with the host's own message when it sent one; unreachable when no answer came at all.
export class HostError extends Error {
  constructor(message, unreachable = false) {
    super(message);
    this.unreachable = unreachable;
  }
}

// GET for a getter, a form-encoded POST for a setter.
export async function callHook(hook, fields) {
  const controller = new AbortController();
  const timer = setTimeout(() => controller.abort(), REQUEST_TIMEOUT_MS);
  const init = { signal: controller.signal, cache: 'no-store' };
  if (fields) {
    init.method = 'POST';
    init.body = new URLSearchParams(fields);
  }
  let response;
  let text;
  try {
    response = await fetch('/api/' + hook, init);
    text = await response.text();
  } catch (e) {
    const why = e.name === 'AbortError' ? 'no answer within ' + REQUEST_TIMEOUT_MS / 1000 + ' s'
                                        : e.message;
    throw new HostError(hook + ': cannot reach the router (' + why + ')', true);
  } finally {
    clearTimeout(timer);
  }
  let body;
  try {
    body = JSON.parse(text);
  } catch (e) {
    body = undefined;
  }
  if (!response.ok) {
    const message = body && typeof body.error === 'string' ? body.error : text.trim();
    throw new HostError(hook + ' failed (HTTP ' + response.status + '): ' +
                        (message || response.statusText));
  }
  if (body === undefined)
    throw new HostError(hook + ': the reply is not valid JSON');
  return body;
}

function pieceSlot(piece) {
  if (!piece || typeof piece !== 'object')
    return 0;
  for (const key of Object.keys(piece)) {
    const match = /^Enable_(\d+)$/.exec(key);
    const slot = match ? Number(match[1]) : 0;
    if (slot >= 1 && slot <= rules.SLOT_COUNT)
      return slot;
  }
  return 0;
}

// The 802.1Q report: a header object, then one object per slot membership, or one with
// "Enable_N": "0" for a slot in no VLAN. A slot may have several pieces or none at all.
export function parseReport(report) {
  if (!Array.isArray(report) || report.length === 0 || typeof report[0] !== 'object')
    throw new HostError('getVlan8021Q_Config: the reply has no header');
  const header = report[0];
  const slots = [];
  for (let n = 1; n <= rules.SLOT_COUNT; ++n)
    slots[n] = { listed: false, memberships: [] };
  for (const piece of report.slice(1)) {
    const slot = pieceSlot(piece);
    if (slot === 0)
      continue;
    slots[slot].listed = true;
    if (piece['Enable_' + slot] !== '1')
      continue;
    slots[slot].memberships.push({
      vid: piece['vlan_id_' + slot] || '',
      forward: piece['vlan_forward_' + slot] || '',
      tagged: piece['vlan_tag_' + slot] === '1',
    });
  }
  return {
    header,
    opMode: header.opMode,
    wanSlot: Number.parseInt(header.wanPortId, 10),
    slots,
  };
}

// The three reports and the form derived from them.
export async function loadState() {
  const [facts, vlanConfig, report] = await Promise.all([
    callHook('getOtherConfig'),
    callHook('getVlanConfig'),
    callHook('getVlan8021Q_Config'),
  ]);
  const loaded = { facts, vlanEnabled: String(vlanConfig.vlanEnabled), ...parseReport(report) };
  loaded.derived = rules.deriveForm(loaded);
  return loaded;
}

export function displayName(facts, slot) {
  const name = facts['portDisplayName[' + slot + ']'];
  return typeof name === 'string' && name !== '' ? name : 'port position ' + slot;
}

// Which port positions belong to which radio, as getOtherConfig lays them out.
export const RADIOS = [
  { key: 'wlanValid[0]', iface: 'wlan0', firstSlot: 6, lastSlot: 11 },
  { key: 'wlanValid[1]', iface: 'wlan1', firstSlot: 12, lastSlot: 17 },
];

export function radioOf(slot) {
  return RADIOS.find((radio) => slot >= radio.firstSlot && slot <= radio.lastSlot);
}

export function radioAnswers(facts, radio) {
  return Number(facts[radio.key]) === 1;
}

// A radio is named like its ports ("wlan1"); the interface the router asks counts from 0.
export function radioName(facts, radio) {
  return 'Radio ' + displayName(facts, radio.firstSlot) + ' (interface ' + radio.iface;
}
