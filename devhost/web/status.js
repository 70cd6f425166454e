// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
// Status, errors and the restart countdown, all in the action bar beside the Apply button, so
// that what the page says appears where the user clicked.

// The setters answer before the services restart; this is the wait if the reply names none.
export const DEFAULT_RESTART_SECONDS = 30;
const TICK_MS = 250;

const $ = (id) => document.getElementById(id);

// idle: a word that needs no answer (the settings read); on a phone it stays out of the bar,
// which is then the one row of its buttons, and is still read out.
export function announce(text, idle = false) {
  $('status').textContent = text;
  $('status').classList.toggle('idle', idle);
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

let ticking = null;

// The services' restart after an apply, counted down with a progress bar: information only, the
// page does not wait for it. A new apply starts it afresh.
export function startCountdown(seconds) {
  clearInterval(ticking);
  const started = Date.now();
  const progress = $('restart-progress');
  progress.max = Math.max(seconds, 1);
  const tick = () => {
    const elapsed = (Date.now() - started) / 1000;
    if (elapsed >= seconds) {
      clearInterval(ticking);
      $('restart').hidden = true;
      $('countdown').textContent = '';
      return;
    }
    $('restart').hidden = false;
    progress.value = Math.min(elapsed, seconds);
    $('countdown').textContent = 'Services restarting: ' + Math.ceil(seconds - elapsed) +
                                 ' s left';
  };
  tick();
  ticking = setInterval(tick, TICK_MS);
}

// The sticky bar covers the foot of the window, and the browser takes a control under it as in
// view: a focused control (with its focus ring) is scrolled clear of it, also as the bar grows (a
// message, the countdown, the list of changes). Not by scroll-padding, which would scroll the
// page when a control of the bar itself takes the focus, between the press and the release of a
// click on it.
const RING_PX = 6;
// A press that gave the focus is let finish first: scrolled between the press and the release,
// the click would land elsewhere.
let pressing = false;

function clearOfBar() {
  if (pressing)
    return;
  const bar = $('action-bar');
  const focused = document.activeElement;
  if (!focused || focused === document.body || bar.contains(focused) || focused.closest('dialog'))
    return;
  bringClearOfBar(focused);
}

// Scrolls the element up clear of the bar where it is under it, never past its own top.
export function bringClearOfBar(element) {
  const box = element.getBoundingClientRect();
  const covered = box.bottom + RING_PX - $('action-bar').getBoundingClientRect().top;
  if (covered > 0)
    window.scrollBy(0, Math.min(covered, Math.max(box.top - RING_PX, 0)));
}

export function keepFocusClearOfBar() {
  const bar = $('action-bar');
  new ResizeObserver(clearOfBar).observe(bar);
  document.addEventListener('focusin', () => requestAnimationFrame(clearOfBar));
  document.addEventListener('pointerdown', () => { pressing = true; }, true);
  for (const type of ['pointerup', 'pointercancel'])
    document.addEventListener(type, () => {
      pressing = false;
      requestAnimationFrame(clearOfBar);
    }, true);
}
