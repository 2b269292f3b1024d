#!/usr/bin/env python3
"""Points a PE file's load-configuration directory (data directory entry 10) at the section
".ldcfg", which GNU ld links but does not enter there. Its size is the structure's own Size
field. Usage: loadconfig.py FILE"""
import struct
import sys


def main(path):
    with open(path, "r+b") as f:
        data = bytearray(f.read())
        pe = struct.unpack_from("<I", data, 0x3C)[0]
        if data[pe:pe + 4] != b"PE\0\0":
            sys.exit(f"{path}: not a PE file")
        sections, optional_size = struct.unpack_from("<H12xH", data, pe + 6)
        optional = pe + 24
        magic = struct.unpack_from("<H", data, optional)[0]
        directories = optional + {0x10B: 96, 0x20B: 112}[magic]
        count = struct.unpack_from("<I", data, directories - 4)[0]
        if count <= 10:
            sys.exit(f"{path}: only {count} data directories")
        table = optional + optional_size
        for i in range(sections):
            header = table + 40 * i
            name = data[header:header + 8].rstrip(b"\0")
            if name != b".ldcfg":
                continue
            rva, raw_size, raw = struct.unpack_from("<III", data, header + 12)
            size = struct.unpack_from("<I", data, raw)[0]
            if size < 64 or size > raw_size:
                sys.exit(f"{path}: .ldcfg holds no load configuration (size {size})")
            f.seek(directories + 8 * 10)
            f.write(struct.pack("<II", rva, size))
            return
        sys.exit(f"{path}: no section .ldcfg")


if __name__ == "__main__":
    main(sys.argv[1])
