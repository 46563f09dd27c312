// The device browser: the transmitter's menus as pages, edit controls from the variables'
// definitions, methods as dialogs, status and a trend, all through tessaro-dd serve's JSON API.
// Everything the page needs is in this file and the inlined chart library: nothing is fetched
// from elsewhere.
"use strict";

const params = new URLSearchParams(location.search);
const token = params.get("token") || "";
const state = {
  // English is the default text or, where a text starts with language sections, its "en" one.
  lang: params.get("lang") || "en",
  identity: null,
  tree: null,
  page: null, // the menu shown: {name, entries}
  pollTimer: null,
  statusTimer: null,
  trendTimer: null,
  methodTimer: null,
  editing: new Set(), // variables whose control the user is changing
  firstPageReady: null,
};

// ---- talking to the server ----

async function api(path, options = {}) {
  const sep = path.includes("?") ? "&" : "?";
  const url = path + (state.lang ? sep + "lang=" + encodeURIComponent(state.lang) : "");
  const init = { headers: { "X-Tessaro-Token": token }, cache: "no-store" };
  if (options.body !== undefined) {
    init.method = "POST";
    init.headers["Content-Type"] = "application/json";
    init.body = JSON.stringify(options.body);
  }
  const res = await fetch(url, init);
  const data = await res.json().catch(() => ({ error: "the answer is no JSON" }));
  if (!res.ok) {
    const err = new Error(data.error || res.statusText);
    err.status = res.status;
    throw err;
  }
  return data;
}

// ---- small DOM helpers ----

function el(tag, attrs = {}, ...children) {
  const e = document.createElement(tag);
  for (const [k, v] of Object.entries(attrs)) {
    if (k === "class") e.className = v;
    else if (k.startsWith("on")) e.addEventListener(k.slice(2), v);
    else if (v === true) e.setAttribute(k, "");
    else if (v !== false && v !== undefined && v !== null) e.setAttribute(k, v);
  }
  for (const c of children.flat()) {
    if (c !== null && c !== undefined) e.append(c instanceof Node ? c : String(c));
  }
  return e;
}

const $ = (sel) => document.querySelector(sel);

const texts = {
  "": { run: "Run", send: "Send", ok: "OK", abort: "Abort", close: "Close", status: "Status",
        trend: "Trend", dataset: "Data set", online: "Online", offline: "Offline",
        standard: "Standard menus", live: "live", offlineValues: "offline values" },
  de: { run: "Starten", send: "Senden", ok: "OK", abort: "Abbrechen", close: "Schließen",
        status: "Status", trend: "Trend", dataset: "Datensatz", online: "Online",
        offline: "Offline", standard: "Standardmenüs", live: "live",
        offlineValues: "Offline-Werte" },
  fr: { run: "Lancer", send: "Envoyer", ok: "OK", abort: "Abandonner", close: "Fermer",
        status: "État", trend: "Tendance", dataset: "Jeu de données", online: "En ligne",
        offline: "Hors ligne", standard: "Menus standard", live: "en direct",
        offlineValues: "valeurs hors ligne" },
};
const t = (key) => (texts[state.lang] || texts[""])[key] || texts[""][key];

// Replaces a node's children, leaving out the absent ones.
function fill(node, ...children) {
  node.replaceChildren(...children.flat().filter((c) => c !== null && c !== undefined && c !== false));
}

// ---- header, navigation and status chip ----

async function loadIdentity() {
  const id = await api("/api/identity");
  state.identity = id;
  const header = $("#header");
  fill(header,
    el("button", { id: "menu-toggle", type: "button", "aria-controls": "nav",
      onclick: () => document.body.classList.toggle("nav-open") }, "☰ Menu"),
    el("img", { src: id.deviceIcon, alt: "", class: "icon" }),
    el("div", { class: "title" },
      el("div", { class: "device" }, id.deviceName),
      el("div", { class: "sub" }, `${id.manufacturer} · ${id.description} · ${id.serverName} ${id.version.trim()}`)),
    el("div", { class: "ident" },
      el("div", {}, "TAG ", el("b", { id: "tag" }, id.tag ?? "")),
      el("div", {}, id.longAddress ? "long address " + id.longAddress : "")),
    el("span", { class: "badge " + (id.live ? "live" : "off") },
      id.live ? `${t("live")}: ${id.source}` : t("offlineValues")),
    el("button", { id: "status-chip", class: "chip", type: "button", "aria-expanded": "false",
      onclick: toggleStatusPanel }, t("status")),
    languagePicker(),
    el("img", { src: id.manufacturerIcon, alt: "", class: "icon" }));
}

