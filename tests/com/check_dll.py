#!/usr/bin/env python3
"""Static checks of the built COM server: machine, exports, every resource with its type, id,
language and content, the version record and the type library.

    check_dll.py QMXVRS_V11070702.dll --version A.B.C.D [--machine i386|amd64] [--resources DIR]

Exits non-zero and lists every failed check."""
import argparse
import struct
import sys
import uuid
from pathlib import Path

import pefile

sys.path.insert(0, str(Path(__file__).resolve().parent))
import msft_typelib  # noqa: E402

MACHINES = {"i386": 0x14C, "amd64": 0x8664}
NEUTRAL, EN_US = 0x0000, 0x0409
LIBID = "{C20F2EA3-7C3A-4089-92E0-B7F2B6E9FC16}"
IID_KERNELINFORMATION_DEFAULT = "{A251ADBC-A30A-4F1B-97A8-E5FB6AABCD4C}"
IID_DDDATAMODEL_DEFAULT = "{072CB2B5-E719-4EFB-BB26-FE9C24FBD4F0}"
CLSID_KERNELINFORMATION = "{31A345F4-51BB-4878-BD2C-646D9A6CA358}"
CLSID_DDDATAMODEL = "{7221076F-BC9D-460F-87B3-85C735ADBD5C}"
IID_KERNELINFORMATION = "{4D50156D-83C6-443F-9E64-EA9E2CF0CB36}"
IID_DDDATAMODEL = "{A2BFC9E3-753C-4753-9783-141CAB744611}"
LIBID_HOST_COMPONENTS = "{5E86A626-92F9-11D4-80F3-00E0291221F9}"
LIBID_HOST_TYPES = "{016E9347-5C94-11D4-80BA-00E0291221F9}"
IID_IDISPATCH = "{00020400-0000-0000-C000-000000000046}"

# Type flags.
HIDDEN, DUAL, NONEXTENSIBLE, OLEAUTOMATION, CANCREATE = 0x10, 0x40, 0x80, 0x100, 0x2
IMPLTYPE_DEFAULT = 0x1


class Checks:
    def __init__(self):
        self.failures = []

    def equal(self, what, actual, expected):
        if actual != expected:
            self.failures.append(f"{what}: expected {expected!r}, found {actual!r}")

    def true(self, what, condition):
        if not condition:
            self.failures.append(what)


def resources(pe):
    """{(type, id): [(language, bytes)]}, types and ids as numbers or names."""
    out = {}
    for t in pe.DIRECTORY_ENTRY_RESOURCE.entries:
        tkey = str(t.name) if t.name is not None else t.id
        for e in t.directory.entries:
            ekey = str(e.name) if e.name is not None else e.id
            for lang in e.directory.entries:
                d = lang.data.struct
                out.setdefault((tkey, ekey), []).append(
                    (lang.id, pe.get_data(d.OffsetToData, d.Size)))
    return out


def guid_bytes(text):
    return uuid.UUID(text).bytes_le


def check_icon_group(c, res, group_id, size, ico_file):
    entries = res.get((pefile.RESOURCE_TYPE["RT_GROUP_ICON"], group_id), [])
    c.equal(f"icon group {group_id} languages", [lang for lang, _ in entries], [EN_US])
    if not entries:
        return
    data = entries[0][1]
    _res, kind, count = struct.unpack_from("<3H", data, 0)
    c.equal(f"icon group {group_id} images", (kind, count), (1, 1))
    width, height, _colors, _r, _planes, bits, length, image_id = struct.unpack_from(
        "<4B2HIH", data, 6)
    c.equal(f"icon group {group_id} size", (width, height, bits), (size % 256, size % 256, 24))
    images = res.get((pefile.RESOURCE_TYPE["RT_ICON"], image_id), [])
    c.equal(f"icon {image_id} languages", [lang for lang, _ in images], [EN_US])
    if images:
        image = images[0][1]
        c.equal(f"icon {image_id} length", len(image), length)
        header = struct.unpack_from("<I2i2H", image, 0)
        c.equal(f"icon {image_id} bitmap", header, (40, size, 2 * size, 1, 24))
        if ico_file is not None:
            ico = ico_file.read_bytes()
            offset, = struct.unpack_from("<I", ico, 18)
            c.equal(f"icon {image_id} same image as {ico_file.name}", image,
                    ico[offset:offset + len(image)])


