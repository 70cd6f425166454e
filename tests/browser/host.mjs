// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
// Starts the real vlancfg-host from the build tree on an ephemeral loopback port, with a store of
// its own in a temporary folder.
import { spawn } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';

// VLANCFG_HOST and VLANCFG_MODULE name the two files; else they are taken from the build tree
// VLANCFG_BUILD_DIR.
const BUILD_DIR = resolve(process.env.VLANCFG_BUILD_DIR || 'build/native');
export const HOST_BINARY = process.env.VLANCFG_HOST || join(BUILD_DIR, 'devhost', 'vlancfg-host');
export const MODULE_PATH = process.env.VLANCFG_MODULE || join(BUILD_DIR, 'libvlancfg.so');

const START_TIMEOUT_MS = 10000;

// Hosts still running when the test process ends, however it ends, are stopped with it.
const running = new Set();
process.on('exit', () => {
  for (const child of running)
    child.kill('SIGTERM');
});

// Item ids and names as the store file writes them.
const ITEMS = {
  opMode: [192, 'MIB_OP_MODE'],
  band: [1303, 'MIB_WLAN_BAND_SELECT'],
  natLanVid: [3410, 'MIB_HW_NAT_LAN_VID'],
  natPortVids: [3411, 'MIB_HW_NAT_PORT_VID'],
  vlanOpMode: [3412, 'MIB_VLAN_OPMODE'],
  vlanEnabled: [3413, 'MIB_VLAN_ENABLED'],
  table: [36183, 'MIB_VLAN_TBL'],
};

// A never-configured router: operation mode 0, VLAN support off, an empty table.
const DEFAULTS = {
  opMode: 0,
  band: 2,
  natLanVid: 9,
  natPortVids: [8, ...Array(16).fill(9), ...Array(7).fill(0)],
  vlanOpMode: 4,
  vlanEnabled: 0,
  table: [],
};

// A whole store file, the defaults with the given settings replaced. Table records are
// {forwardRule, vid, membermask, taggedmask}.
export function storeText(settings = {}) {
  const values = { ...DEFAULTS, ...settings };
  return JSON.stringify({
    format: 'vlancfg-devhost-store',
    version: 1,
    items: Object.entries(ITEMS).map(([key, [id, name]]) => ({ id, name, value: values[key] })),
  }, null, 2);
}

// The store file's settings by item name.
export function readStore(path) {
  const file = JSON.parse(readFileSync(path, 'utf8'));
  return Object.fromEntries(file.items.map((item) => [item.name, item.value]));
}

// settings: written as the store file (undefined: no file, the host starts from its defaults).
// args: more options of "vlancfg-host serve", such as --fail-store.
export async function startHost({ settings, args = [] } = {}) {
  const dir = mkdtempSync(join(tmpdir(), 'vlancfg-page-'));
  const store = join(dir, 'store.json');
  if (settings !== undefined)
    writeFileSync(store, storeText(settings));
  const child = spawn(HOST_BINARY, ['serve', '--listen', '127.0.0.1:0', '--store', store,
                                    '--module', MODULE_PATH, ...args],
                      { cwd: dir, stdio: ['ignore', 'pipe', 'pipe'] });
  running.add(child);
  let log = '';
  child.stderr.on('data', (chunk) => { log += chunk; });
  const exited = new Promise((done) => child.once('exit', (code, signal) => {
    running.delete(child);
    done(code ?? signal);
  }));

  const url = await new Promise((done, fail) => {
    let out = '';
    const timer = setTimeout(() => fail(new Error('vlancfg-host printed no address:\n' + log)),
                             START_TIMEOUT_MS);
    child.stdout.on('data', (chunk) => {
      out += chunk;
      const match = /listening on (http:\/\/\S+)/.exec(out);
      if (match) {
        clearTimeout(timer);
        done(match[1] + '/');
      }
    });
    child.once('error', (e) => { clearTimeout(timer); fail(e); });
    exited.then((status) => {
      clearTimeout(timer);
      fail(new Error('vlancfg-host ended (' + status + ') before listening:\n' + log));
    });
  });
  // The module's diagnostic lines; unread, a full pipe would stall the host.
  child.stdout.resume();

  return {
    url,
    store,
    dir,
    log: () => log,
    async stop() {
      child.kill('SIGTERM');
      await exited;
      rmSync(dir, { recursive: true, force: true });
    },
  };
}

// A hook's reply through the API, as text: what the page itself reads.
export async function hookReply(host, hook) {
  const response = await fetch(host.url + 'api/' + hook);
  if (!response.ok)
    throw new Error(hook + ': HTTP ' + response.status + ' ' + (await response.text()));
  return response.text();
}
