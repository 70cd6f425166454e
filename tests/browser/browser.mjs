// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
// Debian's chromium driven by playwright-core: never a browser download of Playwright's own.
import { accessSync, constants, mkdirSync } from 'node:fs';
import { delimiter, dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

const HERE = dirname(fileURLToPath(import.meta.url));
export const ARTIFACTS_DIR =
  resolve(process.env.VLANCFG_ARTIFACTS || join(HERE, '..', '..', 'test-artifacts'));

// CHROMIUM when set, else the first chromium on PATH.
export function findChromium() {
  const candidates = process.env.CHROMIUM
    ? [process.env.CHROMIUM]
    : (process.env.PATH || '').split(delimiter).filter(Boolean).map((dir) => join(dir, 'chromium'));
  for (const path of candidates) {
    try {
      accessSync(path, constants.X_OK);
      return path;
    } catch {
      // not this one
    }
  }
  throw new Error('no chromium found (set CHROMIUM or install the Debian package chromium); ' +
                  'looked at ' + candidates.join(', '));
}

// backForwardCache: keep pages in memory for Back and Forward as a person's browser does
// (Playwright turns that off by default).
export function launchBrowser({ backForwardCache = false } = {}) {
  return chromium.launch({
    executablePath: findChromium(),
    headless: true,
    ignoreDefaultArgs: backForwardCache ? ['--disable-back-forward-cache'] : [],
    // Nothing but the page under test: no updates, sync or first-run work reaching out.
    args: ['--disable-gpu', '--disable-background-networking', '--disable-component-update',
           '--disable-sync', '--no-first-run'],
  });
}

export function artifactPath(name) {
  mkdirSync(ARTIFACTS_DIR, { recursive: true });
  return join(ARTIFACTS_DIR, name);
}
