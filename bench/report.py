#!/usr/bin/env python3
"""Writes docs/performance.md from the benchmark program's JSON output, the callgrind files
and the COM benchmark's JSON (com.json) scripts/bench.sh leaves next to it. With --com-only,
replaces only the COM section of the page. The page's generated part is replaced; everything
from the line "## Record" on is kept as it stands (the before and after figures of changes)."""
import json
import pathlib
import re
import sys

RECORD = "## Record"


def load(results):
    data = json.loads((results / "bench.json").read_text())
    cases = {}
    for b in data["benchmarks"]:
        if b.get("run_type", "iteration") != "iteration" or "error_occurred" in b:
            continue
        cases[b["name"]] = b
    return data["context"], cases


def instructions(results, walk):
    f = results / f"callgrind.{walk}"
    if not f.exists():
        return None
    for line in f.read_text().splitlines():
        m = re.match(r"(?:summary|totals): (\d+)", line)
        if m:
            return int(m.group(1))
    return None


def ns(b):
    scale = {"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}[b["time_unit"]]
    return b["real_time"] * scale


def fmt(x, digits=2):
    return f"{x:.{digits}f}"


WALKS = [
    ("e_floor", "floor", "(e) the floor: the same host calls replayed, no component logic", ""),
    ("a_null_shared", "null_shared", "(a) null host, shared objects", "≤ 1.3×"),
    ("b_null_fresh", "null_fresh", "(b) null host, fresh objects", ""),
    ("c_substitute_quiet", "substitute_quiet", "(c) substitute host, quiet", "≤ 5×"),
    ("d_substitute_journal", "substitute_journal", "(d) substitute host, journaling",
     "≤ 2× (c)"),
]


def walk_table(results, cases):
    rows = ["| walk | µs per walk | × floor (paired) | allocations per walk | instructions "
            "| × floor (instructions) | target |", "|---|---:|---:|---:|---:|---:|---|"]
    floor_ins = instructions(results, "floor")
    found = False
    for key, walk, label, target in WALKS:
        b = cases.get(f"walk/{key}/manual_time")
        if b is None:
            continue
        found = True
        ratio = b.get("x_floor", 1.0) if key != "e_floor" else 1.0
        ins = instructions(results, walk)
        ins_ratio = fmt(ins / floor_ins) if ins and floor_ins else "–"
        rows.append(f"| {label} | {fmt(ns(b) / 1e3, 1)} | {fmt(ratio)} | "
                    f"{b.get('allocs_per_walk', 0):.0f} | {ins if ins else '–'} | {ins_ratio} "
                    f"| {target} |")
    if not found:
        return []
    b = cases.get("walk/e_floor/manual_time")
    calls = f"{b['host_calls']:.0f} host calls" if b else "the host calls"
    quiet = cases.get("walk/c_substitute_quiet/manual_time")
    journal = cases.get("walk/d_substitute_journal/manual_time")
    side_by_side = cases.get("walk/d_against_c/manual_time")
    extra = []
    if side_by_side:
        extra = ["", f"Journaling against quiet, the two walks timed side by side in each "
                 f"iteration (each on a new host, in turn): {fmt(side_by_side['x_quiet'])}× "
                 f"(target ≤ 2×)"]
        if quiet and journal:
            extra[-1] += (f"; the ratio of their ratios to the floor above: "
                          f"{fmt(journal['x_floor'] / quiet['x_floor'])}×")
        extra[-1] += "."
    elif quiet and journal:
        extra = ["", f"Journaling against quiet, from the same run: "
                 f"{fmt(journal['x_floor'] / quiet['x_floor'])}× (target ≤ 2×)."]
    return ["## The data-model walk", "",
            "Every Init member, then every Compute member for every registered item (551 "
            f"member calls, {calls}). Each walk is timed in the same iteration as a replay of "
            "the floor, so the × floor column is a ratio of neighbouring measurements; the "
            "time column drifts with the machine, the ratio far less.", ""] + rows + extra + [""]


def compute_table(cases):
    members = []
    for name in cases:
        m = re.match(r"compute/(\w+)/(first|last|unknown)$", name)
        if m and m.group(1) not in members:
            members.append(m.group(1))
    if not members:
        return []
    rows = ["| member | first name, ns | last name, ns | unknown name, ns | allocations per call "
            "(first / last) |", "|---|---:|---:|---:|---|"]
    for m in members:
        got = {p: cases.get(f"compute/{m}/{p}") for p in ("first", "last", "unknown")}
        cells = [fmt(ns(got[p]), 0) if got[p] else "–" for p in ("first", "last", "unknown")]
        allocs = " / ".join(f"{got[p]['allocs_per_call']:.0f}" if got[p] else "–"
                            for p in ("first", "last"))
        rows.append(f"| {m} | " + " | ".join(cells) + f" | {allocs} |")
    return ["## Compute per kind", "",
            "One call on the null host with shared objects, for the first and the last "
            "registered name of the kind and for a name that is not registered (the dispatch "
            "alone).", ""] + rows + [""]


def process_table(cases):
    rows = ["| verb | command line | ms | × hello world (paired) |", "|---|---|---:|---:|"]
    found = False
    for name, b in cases.items():
        m = re.match(r"process/(\w+)/", name)
        if not m:
            continue
        found = True
        rows.append(f"| {m.group(1)} | `{b.get('label', '')}` | {fmt(ns(b) / 1e6, 1)} | {fmt(b['x_hello'])} |")
    if not found:
        return []
    return ["## tessaro-dd verbs", "",
            "Each verb as a whole process, started in turn with a hello-world program of the "
            "same make (bench/hello.cpp); target for `journal MEMBER NAME` and `tree`: ≤ 2×.",
            ""] + rows + [""]


def link_table(cases):
    codec = cases.get("link/codec_command_3/manual_time")
    one = cases.get("link/hartip_one_device/manual_time")
    many = cases.get("link/hartip_1000_devices/manual_time")
    upload = cases.get("link/upload/manual_time")
    secure = [(cases.get(f"link/hartip_v2_{name}/manual_time"), name.upper(), transport)
              for name, transport in (("tls", "TCP"), ("dtls", "UDP"))]
    rows = []
    if codec:
        rows.append(f"| codec: a command-3 transaction, encoded and decoded on both sides | "
                    f"{fmt(codec['per_transaction_ns'], 0)} ns, {fmt(codec['x_memcpy'], 1)}× a "
                    f"copy of the same bytes (paired) | ≤ 3× |")
        rows.append(f"| the device's whole answer to command 3 | "
                    f"{fmt(codec['device_answer_ns'], 0)} ns, "
                    f"{codec['device_allocs_per_frame']:.0f} allocations per frame | "
                    f"no allocation |")
    if one:
        rows.append(f"| HART-IP over loopback TCP, one client, one device | "
                    f"{one['transactions_per_s']:.0f} transactions/s | ≥ 10,000/s |")
    if many:
        rows.append(f"| the same to 1,000 devices behind one server, by long address | "
                    f"{many['transactions_per_s']:.0f} transactions/s, "
                    f"{fmt(100 * many['rate_vs_one_device'], 0)}% of the rate to one device "
                    f"(paired) | fall < 20% |")
    for case, name, transport in secure:
        if case:
            rows.append(f"| HART-IP version 2 over {name} (pre-shared key, after the handshake), "
                        f"one device | {case['transactions_per_s']:.0f} transactions/s, "
                        f"{fmt(case['added_us_per_transaction'], 1)} µs more per transaction "
                        f"than version 1 over {transport} (paired) | a few tens of µs at most |")
    if upload:
        rows.append(f"| `upload` of the whole data set ({upload['values']:.0f} values) over "
                    f"loopback HART-IP | {fmt(ns(upload) / 1e6, 1)} ms | < 100 ms |")
    if not rows:
        return []
    return ["## The HART link", "",
            "The codec is timed in processor time against copying the same frame bytes; the "
            "HART-IP figures are wall-clock (the server answers on its own thread) and so "
            "depend on how busy the machine is.", "",
            "| figure | measured | target |", "|---|---|---|"] + rows + [""]


COM = "## The COM path under wine64"

COM_WAYS = [
    ("floor", "the floor: one bare `Invoke` of an empty method per `Invoke` of the call", ""),
    ("by_name", "late-bound by name (`GetIDsOfNames`, then `Invoke`, each time)", "≤ 3×"),
    ("by_dispid", "late-bound by a DISPID looked up once", "≤ 1.5×"),
    ("vtable", "through the vtable (`IDDDataModel::ComputeVarAttrs`)", ""),
]

COM_PARTS = [
    ("core_native", "the core alone: the same call on the native null host, no COM"),
    ("unknown_name_vtable", "the COM shell without host calls: an unregistered name, through "
     "the vtable"),
    ("unknown_name_by_dispid", "the same by DISPID (the shell and the data model's dispatch "
     "by id)"),
    ("ids_of_names", "the member's DISPID looked up by name (`GetIDsOfNames` of the data "
     "model)"),
    ("create_host_object", "one host object created with `CoCreateInstance` (a registry "
     "look-up for every object)"),
    ("create_by_class_object", "the same creation from the host's class object, fetched once, "
     "as the component creates the variable's type"),
    ("registry_key_open", "one registry key opened and closed (a round trip to the wine "
     "server)"),
    ("host_work", "what the host does for the member beyond the floor's `Invoke`s: its name "
     "look-ups, a `QueryInterface` per host object it adapts, its creation from the class "
     "object"),
]

COM_ADAPTER = [
    ("flag_adapter", "flag_floor", "`ClassSet.Flag(3) = False` (a by-reference index)"),
    ("label_adapter", "label_floor", "`Variable.Label = \"SET 20 mA VALUE…\"` (a text of 35 characters)"),
]


def com_section(results):
    f = results / "com.json"
    if not f.exists():
        return []
    data = json.loads(f.read_text())
    got = {c["name"]: c for c in data["cases"]}
    invokes = data["floor_invokes"]
    rows = ["| way | µs per call | ns per `Invoke` (÷ " + str(invokes) + ") | × floor (paired) "
            "| target |", "|---|---:|---:|---:|---|"]
    for key, label, target in COM_WAYS:
        c = got.get(key)
        if c:
            rows.append(f"| {label} | {fmt(c['ns_per_call'] / 1e3, 1)} | "
                        f"{fmt(c['ns_per_call'] / invokes, 0)} | {fmt(c['ratio'])} | {target} |")
    parts = ["| part | ns per call | × the member's floor (paired) |", "|---|---:|---:|"]
    for key, label in COM_PARTS:
        c = got.get(key)
        if c:
            parts.append(f"| {label} | {fmt(c['ns_per_call'], 0)} | {fmt(c['ratio'])} |")
    adapter = ["| host call | through the component's adapter, ns | made bare, ns | × bare "
               "(paired) |", "|---|---:|---:|---:|"]
    for key, floor, label in COM_ADAPTER:
        c, f0 = got.get(key), got.get(floor)
        if c and f0:
            adapter.append(f"| {label} | {fmt(c['ns_per_call'], 0)} | "
                           f"{fmt(f0['ns_per_call'], 0)} | {fmt(c['ratio'])} |")
    return [COM, "",
            f"One Compute member, `{data['member']}` of `{data['item']}`, called from a Windows "
            "program under wine64 on the DLL of the `windows-x64` preset, with host objects "
            "that do as little as possible (every call succeeds at once; a property get answers "
            f"the object itself). The call makes {data['host_invokes']} host calls by `Invoke` "
            f"and creates {data['host_creations']} host object, so it is {invokes} `Invoke`s "
            "with its own; the floor makes as many bare `Invoke`s of an empty method, each with "
            "the arguments of the call it stands for, built and cleared as a late-bound caller "
            "does (a creation stands as one `Invoke` without arguments). The ratio of the two "
            "is the cost per host call against one bare `Invoke`. The component also looks "
            f"up {data['host_name_lookups']} member names on the host objects per call "
            "(`GetIDsOfNames`, answered at once here) and adapts "
            f"{data.get('host_objects_adapted', '?')} host objects, each asked for its host "
            "interface (`QueryInterface`); the floor has neither. Every way is timed in each of "
            f"{data['rounds']} rounds beside the floor, in turn; the figure is the median of "
            "the rounds' ratios. Times are wall-clock (wine has no thread processor time "
            "finer than its clock tick), and what goes to the wine server waits for it to be "
            "scheduled, so those parts grow with the machine's load.", ""] + rows + [
            "", "What the time is made of, timed in the same rounds:", ""] + parts + [
            "", "One host call through the component's adapter against the same call made "
            "bare:", ""] + adapter + [""]


def splice_com(results, page):
    """Replaces the COM section of an existing page (or adds it before the record)."""
    text = page.read_text() if page.exists() else RECORD + "\n"
    section = "\n".join(com_section(results))
    if COM in text:
        start = text.index(COM)
        end = text.find("\n## ", start + len(COM))
        end = len(text) if end < 0 else end + 1
        text = text[:start] + section + "\n" + text[end:]
    elif RECORD in text:
        at = text.index(RECORD)
        text = text[:at] + section + "\n" + text[at:]
    else:
        text += "\n" + section + "\n"
    page.write_text(text)


def main():
    if sys.argv[1] == "--com-only":
        splice_com(pathlib.Path(sys.argv[2]), pathlib.Path(sys.argv[3]))
        return
    results, page = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
    context, cases = load(results)
    record = ""
    if page.exists():
        text = page.read_text()
        if RECORD in text:
            record = text[text.index(RECORD):]
    out = ["# Performance", "",
           "Written by `scripts/bench.sh` (Release build, the `bench` preset; Google Benchmark, "
           "instruction counts from callgrind where valgrind is present). Absolute times on a "
           "shared machine drift by more than half; read the ratios, which are measured side by "
           "side in the same run.", "",
           f"Last run: {context.get('date', '')}, {context.get('num_cpus', '?')} CPUs at "
           f"{context.get('mhz_per_cpu', '?')} MHz, load {context.get('load_avg', '')}.", ""]
    for part in (walk_table(results, cases), compute_table(cases), process_table(cases),
                 link_table(cases), com_section(results)):
        out += part
    page.write_text("\n".join(out) + "\n" + (record if record else RECORD + "\n"))


if __name__ == "__main__":
    main()