function languagePicker() {
  const choices = [["en", "English"], ["de", "Deutsch"], ["fr", "Français"], ["it", "Italiano"]];
  const select = el("select", { id: "lang", title: "Language",
    onchange: async (e) => {
      state.lang = e.target.value;
      const p = new URLSearchParams(location.search);
      if (state.lang !== "en") p.set("lang", state.lang); else p.delete("lang");
      history.replaceState(null, "", "?" + p.toString() + location.hash);
      await Promise.all([loadIdentity(), loadTree()]);
      route();
    } }, choices.map(([v, label]) => el("option", { value: v, selected: v === state.lang }, label)));
  return select;
}

async function loadTree() {
  state.tree = await api("/api/tree");
  renderNav();
}

function renderNav() {
  const nav = $("#nav");
  const node = (m) => el("li", {},
    el("a", { href: "#menu/" + m.name, "data-menu": m.name }, m.label),
    m.children.length ? el("ul", {}, m.children.map(node)) : null);
  const [online, offline] = state.tree.roots;
  fill(nav,
    el("h3", {}, t("online")), el("ul", {}, node(online)),
    el("h3", {}, t("offline")), el("ul", {}, node(offline)),
    el("h3", {}, t("standard")),
    el("ul", {}, state.tree.standard.map((m) =>
      el("li", {}, el("a", { href: "#menu/" + m.name, "data-menu": m.name }, m.label)))),
    el("ul", { class: "tools" },
      el("li", {}, el("a", { href: "#status" }, t("status"))),
      el("li", {}, el("a", { href: "#trend" }, t("trend"))),
      el("li", {}, el("a", { href: "#dataset" }, t("dataset")))));
  markCurrent();
}

function markCurrent() {
  for (const a of document.querySelectorAll("#nav a")) {
    a.classList.toggle("current", a.getAttribute("href") === location.hash);
  }
}

async function refreshStatus() {
  try {
    const s = await api("/api/status");
    const set = s.groups.flatMap((g) => g.bits.filter((b) => b.set).map((b) => ({ g, b })));
    state.statusSet = set;
    state.statusError = s.error || "";
    const chip = $("#status-chip");
    if (chip) {
      const severe = set.some(({ b }) => b.classes.includes("HARDWARE") || b.text.includes("ERROR"));
      chip.className = "chip " + (set.length === 0 ? "chip-ok" : severe ? "chip-bad" : "chip-warn");
      chip.textContent = `${t("status")}: ${set.length === 0 ? "OK" : set.length}`;
      chip.title = set.map(({ g, b }) => `${g.label}: ${b.text}`).join("\n");
    }
    renderStatusPanel();
    if (location.hash === "#status") renderStatus(s);
  } catch (e) {
    state.statusError = e.message;
    const chip = $("#status-chip");
    if (chip) { chip.className = "chip chip-bad"; chip.title = e.message; }
    renderStatusPanel();
  }
}

// A tap on the status chip shows the set bits' texts (a touch screen shows no tooltip).
function toggleStatusPanel() {
  const open = $("#status-panel");
  if (open) { open.remove(); $("#status-chip").setAttribute("aria-expanded", "false"); return; }
  document.body.append(el("div", { id: "status-panel", class: "popover", role: "dialog" }));
  $("#status-chip").setAttribute("aria-expanded", "true");
  renderStatusPanel();
}

function renderStatusPanel() {
  const panel = $("#status-panel");
  if (!panel) return;
  const set = state.statusSet || [];
  fill(panel,
    el("div", { class: "popover-head" }, el("b", {}, t("status")),
      el("button", { class: "close", type: "button", onclick: toggleStatusPanel }, "×")),
    state.statusError ? el("p", { class: "bad" }, state.statusError) : null,
    set.length ? el("ul", {}, set.map(({ g, b }) => el("li", {},
      el("span", { class: "group-label" }, g.label), el("span", { class: "bittext" }, b.text))))
      : el("p", { class: "good" }, "No status bit is set."),
    el("a", { href: "#status", onclick: () => toggleStatusPanel() }, "Status page …"));
}

// ---- menu pages ----

function stopPolling() {
  clearInterval(state.pollTimer);
  clearInterval(state.trendTimer);
  state.pollTimer = state.trendTimer = null;
}

