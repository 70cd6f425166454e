// The VLAN management page: reads getOtherConfig, getVlanConfig and getVlan8021Q_Config, applies
// setVlanConfig and setVlan8021Q_Config. The module takes its form fields as they come, so the page
// checks the VLAN ids before anything is sent, and shows what an apply would change beyond what
// the user set before it sends anything (rules.js knows what the module does).
'use strict';

(function () {
  const rules = window.VlanRules;
  const SLOT_COUNT = rules.SLOT_COUNT;
  const VID_MIN = 1;
  const VID_MAX = 4094;
  // The setters answer before the services restart; this is the wait if the reply names none.
  const DEFAULT_RESTART_SECONDS = 30;
  // The restart starts a second after the reply: the first look comes after that.
  const FIRST_POLL_MS = 1200;
  const POLL_MS = 1000;
  const REQUEST_TIMEOUT_MS = 4000;
  // Past the announced restart time the page stops waiting and says so.
  const EXTRA_WAIT_SECONDS = 30;

  // The 802.1Q form numbers the kinds.
  const FORWARD_KINDS = [
    { value: rules.NAT, label: 'NAT' },
    { value: rules.BRIDGE, label: 'Bridge' },
  ];

  // Which port positions belong to which radio, as getOtherConfig lays them out.
  const RADIOS = [
    { key: 'wlanValid[0]', iface: 'wlan0', firstSlot: 6, lastSlot: 11 },
    { key: 'wlanValid[1]', iface: 'wlan1', firstSlot: 12, lastSlot: 17 },
  ];

  const $ = (id) => document.getElementById(id);
  const ui = {
    status: $('status'),
    error: $('error'),
    facts: $('facts'),
    vlanEnabled: $('vlan-enabled'),
    switchNote: $('switch-note'),
    switchForm: $('switch-form'),
    switchApply: $('switch-apply'),
    portsForm: $('ports-form'),
    portsApply: $('ports-apply'),
    reload: $('reload'),
    rows: $('port-rows'),
    natText: $('nat-text'),
    natTagLine: $('nat-tag-line'),
    natTag: $('nat-tag'),
    confirm: $('confirm'),
    confirmList: $('confirm-list'),
  };

  // What the router reported last; the ports apply sends its switch value back unchanged.
  let state = null;
  let busy = false;
  const rows = [];

  class HostError extends Error {}

  function sleep(ms) {
    return new Promise((resolve) => setTimeout(resolve, ms));
  }

  // GET for a getter, a form-encoded POST for a setter. A failure throws with the host's own
  // message when it sent one.
  async function callHook(hook, fields) {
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
      throw new HostError(hook + ': cannot reach the router (' + why + ')');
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

  // The 802.1Q report: a header object, then one object per slot membership, or one with
  // "Enable_N": "0" for a slot in no VLAN. A slot may have several pieces or none at all.
  function parseReport(report) {
    if (!Array.isArray(report) || report.length === 0 || typeof report[0] !== 'object')
      throw new HostError('getVlan8021Q_Config: the reply has no header');
    const header = report[0];
    const slots = [];
    for (let n = 1; n <= SLOT_COUNT; ++n)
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

  function pieceSlot(piece) {
    if (!piece || typeof piece !== 'object')
      return 0;
    for (const key of Object.keys(piece)) {
      const match = /^Enable_(\d+)$/.exec(key);
      const slot = match ? Number(match[1]) : 0;
      if (slot >= 1 && slot <= SLOT_COUNT)
        return slot;
    }
    return 0;
  }

  async function loadState() {
    const [facts, vlanConfig, report] = await Promise.all([
      callHook('getOtherConfig'),
      callHook('getVlanConfig'),
      callHook('getVlan8021Q_Config'),
    ]);
    const loaded = { facts, vlanEnabled: String(vlanConfig.vlanEnabled), ...parseReport(report) };
    loaded.derived = rules.deriveForm(loaded);
    return loaded;
  }

  function displayName(facts, slot) {
    const name = facts['portDisplayName[' + slot + ']'];
    return typeof name === 'string' && name !== '' ? name : 'port position ' + slot;
  }

  function radioOf(slot) {
    return RADIOS.find((radio) => slot >= radio.firstSlot && slot <= radio.lastSlot);
  }

  function radioAnswers(facts, radio) {
    return Number(facts[radio.key]) === 1;
  }

  // A radio is named like its ports ("wlan1"); the interface the router asks counts from 0.
  function radioName(facts, radio) {
    return 'Radio ' + displayName(facts, radio.firstSlot) + ' (interface ' + radio.iface;
  }

  function element(tag, attributes, text) {
    const node = document.createElement(tag);
    for (const [name, value] of Object.entries(attributes || {}))
      node.setAttribute(name, value);
    if (text !== undefined)
      node.textContent = text;
    return node;
  }

  // Each control is named after its port and column, e.g. "port3 VLAN id" (labelRow). Stacked
  // rows on a narrow screen show the column's name beside the control instead of a header.
  function cellParts(control, caption) {
    return [element('label', { for: control.id, class: 'visually-hidden' }),
            element('span', { class: 'caption', 'aria-hidden': 'true' }, caption), control];
  }

  // One row per port position, built once; later loads only change what the row shows.
  function buildRows() {
    for (let n = 1; n <= SLOT_COUNT; ++n) {
      const tr = element('tr', { id: 'row-' + n });
      const th = element('th', { scope: 'row' });
      const name = element('span', { id: 'name-' + n, class: 'port-name' });
      const wan = element('span', { class: 'badge', id: 'wan-' + n, hidden: '' }, 'WAN');
      const notes = element('ul', { class: 'port-notes', id: 'notes-' + n });
      th.append(name, ' ', wan, notes);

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
      ui.rows.append(tr);

      const row = {
        slot: n, tr, name, wan, notes, enable, forward, forwardError, tag, vid, vidError, shared,
        // The port's own Tagged and VLAN id while it shows the NAT ports' shared ones.
        own: null,
      };
      enable.addEventListener('change', () => {
        if (!enable.checked)
          clearRowErrors(row);
        controlsChanged(row);
      });
      vid.addEventListener('input', () => {
        setFieldError(row.vid, row.vidError, '');
        controlsChanged(row);
      });
      tag.addEventListener('change', () => controlsChanged(row));
      forward.addEventListener('change', () => {
        setFieldError(row.forward, row.forwardError, '');
        controlsChanged(row);
      });
      rows.push(row);
    }
  }

  // The WAN row carries the NAT ports' VLAN id and Tagged: a change there shows on every NAT row.
  function controlsChanged(row) {
    if (isWanRow(row))
      rows.forEach(updateRowControls);
    else
      updateRowControls(row);
    updateNatText();
  }

  function labelRow(row, portName, isWan) {
    const prefix = portName + (isWan ? ' (WAN)' : '');
    const labels = row.tr.querySelectorAll('label.visually-hidden');
    const texts = ['on', 'forwarding', 'tagged', 'VLAN id'];
    labels.forEach((label, i) => { label.textContent = prefix + ' ' + texts[i]; });
  }

  function isWanRow(row) {
    return state !== null && row.slot === state.wanSlot;
  }

  function wanRow() {
    return rows.find(isWanRow);
  }

  // The NAT ports' one VLAN: the WAN port's VLAN id (0 when it is off or there is none) and its
  // Tagged; without a WAN port, the Tagged of the NAT line above the table.
  function natVlan() {
    const wan = wanRow();
    if (!wan)
      return { vid: '0', tagged: ui.natTag.checked };
    if (!wan.enable.checked)
      return { vid: '0', tagged: wan.tag.checked };
    // As the WAN row will send it, so that " 07 " shows and counts as 7.
    return { vid: checkVid(wan.vid.value).value || wan.vid.value.trim(), tagged: wan.tag.checked };
  }

  function sharesNatVlan(row) {
    return row.enable.checked && row.forward.value === rules.NAT && !isWanRow(row);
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
    row.forward.disabled = !on;
    row.vid.disabled = !on;
    row.vid.readOnly = shares;
    row.tag.disabled = shares || (!on && !isWanRow(row));
    row.shared.textContent = '';
    if (shares) {
      const nat = natVlan();
      row.tag.checked = nat.tagged;
      row.vid.value = nat.vid;
      row.shared.textContent = 'The NAT ports\' VLAN (' + natSource() + ').';
    } else if (isWanRow(row)) {
      row.shared.textContent = 'Also the NAT ports\' VLAN id and Tagged.';
    }
  }

  function natSource() {
    const wan = wanRow();
    if (!wan)
      return 'VLAN id 0: operation mode ' + state.opMode + ' has no WAN port';
    const name = displayName(state.facts, wan.slot);
    return wan.enable.checked ? 'set on ' + name + ', the WAN port'
                              : 'VLAN id 0 while ' + name + ', the WAN port, is off';
  }

  function updateNatText() {
    const nat = natVlan();
    const wan = wanRow();
    let text = 'NAT ports share one VLAN: VLAN id ' + (nat.vid || '(none)') + ', ' +
               (nat.tagged ? 'tagged' : 'untagged') + '. ';
    if (!wan)
      text += 'Operation mode ' + state.opMode + ' has no WAN port, so the router gives NAT ' +
              'ports VLAN id 0; their Tagged is set here.';
    else
      text += 'The router gives every NAT port the VLAN id and Tagged of ' +
              displayName(state.facts, wan.slot) + ', the WAN port' +
              (wan.enable.checked ? '.' : ', and VLAN id 0 while it is off.');
    ui.natText.textContent = text;
    ui.natTagLine.hidden = Boolean(wan);
  }

  function setForward(row, kind, reported) {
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
    const { facts, slots } = state;
    const slot = slots[row.slot];
    const derived = state.derived.rows[row.slot];
    const isWan = isWanRow(row);
    const portName = displayName(facts, row.slot);
    row.name.textContent = portName;
    row.wan.hidden = !isWan;
    row.tr.classList.toggle('wan', isWan);
    labelRow(row, portName, isWan);

    row.own = null;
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

  function renderFacts() {
    const { facts, header, wanSlot } = state;
    const wanName = rules.hasWanRow(wanSlot) ? displayName(facts, wanSlot) : 'none';
    const entries = [
      ['Operation mode', String(header.opMode)],
      ['WAN port', wanName],
    ];
    for (const radio of RADIOS) {
      entries.push([radioName(facts, radio) + ', ports ' + displayName(facts, radio.firstSlot) +
                    ' to ' + displayName(facts, radio.lastSlot) + ')',
                    radioAnswers(facts, radio) ? 'Answers' : 'Does not answer']);
    }
    entries.push(['Band selection', String(facts.wlanBand2G5GSelect)]);
    entries.push(['Hardware NAT', Number(facts.isHwNatEnabled) === 1 ? 'Yes' : 'No']);
    ui.facts.replaceChildren();
    for (const [term, value] of entries) {
      const div = element('div');
      div.append(element('dt', {}, term), element('dd', {}, value));
      ui.facts.append(div);
    }
  }

  function renderSwitch() {
    ui.vlanEnabled.checked = state.vlanEnabled !== '0';
    updateSwitchNote();
  }

  function updateSwitchNote() {
    const stored = state.vlanEnabled !== '0';
    const notes = ['Stored: ' + (stored ? 'on' : 'off') + '.'];
    if (ui.vlanEnabled.checked !== stored)
      notes.push('Changed here, not applied yet.');
    if (String(state.opMode) !== '0')
      notes.push('VLAN support can be switched on in operation mode 0 only; this router is in ' +
                 'mode ' + state.opMode + ', so applying stores off.');
    ui.switchNote.textContent = notes.join(' ');
  }

  function render() {
    if (rows.length === 0)
      buildRows();
    renderFacts();
    renderSwitch();
    ui.natTag.checked = state.derived.natTagged;
    for (const row of rows)
      renderRow(row);
    // NAT rows show the WAN row's values: every row is rendered before any is updated.
    rows.forEach(updateRowControls);
    updateNatText();
  }

  function announce(text) {
    ui.status.textContent = text;
  }

  function showError(text) {
    ui.error.textContent = text;
    ui.error.hidden = text === '';
  }

  function setBusy(value) {
    busy = value;
    for (const button of [ui.switchApply, ui.portsApply, ui.reload])
      button.setAttribute('aria-disabled', value ? 'true' : 'false');
    document.body.classList.toggle('busy', value);
  }

  function setFieldError(field, message, text) {
    message.textContent = text;
    if (text)
      field.setAttribute('aria-invalid', 'true');
    else
      field.removeAttribute('aria-invalid');
  }

  function clearRowErrors(row) {
    setFieldError(row.vid, row.vidError, '');
    setFieldError(row.forward, row.forwardError, '');
  }

  // The VLAN id as the module should get it, or the reason it may not be sent.
  function checkVid(text) {
    const trimmed = text.trim();
    if (trimmed === '')
      return { error: 'Enter a VLAN id from ' + VID_MIN + ' to ' + VID_MAX + '.' };
    if (!/^[0-9]+$/.test(trimmed))
      return { error: 'A VLAN id is a whole number from ' + VID_MIN + ' to ' + VID_MAX + '.' };
    const value = Number(trimmed);
    if (value < VID_MIN || value > VID_MAX)
      return {
        error: 'VLAN id ' + trimmed + ' is out of range: use ' + VID_MIN + ' to ' + VID_MAX + '.',
      };
    return { value: String(value) };
  }

  // The setVlan8021Q_Config fields and the rows as they will be sent, or null after marking
  // every mistake beside its field. A NAT port sends the NAT ports' Tagged and VLAN id, which is
  // what the router gives it; without a WAN port their Tagged goes under the slot number the
  // report names for it, which the module reads after the last slot.
  function portForm() {
    const fields = [['addEffect', '0'], ['vlanEnabled', state.vlanEnabled]];
    const shown = [];
    const mistakes = [];
    const nat = natVlan();
    for (const row of rows) {
      clearRowErrors(row);
      const n = row.slot;
      const tagged = row.tag.checked;
      if (!row.enable.checked) {
        fields.push(['Enable_' + n, '0']);
        if (isWanRow(row))
          fields.push(['vlan_tag_' + n, tagged ? '1' : '0']);
        shown[n] = { on: false, forward: row.forward.value, tagged, vid: '' };
        continue;
      }
      fields.push(['Enable_' + n, '1']);
      if (row.forward.value === rules.UNKNOWN) {
        setFieldError(row.forward, row.forwardError, 'Choose NAT or Bridge: the router did not ' +
                      'report which (see beside the port\'s name).');
        mistakes.push(row.forward);
      }
      fields.push(['vlan_forward_' + n, row.forward.value]);
      fields.push(['vlan_tag_' + n, tagged ? '1' : '0']);
      let vid = nat.vid;
      if (!sharesNatVlan(row)) {
        const checked = checkVid(row.vid.value);
        if (checked.error) {
          setFieldError(row.vid, row.vidError, checked.error);
          mistakes.push(row.vid);
        }
        vid = checked.value || '';
      }
      fields.push(['vlan_id_' + n, vid]);
      shown[n] = { on: true, forward: row.forward.value, tagged, vid };
    }
    if (!rules.hasWanRow(state.wanSlot) && Number.isInteger(state.wanSlot))
      fields.push(['vlan_tag_' + state.wanSlot, nat.tagged ? '1' : '0']);
    if (mistakes.length > 0) {
      const count = mistakes.length === 1 ? 'One field needs' : mistakes.length + ' fields need';
      showError(count + ' correcting (marked below); nothing was sent.');
      announce('');
      mistakes[0].focus();
      return null;
    }
    return { fields, shown };
  }

  // Resolves true when the user confirms the listed changes, false on Cancel or Escape.
  function confirmChanges(changes) {
    ui.confirmList.replaceChildren(...changes.map((text) => element('li', {}, text)));
    return new Promise((resolve) => {
      ui.confirm.addEventListener('close', () => resolve(ui.confirm.returnValue === 'apply'),
                                  { once: true });
      ui.confirm.returnValue = '';
      ui.confirm.showModal();
    });
  }

  function restartSeconds(reply) {
    if (reply && Number.isInteger(reply.restartSeconds))
      return reply.restartSeconds;
    const first = reply && Array.isArray(reply.reply) ? Number.parseInt(reply.reply[0], 10) : NaN;
    return Number.isInteger(first) && first > 0 ? first : DEFAULT_RESTART_SECONDS;
  }

  // The store is committed before the reply; the table is read again as soon as the router
  // answers after the restart has begun.
  async function awaitRestart(seconds, what) {
    const started = Date.now();
    announce(what + ' saved. The router\'s services are restarting, which can take up to ' +
             seconds + ' seconds; the page refreshes as soon as the router answers.');
    await sleep(FIRST_POLL_MS);
    for (;;) {
      try {
        state = await loadState();
        render();
        const took = Math.round((Date.now() - started) / 1000);
        announce(what + ' saved. The router answered again after ' + took +
                 ' s; the page shows the stored settings.');
        return;
      } catch (e) {
        if (Date.now() - started > (seconds + EXTRA_WAIT_SECONDS) * 1000) {
          showError('The router has not answered since the restart began (' + e.message +
                    '). Use "Reload from router" to try again.');
          announce('');
          return;
        }
        await sleep(POLL_MS);
      }
    }
  }

  async function apply(hook, fields, what) {
    setBusy(true);
    showError('');
    announce('Sending ' + what.toLowerCase() + '…');
    try {
      const reply = await callHook(hook, fields);
      await awaitRestart(restartSeconds(reply), what);
    } catch (e) {
      announce('');
      showError(what + ' not saved. ' + e.message);
    } finally {
      setBusy(false);
    }
  }

  async function reload(message) {
    setBusy(true);
    showError('');
    announce('Reading the router\'s settings…');
    try {
      state = await loadState();
      render();
      announce(message);
    } catch (e) {
      announce('');
      showError('Cannot show the router\'s settings. ' + e.message);
    } finally {
      setBusy(false);
    }
  }

  ui.vlanEnabled.addEventListener('change', () => {
    if (state)
      updateSwitchNote();
  });

  ui.switchForm.addEventListener('submit', (event) => {
    event.preventDefault();
    if (busy || !state)
      return;
    apply('setVlanConfig', [['vlanEnabled', ui.vlanEnabled.checked ? '1' : '0']], 'VLAN switch');
  });

  ui.portsForm.addEventListener('submit', async (event) => {
    event.preventDefault();
    if (busy || !state || ui.confirm.open)
      return;
    showError('');
    const form = portForm();
    if (!form)
      return;
    const names = [];
    for (const row of rows)
      names[row.slot] = displayName(state.facts, row.slot) + (isWanRow(row) ? ' (WAN)' : '');
    const changes = rules.unaskedChanges(state, state.derived, form.shown, new Map(form.fields),
                                         names);
    if (changes.length > 0 && !(await confirmChanges(changes))) {
      announce('Nothing was sent; the router keeps its settings.');
      ui.portsApply.focus();
      return;
    }
    apply('setVlan8021Q_Config', form.fields, 'Port settings');
  });

  // A page restored from the browser's back/forward cache shows what it showed when it was left:
  // read the router again, and drop what was never applied.
  window.addEventListener('pageshow', (event) => {
    if (!event.persisted)
      return;
    if (ui.confirm.open)
      ui.confirm.close('');
    if (!busy)
      reload('Back from the browser\'s history: settings read again from the router; changes ' +
             'that were not applied are gone.');
  });

  ui.reload.addEventListener('click', () => {
    if (!busy)
      reload('Settings read from the router.');
  });

  reload('Settings read from the router.');
})();
