// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
// What the router's VLAN module does with the 802.1Q form and how it reports the table it made,
// the one place of the page that mirrors the module's rules, in the module's names (slots,
// operation modes). Each function says which hook's behaviour it follows. The page uses it both
// ways: to show the form that rebuilds the stored table from the reports alone, and to tell,
// before an apply, what the router will hold afterwards.
export const SLOT_COUNT = 17;
// The form numbers the kinds; '0' stands for a kind the page does not know.
export const NAT = '1';
export const BRIDGE = '2';
export const UNKNOWN = '0';

export const bit = (slot) => 1 << (slot - 1);

// Both setters convert every field with atoi; the page sends plain decimals only.
export function atoi(text) {
  const match = /^\s*([+-]?\d+)/.exec(text);
  return match ? Number.parseInt(match[1], 10) | 0 : 0;
}

// Every hook reads MIB_OP_MODE: operation mode 0 names the kinds, puts the WAN port into every
// bridge VLAN and reports the WAN port only up to its first bridge VLAN; mode 1 has no WAN port
// and calls every VLAN a bridge; any other mode names no kind at all.
export function modeOf(opMode) {
  const text = String(opMode);
  return text === '0' ? 'gateway' : text === '1' ? 'noWan' : 'unnamed';
}

// getWanPortMask and wanPortIndex: the report's wanPortId is a slot in every mode but 1 (18).
export function hasWanRow(wanSlot) {
  return wanSlot >= 1 && wanSlot <= SLOT_COUNT;
}

// getWanPortMask and wanPortIndex: the slot the module takes for the WAN port in opMode.
export function wanSlotOf(opMode) {
  return modeOf(opMode) === 'noWan' ? SLOT_COUNT + 1 : 1;
}

// setVlan8021Q_Config with addEffect 0: the table the module writes for the form fields (a Map
// of name to text), entry by entry in its order: the NAT entry, one tagged bridge entry per VLAN
// id, one untagged bridge entry.
export function tableFromForm(fields, opMode, wanSlot) {
  const get = (name) => (fields.has(name) ? fields.get(name) : '');
  const slots = [];
  let natMask = 0;
  let natVid = 0;
  let enabled = 0;
  for (let n = 1; n <= SLOT_COUNT; ++n) {
    const slot = { forward: 0, tagged: 0, vid: 0 };
    slots[n] = slot;
    const enable = atoi(get('Enable_' + n));
    if (enable === 0)
      continue;
    ++enabled;
    const forward = atoi(get('vlan_forward_' + n));
    if (enable === 1 && (forward === 1 || forward === 2))
      slot.forward = forward;
    if (slot.forward === 1)
      natMask |= bit(n);
    slot.tagged = atoi(get('vlan_tag_' + n)) === 1 ? 1 : 0;
    const vid = get('vlan_id_' + n);
    if (vid === '')
      continue;
    slot.vid = atoi(vid);
    // NAT ports all take the WAN slot's VLAN id, whatever the WAN slot's own kind.
    if (n === wanSlot)
      natVid = slot.vid & 0xffff;
  }
  if (enabled === 0)
    return [];
  const wanBit = modeOf(opMode) === 'gateway' && hasWanRow(wanSlot) ? bit(wanSlot) : 0;
  const table = [];
  if (natMask !== 0) {
    const tagged = atoi(get('vlan_tag_' + wanSlot)) === 1;
    table.push({ forwardRule: 0, vid: natVid, membermask: natMask,
                 taggedmask: tagged ? natMask : 0 });
  }
  let untaggedMask = 0;
  let untaggedVid = 0;
  for (let i = 1; i <= SLOT_COUNT; ++i) {
    const slot = slots[i];
    if (slot.forward !== 2)
      continue;
    if (slot.tagged === 1) {
      let mask = bit(i);
      for (let j = i + 1; j <= SLOT_COUNT; ++j) {
        const other = slots[j];
        if (other.forward === 2 && other.tagged === 1 && other.vid === slot.vid) {
          mask |= bit(j);
          other.tagged = -1;
        }
      }
      slot.tagged = -1;
      table.push({ forwardRule: 1, vid: slot.vid & 0xffff, membermask: mask | wanBit,
                   taggedmask: mask | wanBit });
    } else if (slot.tagged === 0) {
      // The lowest untagged bridge port gives the shared entry its VLAN id.
      if (untaggedMask === 0)
        untaggedVid = slot.vid & 0xffff;
      untaggedMask |= bit(i);
    }
  }
  if (untaggedMask !== 0)
    table.push({ forwardRule: 1, vid: untaggedVid, membermask: untaggedMask | wanBit,
                 taggedmask: 0 });
  return table;
}