async function showMenu(name) {
  const main = $("#main");
  const generation = state.pageGeneration;
  let page;
  try {
    // The identity (live or offline) is needed to render; both are asked for at once.
    [page] = await Promise.all([api(`/api/menu/${encodeURIComponent(name)}?read=1`), state.ready]);
  } catch (e) {
    if (generation === state.pageGeneration) fill(main, el("p", { class: "error" }, e.message));
    return;
  }
  if (generation !== state.pageGeneration) return; // another page was asked for meanwhile
  state.page = page;
  state.editing.clear();
  const rows = page.entries.map(entryRow);
  fill(main,
    el("h2", {}, page.label),
    name === "menuObserveTrend" ? trendPanel() : null,
    el("table", { class: "entries" }, el("tbody", {}, rows)),
    page.messages.length ? el("ul", { class: "messages" }, page.messages.map((m) => el("li", {}, m))) : null,
    page.diagnostics.length ? el("ul", { class: "diagnostics" }, page.diagnostics.map((m) => el("li", {}, m))) : null);
  if (state.firstPageReady === null) {
    state.firstPageReady = performance.now();
    window.firstPageReady = state.firstPageReady;
  }
  document.body.dataset.page = name;
  const dynamic = page.entries.filter((e) => e.kind === "variable" && e.dynamic).map((e) => e.name);
  if (state.identity.live && dynamic.length) {
    state.pollTimer = setInterval(() => pollValues(dynamic), 300);
  }
  if (name === "menuObserveTrend") startTrend();
}

function entryRow(e) {
  if (e.kind === "unresolved") {
    return el("tr", { class: "unresolved" }, el("td", { colspan: 4 }, "(entry without target)"));
  }
  if (e.kind === "menu") {
    return el("tr", { class: "menu" },
      el("td", { class: "label", colspan: 4 }, el("a", { href: "#menu/" + e.name }, "▸ " + e.label)));
  }
  if (e.kind === "method") {
    return el("tr", { class: "method" },
      el("td", { class: "label" }, e.label),
      el("td", { colspan: 3 }, el("button", { "data-method": e.name, onclick: () => runMethod(e.name, e.label) }, t("run") + " …")));
  }
  const editable = !e.readOnly && e.writable && e.valid && !(state.identity.live && e.dynamic && !e.writable);
  const row = el("tr", { class: "variable" + (e.valid ? "" : " invalid"), "data-name": e.name, title: e.help || e.name },
    el("td", { class: "label" }, e.label),
    el("td", { class: "value" }, editable ? editControl(e) : el("span", { class: "shown" }, e.text)),
    el("td", { class: "unit" }, e.unit),
    el("td", { class: "answer" }, e.error ? el("span", { class: "bad" }, e.error) : (e.readOnly || !e.writable ? "read-only" : "")));
  return row;
}

// ---- edit controls: one per kind of type, checked before sending ----

// Bounds come as the Single the definition holds (3.6000001430511475): shown to 7 digits.
const shownNumber = (v) => (v === undefined ? "…" : String(Number(v.toPrecision(7))));

function rangesText(ranges) {
  return ranges.map((r) => `${shownNumber(r.min)} to ${shownNumber(r.max)}`).join(" or ");
}

function inRanges(v, ranges) {
  return ranges.length === 0 || ranges.some((r) => (r.min === undefined || v >= r.min) && (r.max === undefined || v <= r.max));
}

// The text to send, or throws the rule the entry breaks.
function checkEntry(def, raw) {
  const text = String(raw).trim();
  switch (def.type) {
    case "float": {
      if (!/^-?(\d+\.?\d*|\.\d+)([eE][-+]?\d+)?$/.test(text)) throw new Error("a decimal number");
      const v = Number(text);
      if (!isFinite(v) || Math.abs(v) > 3.4028235e38) throw new Error("a finite Single");
      if (!inRanges(v, def.ranges)) throw new Error("a value from " + rangesText(def.ranges));
      return text;
    }
    case "unsigned": case "index": case "enumerated": case "bits": {
      if (!/^\d+$/.test(text)) throw new Error("a whole number");
      const v = Number(text);
      const highest = 2 ** (8 * (def.size || 4)) - 1;
      if (v > highest) throw new Error(`a whole number from 0 to ${highest}`);
      if (def.enumeration && !def.enumeration.some((i) => i.value === v)) throw new Error("one of the listed values");
      if (def.validIndexes && !def.validIndexes.includes(v)) throw new Error("one of the valid indexes");
      if (!inRanges(v, def.ranges)) throw new Error("a value from " + rangesText(def.ranges));
      return text;
    }
    case "text": {
      const upper = String(raw).toUpperCase();
      if (upper.length > def.size) throw new Error(`at most ${def.size} characters`);
      if (!/^[\x20-\x5F]*$/.test(upper)) throw new Error("upper-case letters, digits, blank and signs");
      return upper;
    }
    case "date":
      if (!/^\d{4}-\d{2}-\d{2}$/.test(text)) throw new Error("a date");
      return text;
    default:
      return text;
  }
}

