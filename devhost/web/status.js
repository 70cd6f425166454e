// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
// Status, errors and the restart wait, all in the action bar beside the Apply button, so that
// what the page says appears where the user clicked.
import { callHook } from './reports.js';

// The setters answer before the services restart; this is the wait if the reply names none.
const DEFAULT_RESTART_SECONDS = 30;
// The restart starts a second after the reply: the first look comes after that.
const POLL_MS = 1000;

const $ = (id) => document.getElementById(id);

export function announce(text) {
  $('status').textContent = text;
}

export function showError(text) {
  const error = $('error');
  error.textContent = text;
  error.hidden = text === '';
}

export function restartSeconds(reply) {
  if (reply && Number.isInteger(reply.restartSeconds) && reply.restartSeconds >= 0)
    return reply.restartSeconds;
  const first = reply && Array.isArray(reply.reply) ? Number.parseInt(reply.reply[0], 10) : NaN;
  return Number.isInteger(first) && first > 0 ? first : DEFAULT_RESTART_SECONDS;
}

function sleep(ms) {
  return new Promise((resolve) => setTimeout(resolve, ms));
}

function showProgress(elapsed, seconds) {
  const progress = $('restart-progress');
  const left = Math.max(0, Math.ceil(seconds - elapsed));
  progress.hidden = false;
  progress.max = Math.max(seconds, 1);
  progress.value = Math.min(elapsed, seconds);
  $('countdown').textContent = left + ' s left';
}

function hideProgress() {
  $('restart-progress').hidden = true;
  $('countdown').textContent = '';
}

// Waits out the services' restart: a countdown and a progress bar over the announced seconds,
// and a look at the router every second. The wait ends early once the router has stopped
// answering and answers again, otherwise at the end of the countdown. Resolves with the seconds
// it took and whether the router was seen to go away.
export async function awaitRestart(seconds, what) {
  const started = Date.now();
  let wentAway = false;
  announce(what + ' saved. The router\'s services are restarting, which can take up to ' +
           seconds + ' seconds; the page reads the settings again when the router is back.');
  for (;;) {
    const elapsed = (Date.now() - started) / 1000;
    showProgress(elapsed, seconds);
    if (elapsed >= seconds)
      break;
    await sleep(Math.min(POLL_MS, Math.max(0, seconds * 1000 - (Date.now() - started))));
    try {
      await callHook('getVlanConfig');
      if (wentAway)
        break;
    } catch (e) {
      wentAway = true;
    }
  }
  hideProgress();
  return { took: Math.round((Date.now() - started) / 1000), wentAway };
}