// setVlan8021Q_Config as a whole: addEffect other than 0 writes the switch alone and keeps the
// table before; 0 (or none) rebuilds it from the form.
export function tableAfterApply(fields, opMode, wanSlot, before) {
  if (atoi(fields.has('addEffect') ? fields.get('addEffect') : '0') !== 0)
    return before;
  return tableFromForm(fields, opMode, wanSlot);
}

function forwardText(mode, forwardRule) {
  if (mode === 'noWan')
    return 'Bridge';
  if (mode !== 'gateway')
    return '';
  return forwardRule === 0 ? 'NAT' : forwardRule === 1 ? 'Bridge' : 'Unknown';
}

// getVlan8021Q_Config: the 802.1Q report of a table, slot by slot, in the shape the page reads it.
// count: what the store gives as the number of entries, the table's size unless it says other;
// a negative one reads no entry and lists every slot as in none.
export function reportFromTable(table, opMode, wanSlot, count = table.length) {
  const mode = modeOf(opMode);
  const slots = [];
  const read = count > 0 ? table.slice(0, count) : [];
  for (let n = 1; n <= SLOT_COUNT; ++n) {
    const memberships = [];
    let stopped = false;
    for (const entry of read) {
      if (mode === 'gateway' && entry.forwardRule === 1 && n === wanSlot) {
        stopped = true;
        break;
      }
      if ((entry.membermask & bit(n)) !== 0)
        memberships.push({ vid: String(entry.vid), forward: forwardText(mode, entry.forwardRule),
                           tagged: entry.taggedmask !== 0 });
    }
    // An empty table lists no slot; a WAN slot stopped before any entry has no piece.
    const listed = count !== 0 && (memberships.length > 0 || !stopped);
    slots[n] = { listed, memberships };
  }
  return slots;
}

function kindOf(reported) {
  return reported === 'NAT' ? NAT : reported === 'Bridge' ? BRIDGE : UNKNOWN;
}

function offRow() {
  return { on: false, forward: BRIDGE, tagged: false, vid: '', ask: '', notes: [] };
}

function firstMembership(slots, test) {
  for (let n = 1; n <= SLOT_COUNT; ++n)
    for (const m of slots[n].memberships)
      if (test(m, n))
        return m;
  return undefined;
}

// getVlan8021Q_Config read backwards through setVlan8021Q_Config: the form that rebuilds the
// reported table, from the reports alone. Each row: on, forward
// (NAT, BRIDGE or UNKNOWN), tagged, vid (text), ask (why the page needs the user's answer,
// or ''), notes (what the page worked out and how). natTagged: the NAT ports' tagging where
// there is no WAN row to carry it.
export function deriveForm(report) {
  const { slots, wanSlot } = report;
  const mode = modeOf(report.opMode);
  const rows = [];
  for (let n = 1; n <= SLOT_COUNT; ++n) {
    const first = slots[n].memberships[0];
    rows[n] = first ? { on: true, forward: kindOf(first.forward), tagged: first.tagged,
                        vid: first.vid, ask: '', notes: [] }
                    : offRow();
  }
  let natTagged = false;
  if (mode === 'gateway')
    deriveGateway(slots, rows, wanSlot);
  else if (mode === 'noWan')
    natTagged = deriveNoWan(slots, rows);
  else
    deriveUnnamed(slots, rows, wanSlot, String(report.opMode));
  for (let n = 1; n <= SLOT_COUNT; ++n) {
    const reported = slots[n].memberships[0];
    if (mode === 'gateway' && rows[n].forward === UNKNOWN && reported)
      rows[n].ask = 'The router reports this VLAN\'s forwarding as "' + reported.forward +
                    '": choose NAT or Bridge.';
  }
  return { rows, natTagged };
}