function editControl(e) {
  const def = e.definition;
  let input;
  let read;
  if (def.type === "enumerated" && def.enumeration) {
    input = el("select", {}, def.enumeration.map((i) => el("option", { value: i.value, selected: i.value === e.value }, i.text)));
    read = () => input.value;
  } else if (def.type === "bits" && def.bits) {
    const boxes = def.bits.map((b) => el("label", { class: "bit" },
      el("input", { type: "checkbox", value: b.mask, checked: (e.value & b.mask) !== 0 }), " " + b.text));
    input = el("span", { class: "bits" }, boxes);
    read = () => String(boxes.reduce((acc, l) => acc | (l.firstChild.checked ? Number(l.firstChild.value) : 0), 0));
  } else if (def.type === "index" && def.validIndexes) {
    input = el("select", {}, def.validIndexes.map((v) => el("option", { value: v, selected: v === e.value }, v)));
    read = () => input.value;
  } else if (def.type === "date") {
    input = el("input", { type: "date", value: e.value });
    read = () => input.value;
  } else if (def.type === "text") {
    input = el("input", { type: "text", maxlength: def.size, value: e.value, class: "text", size: Math.min(def.size, 32) });
    input.addEventListener("input", () => { input.value = input.value.toUpperCase(); });
    read = () => input.value;
  } else {
    const range = def.ranges.length === 1 ? def.ranges[0] : {};
    input = el("input", { type: "text", inputmode: "decimal", value: e.text.trim(), class: "number",
      title: def.ranges.length ? "range " + rangesText(def.ranges) : (def.editFormat ? "format " + def.editFormat : ""),
      "data-min": range.min, "data-max": range.max });
    read = () => input.value;
  }
  const hint = el("span", { class: "hint" });
  const send = el("button", { class: "send", hidden: true }, t("send"));
  // Typing starts an edit and clears the last message; "change" (which Enter also fires) only
  // starts one, so that the message the check just gave stays.
  const begin = () => { state.editing.add(e.name); send.hidden = false; };
  input.addEventListener("input", () => { begin(); hint.textContent = ""; });
  input.addEventListener("change", begin);
  input.addEventListener("keydown", (ev) => {
    if (ev.key === "Enter") { ev.preventDefault(); begin(); send.click(); }
  });
  send.addEventListener("click", async () => {
    let value;
    try {
      value = checkEntry(def, read());
    } catch (err) {
      hint.textContent = "expected " + err.message;
      hint.className = "hint bad";
      return;
    }
    send.disabled = true;
    await writeValue(e.name, value);
    send.disabled = false;
  });
  return el("span", { class: "edit" }, input, send, hint);
}

async function writeValue(name, value) {
  const row = document.querySelector(`tr[data-name="${name}"]`);
  const answer = row && row.querySelector(".answer");
  try {
    const r = await api("/api/write", { body: { name, value } });
    state.editing.delete(name);
    // The header shows the tag: it follows the write at once.
    if (name === "tag" && $("#tag")) $("#tag").textContent = r.variable.value;
    const lines = r.writes.map((w) => `command ${w.command ?? "?"}, response ${w.code ?? "?"}: ${w.text}`);
    const ok = r.writes.every((w) => w.accepted);
    await showMenu(state.page.name);
    const again = document.querySelector(`tr[data-name="${name}"] .answer`);
    if (again) {
      fill(again, el("span", { class: ok ? "good" : "bad" },
        lines.length ? lines.join("; ") : "set (offline)"));
    }
    if (r.messages.length) alertBox(r.messages.join("\n"));
    loadTree();
  } catch (err) {
    if (answer) fill(answer, el("span", { class: "bad" }, err.message));
    if (err.status === 409) findRunningMethod();
  }
}

async function pollValues(names) {
  try {
    const r = await api(`/api/values?read=1&names=${names.join(",")}`);
    for (const [name, v] of Object.entries(r.values)) {
      if (state.editing.has(name)) continue;
      const cell = document.querySelector(`tr[data-name="${name}"] .value .shown`);
      if (cell && cell.textContent !== v.text) cell.textContent = v.text;
      const unit = document.querySelector(`tr[data-name="${name}"] .unit`);
      if (unit && unit.textContent !== v.unit) unit.textContent = v.unit;
    }
  } catch (e) { /* the next poll tries again */ }
}

function alertBox(text) {
  const box = el("div", { class: "toast" }, text);
  document.body.append(box);
  setTimeout(() => box.remove(), 6000);
}

// ---- methods as dialogs ----

let dialogStep = 0;

async function runMethod(name, label) {
  try {
    await api("/api/method/run", { body: { name } });
  } catch (e) {
    alertBox(e.message);
    if (e.status === 409) findRunningMethod();
    return;
  }
  openMethodDialog(name, label);
}

