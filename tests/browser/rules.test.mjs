// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
// The page's mirror of the module (devhost/web/rules.js) run over the module's own case tables of
// the 802.1Q form and report, as emit_browser_cases writes them: a row changed or added in C++
// holds the page to it too. No browser: rules.js is a plain module.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { test } from 'node:test';

import * as rules from '../../devhost/web/rules.js';
import { parseReport } from '../../devhost/web/reports.js';

const BUILD_DIR = resolve(process.env.VLANCFG_BUILD_DIR || 'build/native');
const EMITTER = process.env.VLANCFG_EMIT_CASES ||
                join(BUILD_DIR, 'tests', 'browser', 'emit_browser_cases');

function cases() {
  assert.ok(existsSync(EMITTER), EMITTER + ' is missing; build it first: cmake --build ' +
                                 BUILD_DIR + ' --target emit_browser_cases');
  return JSON.parse(execFileSync(EMITTER, { encoding: 'utf8', maxBuffer: 1 << 24 }));
}

// A record as the case tables give it, its 12 bytes in hex, little-endian, the vid at offset 1.
function recordOf(hex) {
  const b = hex.trim().split(/\s+/).map((byte) => Number.parseInt(byte, 16));
  assert.equal(b.length, 12, 'a record is 12 bytes: ' + hex);
  const word = (i) => (b[i] | b[i + 1] << 8 | b[i + 2] << 16 | b[i + 3] << 24) >>> 0;
  return { forwardRule: b[0], vid: b[1] | b[2] << 8, membermask: word(4), taggedmask: word(8) };
}

const ADDED = /^set MIB_VLAN_TBL_ADD \(68952\) \{forwardRule (\d+), vid (\d+), membermask (0x[0-9a-f]+), taggedmask (0x[0-9a-f]+)\} -> ok/;

// The table the row's store holds after the request: what it appended after emptying the table,
// or the table it had when the request did not empty it.
function tableAfter(row) {
  if (row.tableAfter.length > 0)
    return row.tableAfter.map(recordOf);
  if (!row.writes.some((line) => line.startsWith('set MIB_VLAN_TBL_DELALL ')))
    return row.table.map(recordOf);
  return row.writes.map((line) => ADDED.exec(line)).filter(Boolean).map((m) => ({
    forwardRule: Number(m[1]), vid: Number(m[2]), membermask: Number(m[3]),
    taggedmask: Number(m[4]),
  }));
}

function plain(table) {
  return table.map((e) => ({ forwardRule: e.forwardRule, vid: e.vid,
                             membermask: e.membermask >>> 0, taggedmask: e.taggedmask >>> 0 }));
}

function fieldsOf(list) {
  const fields = new Map();
  for (let i = 0; i + 1 < list.length; i += 2)
    fields.set(list[i], list[i + 1]);
  return fields;
}

// Skipped, and why: a store made to fail, or made to answer a read with another value than it
// holds, is no input of the page's (the page sees the host's error, or one report as it comes); a
// report cut at the module's 4095 characters is no JSON the page can read (it says the reply is
// not valid JSON).
function applySkip(row) {
  if (row.fault.operation !== 0)
    return 'a store call made to fail';
  return '';
}

function reportSkip(row) {
  if (row.failingCalls.some((number) => number !== 0))
    return 'a store call made to fail';
  if (row.givenCall !== 0)
    return 'a store that answers one read otherwise than the stored item: the page reads one ' +
           'report and takes its mode and WAN port as they come';
  if (row.result !== 0)
    return 'no reply at all: the page shows the host\'s error';
  try {
    JSON.parse(row.reply);
  } catch {
    return 'a reply cut short, no JSON';
  }
  return '';
}

const tables = cases();

test('the module\'s case tables hold rows of both hooks', () => {
  assert.ok(tables.apply.length > 0 && tables.report.length > 0);
});

for (const row of tables.apply) {
  const skip = applySkip(row);
  test('setVlan8021Q_Config: ' + row.name, { skip: skip || false }, () => {
    assert.equal(row.result, 0, 'a row without a store fault is carried through');
    const wanSlot = rules.wanSlotOf(row.opMode);
    const table = rules.tableAfterApply(fieldsOf(row.fields), row.opMode, wanSlot,
                                        row.table.map(recordOf));
    assert.deepEqual(plain(table), plain(tableAfter(row)));
  });
}

for (const row of tables.report) {
  const skip = reportSkip(row);
  test('getVlan8021Q_Config: ' + row.name, { skip: skip || false }, () => {
    const read = parseReport(JSON.parse(row.reply));
    assert.equal(read.wanSlot, rules.wanSlotOf(row.opMode), 'wanPortId');
    const table = row.table.map(recordOf);
    const count = row.count === null ? table.length : row.count;
    const slots = rules.reportFromTable(table, String(row.opMode), read.wanSlot, count);
    for (let n = 1; n <= rules.SLOT_COUNT; ++n)
      assert.deepEqual(slots[n], read.slots[n], 'slot ' + n);
  });
}