function bridgeVids(slots, wanSlot) {
  const vids = [];
  for (let n = 1; n <= SLOT_COUNT; ++n)
    for (const m of slots[n].memberships)
      if (n !== wanSlot && m.forward === 'Bridge' && !vids.includes(m.vid))
        vids.push(m.vid);
  return vids;
}

// Mode 0: the kinds are reported; the WAN slot is hidden from the first bridge VLAN on, but
// the NAT ports carry its VLAN id (0 when it is off) and its Tagged.
function deriveGateway(slots, rows, wanSlot) {
  if (!hasWanRow(wanSlot))
    return;
  const nat = firstMembership(slots, (m) => m.forward === 'NAT');
  const wan = rows[wanSlot];
  const bridges = bridgeVids(slots, wanSlot);
  const anyListed = slots.some((slot, n) => n >= 1 && slot.listed);
  if (!slots[wanSlot].listed && anyListed) {
    // A bridge VLAN stopped the report before it said anything about the WAN port.
    if (nat && nat.vid !== '0') {
      Object.assign(wan, { on: true, forward: BRIDGE, tagged: nat.tagged, vid: nat.vid });
      wan.notes.push('Not reported past the first bridge VLAN: its VLAN id ' + nat.vid +
                     ' and ' + (nat.tagged ? 'tagged' : 'untagged') +
                     ' are those of the NAT ports, which take them from the WAN port; ' +
                     'not NAT, as it is not in the NAT VLAN.');
    } else if (nat) {
      wan.tagged = nat.tagged;
      wan.notes.push('Not reported past the first bridge VLAN: off, as the NAT ports have ' +
                     'VLAN id 0.');
    } else if (bridges.length === 0) {
      Object.assign(wan, { on: true, forward: BRIDGE, tagged: false, vid: '' });
      wan.ask = 'In a bridge VLAN of its own that the router does not report (it reports ' +
                'the WAN port only up to its first bridge VLAN): enter its VLAN id and ' +
                'Tagged, or turn it off.';
    } else {
      wan.notes.push('Whether it has a VLAN of its own is not reported (the router reports ' +
                     'the WAN port only up to its first bridge VLAN): shown off.');
    }
  } else if (!wan.on && nat) {
    wan.tagged = nat.tagged;
  }
  if (bridges.length > 0)
    wan.notes.push('An apply puts it into every bridge VLAN it writes (operation mode 0); ' +
                   'the report does not show it there.');
}

// Mode 1: every VLAN is reported as a bridge. NAT ports have VLAN id 0 in this mode by the
// module's rule, and the page never makes a bridge VLAN 0: VLAN id 0 tells NAT.
function deriveNoWan(slots, rows) {
  for (let n = 1; n <= SLOT_COUNT; ++n) {
    const row = rows[n];
    if (!row.on)
      continue;
    row.forward = row.vid === '0' ? NAT : BRIDGE;
    if (row.forward === NAT)
      row.notes.push('NAT, though reported as Bridge: in operation mode 1 the router ' +
                     'reports every VLAN as a bridge, and gives NAT ports VLAN id 0.');
  }
  const nat = firstMembership(slots, (m) => m.vid === '0');
  return nat ? nat.tagged : false;
}