// The last run a person has closed the end of, for this start of the server.
const seenRunKey = "tessaro-seen-run-" + token;

// The dialog of the method that runs on the server, whoever started it: its steps, Abort and
// its end.
function openMethodDialog(name, label) {
  dialogStep = 0;
  const dialog = el("div", { id: "dialog", class: "overlay", "data-method": name },
    el("div", { class: "dialog", role: "dialog", "aria-modal": "true" },
      el("h3", {}, label),
      el("div", { class: "step" }),
      el("p", { class: "idle hint" }),
      el("ul", { class: "responses" }),
      el("div", { class: "buttons" }, el("button", { class: "abort", onclick: abortMethod }, t("abort"))),
      el("details", { class: "log" }, el("summary", {}, "log"), el("ol", {}))));
  $("#dialog")?.remove();
  document.body.append(dialog);
  clearInterval(state.methodTimer);
  state.methodTimer = setInterval(pollMethod, 150);
  pollMethod();
}

// A method runs on the server until it ends: a page opened (or reloaded, or in another tab)
// while one runs shows its dialog at the step it waits at. A page opened after a run was
// aborted because nobody answered shows that end until someone closes it.
async function findRunningMethod(opening = false) {
  if ($("#dialog")) return;
  let s;
  try { s = await api("/api/method"); } catch (e) { return; }
  const unseenTimeout = opening && s.timedOut && !s.running && localStorage.getItem(seenRunKey) !== String(s.run);
  if ((s.running || unseenTimeout) && !$("#dialog")) openMethodDialog(s.method, s.label);
}

const minutes = (seconds) => `${Math.floor(seconds / 60)}:${String(Math.floor(seconds % 60)).padStart(2, "0")}`;

// What a method changed, as the rows show it: label, value in its display format, unit.
const changedText = (c) => `${c.label || c.variable} = ${(c.text ?? c.value).trim()}${c.unit ? " " + c.unit : ""}`;

async function abortMethod() {
  try { await api("/api/method/abort", { body: {} }); } catch (e) { /* it has ended */ }
}

async function answerMethod(body) {
  const hint = $("#dialog .step .hint");
  try {
    await api("/api/method/answer", { body });
    dialogStep = 0;
  } catch (e) {
    if (hint) { hint.textContent = e.message; hint.className = "hint bad"; }
  }
}

function renderLog(log) {
  const list = $("#dialog .log ol");
  if (!list || list.childElementCount === log.length) return;
  fill(list, ...log.filter((l) => l.kind !== "end").map((l) => el("li", { class: l.kind }, l.text)));
}