def check_strings(c, res):
    # String 1000 lives in block 1000 // 16 + 1, entry 1000 % 16.
    block = res.get((pefile.RESOURCE_TYPE["RT_STRING"], 1000 // 16 + 1), [])
    c.equal("string table languages", [lang for lang, _ in block], [EN_US])
    if not block:
        return
    data, at = block[0][1], 0
    for index in range(16):
        (length,) = struct.unpack_from("<H", data, at)
        text = data[at + 2:at + 2 + 2 * length].decode("utf-16-le")
        at += 2 + 2 * length
        if index == 1000 % 16:
            c.equal("string 1000", text, "VARNHOLT")
        else:
            c.equal(f"string {1000 // 16 * 16 + index}", text, "")


def check_version(c, pe, res, version):
    entries = res.get((pefile.RESOURCE_TYPE["RT_VERSION"], 1), [])
    c.equal("version record languages", [lang for lang, _ in entries], [EN_US])
    fixed = pe.VS_FIXEDFILEINFO[0]
    major, minor, patch, tweak = version
    c.equal("file version", (fixed.FileVersionMS >> 16, fixed.FileVersionMS & 0xFFFF,
                             fixed.FileVersionLS >> 16, fixed.FileVersionLS & 0xFFFF),
            (major, minor, patch, tweak))
    c.equal("product version", (fixed.ProductVersionMS >> 16, fixed.ProductVersionMS & 0xFFFF,
                                fixed.ProductVersionLS >> 16, fixed.ProductVersionLS & 0xFFFF),
            (major, minor, 0, patch))
    c.equal("file type (DLL)", fixed.FileType, 2)
    c.equal("target system (Win32)", fixed.FileOS, 4)
    tables = [t for fi in pe.FileInfo[0] if fi.Key == b"StringFileInfo" for t in fi.StringTable]
    c.equal("string tables", [t.LangID for t in tables], [b"040904B0"])
    if tables:
        c.equal("version strings", dict(tables[0].entries), {
            b"CompanyName": b"Varnholt",
            b"ProductName": b"Tessaro S / QTx x3x / V7.1",
            b"FileVersion": f"{major}.{minor:02}.{patch:04}".encode(),
            b"ProductVersion": f"{major}.{minor}.{patch}.{tweak}".encode(),
            b"InternalName": b"QMXVRS_V11070702",
            b"OriginalFilename": b"QMXVRS_V11070702.dll",
            b"OLESelfRegister": b"",
        })
    translations = [v for fi in pe.FileInfo[0] if fi.Key == b"VarFileInfo" for var in fi.Var
                    for v in var.entry.values()]
    c.equal("translation", translations, ["0x0409 0x04b0"])


def check_typelib(c, data, machine):
    lib = msft_typelib.TypeLib(data)
    c.equal("type library LIBID", lib.libid, LIBID)
    c.equal("type library version", lib.version, (1, 0))
    c.equal("type library locale", lib.lcid, 0x0409)
    c.equal("type library target", lib.syskind, "win32" if machine == "i386" else "win64")
    c.equal("type library name", lib.name, "QMXVRS_V11070702")
    c.equal("type library description", lib.doc, "QMXVRS_V11070702")
    c.equal("type descriptions", [(t["name"], t["kind"], t["guid"]) for t in lib.types], [
        ("_KernelInformation", "dispatch", IID_KERNELINFORMATION_DEFAULT),
        ("KernelInformation", "coclass", CLSID_KERNELINFORMATION),
        ("_DDDataModel", "dispatch", IID_DDDATAMODEL_DEFAULT),
        ("DDDataModel", "coclass", CLSID_DDDATAMODEL),
    ])
    if len(lib.types) != 4:
        return
    dual = HIDDEN | DUAL | NONEXTENSIBLE | OLEAUTOMATION
    for index, host_lib, host_iid in ((0, LIBID_HOST_COMPONENTS, IID_KERNELINFORMATION),
                                      (2, LIBID_HOST_TYPES, IID_DDDATAMODEL)):
        iface, coclass = lib.types[index], lib.types[index + 1]
        c.equal(f"{iface['name']} flags", iface["flags"] & dual, dual)
        c.equal(f"{iface['name']} own members", iface["functions"], 0)
        c.equal(f"{iface['name']} base", [ref[1] for ref, _ in iface["impltypes"]],
                [IID_IDISPATCH])
        c.true(f"{coclass['name']} is creatable", coclass["flags"] & CANCREATE)
        # The default interface from this library, the host interface referred to (imported
        # from the host's library, never embedded).
        c.equal(f"{coclass['name']} implements", coclass["impltypes"], [
            ((None, None, index), IMPLTYPE_DEFAULT),
            ((host_lib, host_iid, None), 0),
        ])


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("dll", type=Path)
    parser.add_argument("--machine", choices=MACHINES, default="i386")
    parser.add_argument("--resources", type=Path, help="folder of the .ico files")
    parser.add_argument("--version", required=True,
                        help="the build's version A.B.C.D, which the version record carries")
    args = parser.parse_args()

    c = Checks()
    pe = pefile.PE(str(args.dll))
    c.equal("machine", pe.FILE_HEADER.Machine, MACHINES[args.machine])
    c.true("is a DLL", pe.is_dll())
    exports = sorted((s.name.decode(), s.ordinal) for s in pe.DIRECTORY_ENTRY_EXPORT.symbols)
    c.equal("exports", [name for name, _ in exports],
            ["DllCanUnloadNow", "DllGetClassObject", "DllRegisterServer", "DllUnregisterServer"])
    c.true("no C++ run-time DLL is needed",
           not any(i.dll.lower().startswith((b"libstdc++", b"libgcc", b"libwinpthread"))
                   for i in pe.DIRECTORY_ENTRY_IMPORT))

    res = resources(pe)
    typelib = res.get(("TYPELIB", 1), [])
    c.equal("TYPELIB 1 languages", [lang for lang, _ in typelib], [NEUTRAL])
    for name, iid in (("_IID_DDDATAMODEL", IID_DDDATAMODEL_DEFAULT),
                      ("_IID_KERNELINFORMATION", IID_KERNELINFORMATION_DEFAULT)):
        entries = res.get((name, 1), [])
        c.equal(f"{name} languages", [lang for lang, _ in entries], [NEUTRAL])
        if entries:
            c.equal(f"{name} contents", entries[0][1], struct.pack("<I", 16) + guid_bytes(iid))
    folder = args.resources
    check_icon_group(c, res, 100, 32, folder / "manufacturer.ico" if folder else None)
    check_icon_group(c, res, 101, 48, folder / "device.ico" if folder else None)
    check_strings(c, res)
    check_version(c, pe, res, tuple(int(part) for part in args.version.split(".")))
    expected_kinds = {"TYPELIB", "_IID_DDDATAMODEL", "_IID_KERNELINFORMATION",
                      pefile.RESOURCE_TYPE["RT_ICON"], pefile.RESOURCE_TYPE["RT_GROUP_ICON"],
                      pefile.RESOURCE_TYPE["RT_STRING"], pefile.RESOURCE_TYPE["RT_VERSION"]}
    c.equal("resource types", sorted(map(str, {t for t, _ in res})), sorted(map(str, expected_kinds)))
    if typelib:
        check_typelib(c, typelib[0][1], args.machine)

    for failure in c.failures:
        print("FAIL:", failure)
    print(f"{args.dll.name}: {'ok' if not c.failures else f'{len(c.failures)} failed checks'}")
    return 1 if c.failures else 0


if __name__ == "__main__":
    sys.exit(main())