// Other modes: no kind is reported. NAT ports carry the WAN port's VLAN id and Tagged (VLAN
// id 0 when it is off), so any other VLAN is a bridge; a port that matches may be either.
function deriveUnnamed(slots, rows, wanSlot, opMode) {
  const wan = hasWanRow(wanSlot) ? rows[wanSlot] : offRow();
  let natVid = '0';
  let natTagged = wan.tagged;
  if (wan.on) {
    natVid = wan.vid;
  } else {
    const nat = firstMembership(slots, (m) => m.vid === '0');
    natTagged = nat ? nat.tagged : false;
    wan.tagged = natTagged;
  }
  for (let n = 1; n <= SLOT_COUNT; ++n) {
    const row = rows[n];
    if (!row.on)
      continue;
    if (row.vid !== natVid || row.tagged !== natTagged) {
      row.forward = BRIDGE;
    } else if (!wan.on) {
      row.forward = NAT;
      row.notes.push('NAT: VLAN id 0 is the NAT ports\' while the WAN port is off.');
    } else {
      row.forward = UNKNOWN;
      row.ask = 'The router does not report NAT or Bridge in operation mode ' + opMode +
                ' (only in mode 0), and this port has the NAT ports\' VLAN (id ' + natVid +
                ', ' + (natTagged ? 'tagged' : 'untagged') + '): choose.';
    }
  }
}

function membershipKey(m) {
  return m.vid + '/' + m.tagged + '/' + m.forward;
}

function sameMemberships(a, b) {
  return a.length === b.length && a.every((m, i) => membershipKey(m) === membershipKey(b[i]));
}

function describe(mode, m) {
  const tagging = m.tagged ? 'tagged' : 'untagged';
  return 'VLAN ' + m.vid + ' (' + (mode === 'gateway' && m.forward ? m.forward + ', ' : '') +
         tagging + ')';
}

// Whether the row the user sees differs from the one the reports gave. A NAT port's Tagged and
// VLAN id are the NAT ports' shared ones, not its own; sharedVid: the VLAN id is the untagged
// bridge VLAN's.
export function rowTouched(derived, shown, isWan) {
  if (derived.on !== shown.on)
    return true;
  if (!shown.on)
    return isWan && derived.tagged !== shown.tagged;
  if (derived.forward !== shown.forward)
    return true;
  if (shown.forward === NAT && !isWan)
    return false;
  // An untagged bridge port after the first shows the shared VLAN id, not its own.
  return derived.tagged !== shown.tagged || (!shown.sharedVid && derived.vid !== shown.vid);
}

// setVlan8021Q_Config followed by getVlan8021Q_Config: what the apply of fields would change
// that the user did not ask for, as texts naming the
// port and VLAN id: a membership of an untouched port that goes or changes, or a changed port
// that ends up elsewhere than it shows. form: the rows as shown ({on, forward, tagged, vid},
// a NAT port with the NAT ports' tagging and VLAN id). names: display names by slot.
export function unaskedChanges(report, derived, form, fields, names) {
  const mode = modeOf(report.opMode);
  const after = reportFromTable(tableFromForm(fields, report.opMode, report.wanSlot),
                                report.opMode, report.wanSlot);
  const changes = [];
  for (let n = 1; n <= SLOT_COUNT; ++n) {
    const isWan = n === report.wanSlot;
    const now = report.slots[n].memberships;
    const then = after[n].memberships;
    const shown = form[n];
    if (!rowTouched(derived.rows[n], shown, isWan)) {
      if (!sameMemberships(now, then))
        changes.push(names[n] + ': ' + describeMove(mode, now, then));
      continue;
    }
    // The report does not show the WAN port in its bridge VLANs in mode 0.
    if (mode === 'gateway' && isWan && shown.on && shown.forward === BRIDGE)
      continue;
    const wanted = shown.on ? [{ vid: shown.vid, tagged: shown.tagged,
                                 forward: forwardText(mode, shown.forward === NAT ? 0 : 1) }]
                            : [];
    if (!sameMemberships(wanted, then))
      changes.push(names[n] + ': set to ' + (wanted.length ? describe(mode, wanted[0]) : 'off') +
                   ', but the router will have ' +
                   (then.length ? then.map((m) => describe(mode, m)).join(' and ')
                                : 'it in no VLAN'));
  }
  return changes;
}