async function pollMethod() {
  let s;
  try { s = await api("/api/method"); } catch (e) { return; }
  const dialog = $("#dialog");
  if (!dialog) { clearInterval(state.methodTimer); return; }
  renderLog(s.log);
  // The texts of DisplayResponseStatus stay in view while the method goes on.
  const responses = s.log.filter((l) => l.kind === "response").slice(-3);
  const notice = dialog.querySelector(".responses");
  if (notice.childElementCount !== responses.length || (responses.length && notice.lastChild.textContent !== responses[responses.length - 1].text)) {
    fill(notice, responses.map((r) => el("li", {}, r.text)));
  }
  const box = dialog.querySelector(".step");
  const idle = dialog.querySelector(".idle");
  if (!s.running) {
    clearInterval(state.methodTimer);
    const end = s.log.length ? s.log[s.log.length - 1] : null;
    const changed = end && end.changed ? end.changed : [];
    // A loop that ends only by Abort, after setting values, has done its work: what it set is
    // said plainly. Red stays for an abort that undid something, failed or found nobody.
    const outcome = !s.aborted ? "ended"
      : !s.timedOut && !s.undone && !s.error && changed.some((c) => c.setting) ? "stopped" : "aborted";
    const headline = {
      ended: el("p", { class: "good" }, "The method has ended."),
      stopped: el("p", { class: "neutral" }, "The method was ended with Abort; what it set stays set."),
      aborted: el("p", { class: "bad" }, s.timedOut
        ? `Nobody answered for ${minutes(s.idleLimitSeconds)} min: the method was aborted and its abort methods ran.`
        : "The method was aborted."),
    }[outcome];
    fill(box, headline,
      s.error ? el("p", { class: "bad" }, s.error) : null,
      changed.length ? el("div", { class: "changed" }, el("p", {}, outcome === "stopped" ? "Set:" : "Changed:"),
        el("ul", {}, changed.map((c) => el("li", { "data-variable": c.variable }, changedText(c))))) : null);
    fill(idle);
    dialog.querySelector(".log").open = true;
    fill(dialog.querySelector(".buttons"), el("button", { class: "close", onclick: () => {
      localStorage.setItem(seenRunKey, String(s.run));
      dialog.remove();
      route();
    } }, t("close")));
    dialog.dataset.ended = outcome;
    loadIdentity().catch(() => {}); // a method may have changed the tag the header shows
    return;
  }
  const st = s.step;
  // A step nobody answers aborts the run after the server's idle limit: the time left is shown.
  const left = st && st.abortsIn !== undefined && st.abortsIn <= Math.min(120, s.idleLimitSeconds / 2)
    ? `No answer: aborted in ${minutes(st.abortsIn)}` : "";
  if (idle.textContent !== left) idle.textContent = left;
  if (!st) {
    if (dialogStep !== -1) { fill(box, el("p", { class: "busy" }, "…")); dialogStep = -1; }
    return;
  }
  if (st.kind === "delay") {
    if (dialogStep !== st.id) {
      fill(box, el("pre", { class: "prompt" }, st.prompt), el("p", { class: "countdown" }));
      dialogStep = st.id;
    }
    box.querySelector(".countdown").textContent = `${Math.ceil(st.remaining)} s`;
    return;
  }
  if (dialogStep === st.id) return; // shown already; the user is answering
  dialogStep = st.id;
  dialog.dataset.step = st.kind;
  dialog.dataset.stepId = st.id;
  const hint = el("span", { class: "hint" });
  const prompt = el("pre", { class: "prompt" }, st.prompt);
  if (st.kind === "acknowledge") {
    fill(box, prompt, el("button", { class: "ok", onclick: () => answerMethod({ step: st.id }) }, t("ok")), hint);
  } else if (st.kind === "select") {
    const options = st.options.map((o, i) => el("label", { class: "option" },
      el("input", { type: "radio", name: "choice", value: i, checked: i === 0 }), " " + o));
    fill(box, prompt, el("div", { class: "options" }, options),
      el("button", { class: "ok", onclick: () => {
        const checked = box.querySelector("input[name=choice]:checked");
        answerMethod({ step: st.id, choice: Number(checked ? checked.value : 0) });
      } }, t("ok")), hint);
  } else if (st.kind === "value") {
    const input = el("input", { type: "text", inputmode: "decimal", value: String(st.value), class: "number" });
    const def = { type: "float", ranges: st.ranges };
    const ok = () => {
      let value;
      try { value = checkEntry(def, input.value); } catch (e) {
        hint.textContent = "expected " + e.message; hint.className = "hint bad"; return;
      }
      answerMethod({ step: st.id, value });
    };
    input.addEventListener("keydown", (ev) => { if (ev.key === "Enter") ok(); });
    fill(box, prompt, el("div", {}, input, st.ranges.length ? el("span", { class: "range" }, " (" + rangesText(st.ranges) + ")") : null),
      el("button", { class: "ok", onclick: ok }, t("ok")), hint);
    input.focus();
  }
}

// ---- status page ----

async function showStatus() {
  fill($("#main"), el("h2", {}, t("status")), el("div", { id: "status" }, "…"));
  refreshStatus();
}

function renderStatus(s) {
  const box = $("#status");
  if (!box) return;
  fill(box,
    s.error ? el("p", { class: "bad" }, s.error) : null,
    ...s.groups.map((g) => el("section", { class: "group" },
      el("h3", {}, `${g.label} (0x${g.value.toString(16).padStart(2, "0").toUpperCase()})`),
      el("ul", {}, g.bits.map((b) => el("li", { class: b.set ? "set" : "clear" },
        el("span", { class: "mask" }, "0x" + b.mask.toString(16).padStart(2, "0").toUpperCase()),
        el("pre", { class: "bittext" }, b.text),
        el("span", { class: "classes" }, b.classes.map((c) => el("span", { class: "class" }, c)))))))));
}

// ---- trend ----

const trend = { plot: null, next: 0, time: [], pv: [], current: [], percent: [], window: 60, unit: "" };
const kTrendCapacity = 36000; // an hour at 10 samples a second

function trendPanel() {
  const buttons = [[60, "1 min"], [600, "10 min"], [3600, "1 h"]].map(([s, label]) =>
    el("button", { class: "window" + (trend.window === s ? " current" : ""), onclick: (e) => {
      trend.window = s;
      for (const b of document.querySelectorAll("button.window")) b.classList.remove("current");
      e.target.classList.add("current");
      drawTrend();
    } }, label));
  return el("div", { class: "trend" }, el("div", { class: "windows" }, buttons), el("div", { id: "chart" }),
    el("p", { id: "trend-note", class: "hint" }));
}

async function showTrendPage() {
  fill($("#main"), el("h2", {}, t("trend")), trendPanel());
  startTrend();
}

