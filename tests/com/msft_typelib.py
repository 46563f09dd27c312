"""Reads a type library in the compound "MSFT" format far enough to check what the component's
library declares: the library's identity and every type description with its implemented
interfaces, including references into imported libraries."""
import struct
import uuid

TKIND = {0: "enum", 1: "record", 2: "module", 3: "interface", 4: "dispatch", 5: "coclass",
         6: "alias", 7: "union"}
SYSKIND = {0: "win16", 1: "win32", 2: "mac", 3: "win64"}


class TypeLib:
    def __init__(self, data):
        self.data = data
        (magic1, _magic2, self._posguid, self.lcid, _lcid2, varflags, version, self.libflags,
         count, helpstring, _hsc, _hc, _ntc, _ntchars, nameoffset, _helpfile, _cdo, _r44, _r48,
         _dispatchpos, _nimpinfos) = struct.unpack_from("<4s20i", data, 0)
        if magic1 != b"MSFT":
            raise ValueError("not an MSFT type library")
        self.syskind = SYSKIND.get(varflags & 0xF, "?")
        self.version = (version & 0xFFFF, version >> 16)
        at = 0x54 + (4 if varflags & 0x100 else 0)
        offsets = struct.unpack_from(f"<{count}i", data, at)
        at += 4 * count
        self.seg = [struct.unpack_from("<4i", data, at + 16 * i)[:2] for i in range(15)]
        self.libid = self.guid_at(self._posguid)
        self.name = self.name_at(nameoffset)
        self.doc = self.string_at(helpstring)
        self.types = [self._typeinfo(i) for i in range(count)]
        del offsets

    def _segment(self, index):
        return self.seg[index][0]

    def guid_at(self, offset):
        if offset < 0:
            return None
        raw = self.data[self._segment(5) + offset:self._segment(5) + offset + 16]
        return "{" + str(uuid.UUID(bytes_le=bytes(raw))).upper() + "}"

    def name_at(self, offset):
        if offset < 0:
            return None
        base = self._segment(7) + offset
        length = self.data[base + 8]
        return self.data[base + 12:base + 12 + length].decode("latin-1")

    def string_at(self, offset):
        if offset < 0:
            return None
        base = self._segment(8) + offset
        (length,) = struct.unpack_from("<h", self.data, base)
        return self.data[base + 2:base + 2 + length].decode("latin-1")

    def _typeinfo(self, index):
        base = self._segment(0) + 0x64 * index
        f = struct.unpack_from("<19i2h5i", self.data, base)
        info = {
            "kind": TKIND.get(f[0] & 0xF, "?"),
            "guid": self.guid_at(f[11]),
            "flags": f[12],
            "name": self.name_at(f[13]),
            "functions": f[6] & 0xFFFF,
            "impltypes": [],
        }
        if info["kind"] == "coclass":
            ref = f[22]  # datatype1: the first implementation record
            while ref >= 0:
                reftype, flags, _cust, nxt = struct.unpack_from("<4i", self.data,
                                                               self._segment(3) + ref)
                info["impltypes"].append((self._resolve(reftype), flags))
                ref = nxt
        elif info["kind"] == "dispatch" and f[19] > 0 and f[12] & 0x40:
            # A dual interface's datatype1 is its base interface.
            info["impltypes"].append((self._resolve(f[22]), 0))
        return info

    def _resolve(self, hreftype):
        """A type reference as (library GUID or None for this library, type GUID, name)."""
        if hreftype & 1:  # imported: an entry of the import table
            flags, impfile, oguid = struct.unpack_from("<3i", self.data,
                                                       self._segment(1) + (hreftype & ~3))
            file_guid, = struct.unpack_from("<i", self.data, self._segment(2) + impfile)
            guid = self.guid_at(oguid) if flags & 0x00010000 else None
            return (self.guid_at(file_guid), guid, None)
        index = hreftype // 0x64
        return (None, None, index)
