#!/usr/bin/env python3
"""Reads a shipped program's PE headers: the load-configuration directory (entry 10) must point
at a load configuration of the size it names, inside a section, whose DependentLoadFlags is
LOAD_LIBRARY_SEARCH_SYSTEM32 (0x800). A 32-bit one must be 64 bytes, the size that Windows XP's
loader accepts. Usage: check-loadconfig.py FILE..."""
import struct
import sys

SEARCH_SYSTEM32 = 0x800


def check(path):
    data = open(path, "rb").read()
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    if data[pe:pe + 4] != b"PE\0\0":
        return "not a PE file"
    sections, optional_size = struct.unpack_from("<H12xH", data, pe + 6)
    optional = pe + 24
    magic = struct.unpack_from("<H", data, optional)[0]
    wide = magic == 0x20B
    directories = optional + (112 if wide else 96)
    rva, size = struct.unpack_from("<II", data, directories + 8 * 10)
    if rva == 0 or size == 0:
        return f"no load configuration directory (rva {rva:#x}, size {size})"
    if not wide and size != 64:
        return f"32-bit load configuration of {size} bytes; Windows XP accepts 64"
    table = optional + optional_size
    for i in range(sections):
        virtual_size, virtual, raw_size, raw = struct.unpack_from("<IIII", data, table + 40 * i + 8)
        if virtual <= rva and rva + size <= virtual + min(virtual_size, raw_size):
            offset = raw + rva - virtual
            own_size = struct.unpack_from("<I", data, offset)[0]
            if own_size != size:
                return f"the configuration says {own_size} bytes, the directory {size}"
            flags = struct.unpack_from("<H", data, offset + (78 if wide else 54))[0]
            if flags != SEARCH_SYSTEM32:
                return f"DependentLoadFlags {flags:#x}, not {SEARCH_SYSTEM32:#x}"
            return None
    return f"the directory (rva {rva:#x}) lies in no section"


def main(files):
    failed = False
    for path in files:
        problem = check(path)
        print(f"{path}: {problem or 'load configuration with DependentLoadFlags 0x800'}")
        failed = failed or problem is not None
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main(sys.argv[1:])