function startTrend() {
  trend.plot = null;
  if (typeof uPlot === "undefined") {
    $("#trend-note").textContent = "The chart library is not in this build (run scripts/setup.sh).";
    return;
  }
  pollTrend();
  state.trendTimer = setInterval(pollTrend, 250);
}

async function pollTrend() {
  let r;
  try { r = await api(`/api/trend?since=${trend.next}`); } catch (e) { return; }
  if (!r.live) {
    $("#trend-note").textContent = "The trend needs a device: start tessaro-dd serve with --device.";
    clearInterval(state.trendTimer);
    return;
  }
  trend.unit = r.unit;
  if (r.from > trend.next) { trend.time = []; trend.pv = []; trend.current = []; trend.percent = []; }
  trend.time.push(...r.time); trend.pv.push(...r.pv); trend.current.push(...r.current); trend.percent.push(...r.percent);
  trend.next = r.next;
  const excess = trend.time.length - kTrendCapacity;
  if (excess > 0) {
    for (const a of [trend.time, trend.pv, trend.current, trend.percent]) a.splice(0, excess);
  }
  const note = $("#trend-note");
  if (note) note.textContent = `${trend.time.length} samples` + (r.error ? " · " + r.error : "");
  drawTrend();
}

function drawTrend() {
  const chart = $("#chart");
  if (!chart || typeof uPlot === "undefined") return;
  const width = Math.max(200, chart.clientWidth || 800);
  const height = Math.min(360, Math.max(220, Math.round(width * 0.6)));
  if (!trend.plot || !chart.contains(trend.plot.root)) {
    fill(chart);
    // The chart follows the width of its panel (a turned phone, a resized window).
    trend.resize?.disconnect();
    trend.resize = new ResizeObserver(() => {
      const w = chart.clientWidth;
      if (trend.plot && w && w !== trend.plot.width) {
        trend.plot.setSize({ width: w, height: Math.min(360, Math.max(220, Math.round(w * 0.6))) });
      }
    });
    trend.resize.observe(chart);
    trend.plot = new uPlot({
      width, height,
      scales: { x: { time: false }, mA: { range: [0, 24] }, pct: { range: [-5, 105] } },
      axes: [
        { label: "s" },
        { scale: "pv", label: "PV " + trend.unit },
        { scale: "mA", side: 1, label: "mA", grid: { show: false } },
        { scale: "pct", side: 1, label: "%", grid: { show: false } },
      ],
      series: [
        {},
        { label: "PV", scale: "pv", stroke: "#1565c0", width: 1.5 },
        { label: "current (mA)", scale: "mA", stroke: "#c62828", width: 1.5 },
        { label: "percent of range", scale: "pct", stroke: "#2e7d32", width: 1.5 },
      ],
    }, [[], [], [], []], chart);
  }
  const last = trend.time.length ? trend.time[trend.time.length - 1] : 0;
  trend.plot.setData([trend.time, trend.pv, trend.current, trend.percent], false);
  // The newest samples at the right; a short history starts at the left edge.
  const min = trend.time.length ? Math.max(trend.time[0], last - trend.window) : 0;
  trend.plot.setScale("x", { min, max: min + trend.window });
}

// ---- data set ----

// The values a person changed in the text since it was uploaded or loaded are edits made on
// purpose: they are marked so, and the server writes them; a value still marked "not read" is
// never written.
function markEdits(doc, original) {
  const before = (original && original.values) || {};
  for (const [name, entry] of Object.entries(doc.values || {})) {
    const was = before[name];
    if (entry && typeof entry === "object" && entry.value !== null && entry.origin !== "edited" &&
        (!was || JSON.stringify(was.value) !== JSON.stringify(entry.value))) {
      doc.values[name] = { value: entry.value, origin: "edited" };
    }
  }
  return doc;
}