function describeMove(mode, now, then) {
  const keys = (list) => list.map(membershipKey);
  const left = now.filter((m) => !keys(then).includes(membershipKey(m)));
  const joined = then.filter((m) => !keys(now).includes(membershipKey(m)));
  if (left.length === 1 && joined.length === 1)
    return describe(mode, left[0]) + ' becomes ' + describe(mode, joined[0]);
  return left.map((m) => 'leaves ' + describe(mode, m))
    .concat(joined.map((m) => 'joins ' + describe(mode, m))).join('; ');
}


// A device code the router gives no meaning (getOtherConfig's band selection, for one).
export function unnamedText(value) {
  return String(value) + ', not named by the router';
}

// setVlanConfig stores on only in operation mode 0; in every other mode it writes off.
export function canSwitchOn(opMode) {
  return modeOf(opMode) === 'gateway';
}

// setVlanConfig's default entry, seeded when it switches on over a table that is not exactly one
// entry: a bridge VLAN 2 of port5 (slot 5) alone, untagged.
export const DEFAULT_ENTRY = { forwardRule: 1, vid: 2, membermask: bit(5), taggedmask: 0 };

// getVlan8021Q_Config lists no slot at all for an empty table, and every slot for any other.
export function tableEmpty(report) {
  return !report.slots.some((slot, n) => n >= 1 && slot.listed);
}

// The VLANs as getVlan8021Q_Config shows them, by VLAN id and forwarding, each member with its
// tagging: [{vid, forward, members: [{slot, tagged, derived}]}] in order of first appearance.
// In operation mode 0 the WAN slot is reported only up to its first bridge VLAN, but
// setVlan8021Q_Config puts it into every bridge VLAN: those memberships come marked derived.
export function reportedVlans(report) {
  const mode = modeOf(report.opMode);
  const vlans = [];
  const find = (vid, forward) => {
    let vlan = vlans.find((v) => v.vid === vid && v.forward === forward);
    if (!vlan) {
      vlan = { vid, forward, members: [] };
      vlans.push(vlan);
    }
    return vlan;
  };
  for (let n = 1; n <= SLOT_COUNT; ++n)
    for (const m of report.slots[n].memberships) {
      const members = find(m.vid, m.forward).members;
      if (!members.some((x) => x.slot === n))
        members.push({ slot: n, tagged: m.tagged, derived: false });
    }
  if (mode === 'gateway' && hasWanRow(report.wanSlot))
    for (const vlan of vlans) {
      if (vlan.forward !== 'Bridge' || vlan.members.some((x) => x.slot === report.wanSlot))
        continue;
      const tagged = vlan.members.some((x) => x.tagged);
      vlan.members.unshift({ slot: report.wanSlot, tagged, derived: true });
    }
  return vlans;
}

// setVlan8021Q_Config in operation mode 0: the bridge VLANs of the new table that the WAN port
// joins and is not shown in now, as [{vid, tagged}].
export function wanJoins(report, fields) {
  if (modeOf(report.opMode) !== 'gateway' || !hasWanRow(report.wanSlot))
    return [];
  const before = reportedVlans(report).filter((v) => v.forward === 'Bridge')
    .map((v) => v.vid + '/' + v.members.some((x) => x.tagged));
  return tableFromForm(fields, report.opMode, report.wanSlot)
    .filter((entry) => entry.forwardRule === 1)
    .map((entry) => ({ vid: String(entry.vid), tagged: entry.taggedmask !== 0 }))
    .filter((v) => !before.includes(v.vid + '/' + v.tagged));
}