function showDataSet() {
  const out = el("div", { id: "dataset-report" });
  const text = el("textarea", { id: "dataset-text", rows: 16, spellcheck: "false" });
  let original = null;
  const notReadTable = (rows) => rows.length ? el("table", { class: "refusals", id: "dataset-not-read" }, el("tbody", {},
    el("tr", {}, el("th", {}, "not read"), el("th", {}, "why")),
    rows.map(([name, why]) => el("tr", {}, el("td", {}, name), el("td", {}, why))))) : null;
  const upload = el("button", { id: "upload", onclick: async () => {
    fill(out, "…");
    try {
      const doc = await api("/api/upload");
      original = doc;
      text.value = JSON.stringify(doc, null, 2);
      const url = URL.createObjectURL(new Blob([text.value + "\n"], { type: "application/json" }));
      const missing = Object.entries(doc.values).filter(([, v]) => v.origin === "not read").map(([n, v]) => [n, v.reason]);
      const tag = ((doc.device && doc.device.tag) || "tessaro").trim() || "tessaro";
      fill(out, `${Object.keys(doc.values).length - missing.length} values uploaded · `,
        el("a", { href: url, download: `${tag}.json` }, "save as file"),
        missing.length ? el("p", { class: "bad" }, `${missing.length} variables could not be read; a download leaves them alone:`) : null,
        notReadTable(missing));
    } catch (e) { fill(out, el("span", { class: "bad" }, e.message)); }
  } }, "Upload from device");
  const file = el("input", { type: "file", accept: ".json,application/json", onchange: async (e) => {
    if (!e.target.files[0]) return;
    text.value = await e.target.files[0].text();
    try { original = JSON.parse(text.value); } catch { original = null; }
  } });
  const send = async (doc, toOther) => {
    const r = await api("/api/download" + (toOther ? "?to_other_device=1" : ""), { body: doc });
    fill(out,
      r.aborted ? el("p", { class: "bad" }, "Download stopped: " + r.aborted) : el("p", { class: "good" }, `${r.written.length} variables written`),
      r.refusals.length ? el("table", { class: "refusals" }, el("tbody", {},
        el("tr", {}, el("th", {}, "variable"), el("th", {}, "command"), el("th", {}, "response")),
        r.refusals.map((f) => el("tr", {}, el("td", {}, f.variable), el("td", {}, f.command), el("td", {}, `${f.code}: ${f.text}`))))) : null,
      r.skipped.length ? el("table", { class: "refusals", id: "dataset-skipped" }, el("tbody", {},
        el("tr", {}, el("th", {}, "skipped"), el("th", {}, "why")),
        r.skipped.map((k) => el("tr", {}, el("td", {}, k.variable), el("td", {}, k.reason))))) : null);
  };
  const download = el("button", { id: "download", onclick: async () => {
    let doc;
    try { doc = JSON.parse(text.value); } catch (e) { fill(out, el("span", { class: "bad" }, "no JSON: " + e.message)); return; }
    markEdits(doc, original);
    fill(out, "…");
    try {
      await send(doc, false);
    } catch (e) {
      if (e.status === 409 && e.message.includes("uploaded from another device") &&
          window.confirm(e.message + "\n\nWrite this data set to the connected device anyway?")) {
        try { await send(doc, true); } catch (e2) { fill(out, el("span", { class: "bad" }, e2.message)); }
        return;
      }
      fill(out, el("span", { class: "bad" }, e.message));
    }
  } }, "Download to device");
  fill($("#main"), el("h2", {}, t("dataset")),
    el("p", {}, "The data set as tessaro-dd upload writes it, with where each value came from. The download writes only values read from a device or changed here on purpose, runs the download hooks around the writes and lists every write the device refused and every value it skipped."),
    el("div", { class: "buttons" }, upload, file, download), text, out);
}

// ---- routing ----

function route() {
  // A page still loading for an earlier address is not shown once another one is asked for.
  state.pageGeneration = (state.pageGeneration || 0) + 1;
  stopPolling();
  document.body.classList.remove("nav-open");
  markCurrent();
  const hash = location.hash.slice(1);
  if (hash.startsWith("menu/")) return showMenu(decodeURIComponent(hash.slice(5)));
  if (hash === "status") return showStatus();
  if (hash === "trend") return showTrendPage();
  if (hash === "dataset") return showDataSet();
  location.hash = "#menu/" + document.body.dataset.start;
}

async function start() {
  const start = document.body.dataset.start;
  fill(document.body,
    el("header", { id: "header" }),
    el("div", { class: "layout" }, el("nav", { id: "nav" }), el("main", { id: "main" })));
  if (!token) {
    fill($("#main"), el("p", { class: "bad" }, "Open the address that tessaro-dd serve printed: it holds the token."));
    return;
  }
  document.body.dataset.start = start;
  state.ready = Promise.all([loadIdentity(), loadTree()]);
  window.addEventListener("hashchange", route);
  if (!location.hash) history.replaceState(null, "", "#menu/" + start);
  route();
  try {
    await state.ready;
  } catch (e) {
    fill($("#main"), el("p", { class: "bad" }, e.message));
    return;
  }
  // What could not be read at connect: pages may show values the device did not give.
  if (state.identity.connect) alertBox(state.identity.connect.join("\n"));
  refreshStatus();
  findRunningMethod(true);
  state.statusTimer = setInterval(() => {
    if (state.identity.live) refreshStatus();
    findRunningMethod(); // one started in another tab, or found again after a lost connection
  }, 1000);
}

start();
