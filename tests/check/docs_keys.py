#!/usr/bin/env python3
"""Keeps the key reference, the checker's dictionary and the program in step: every key that
setup.exe or its hooks read from setup.cfg or the advertising file has a "#### `Key`" entry in
docs/setup-cfg.md and a row in setup/configkeys.cpp, and each of those is read somewhere.
  docs_keys.py <source tree>"""
import pathlib
import re
import sys

root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".")
READ = re.compile(r'Config(?:Text|Default|Number|Flag|Present|Set)\(\s*\w+\s*,\s*"(\w+)"'
                  r'|gSetupConfig\.(?:Get|Contains)\("(\w+)"\)')
read = {}
for folder in ("setup", "hooks", "uninstall"):
    for path in sorted((root / folder).glob("*.cpp")):
        for match in READ.finditer(path.read_text(encoding="latin-1")):
            read.setdefault(match.group(1) or match.group(2), path.name)

docs = set(re.findall(r"^#### `(\w+)`", (root / "docs/setup-cfg.md").read_text(), re.M))
table = set(re.findall(r'^\s*\{"(\w+)", CONFIGFILE_',
                       (root / "setup/configkeys.cpp").read_text(), re.M))

problems = []
for key, where in sorted(read.items()):
    if key not in docs:
        problems.append(f"{key} (read in {where}) is not described in docs/setup-cfg.md")
    if key not in table:
        problems.append(f"{key} (read in {where}) is missing from setup/configkeys.cpp")
for key in sorted(docs - set(read)):
    problems.append(f"docs/setup-cfg.md describes {key}, which nothing reads")
for key in sorted(table - set(read)):
    problems.append(f"setup/configkeys.cpp lists {key}, which nothing reads")
print(f"{len(read)} keys read, {len(docs)} described, {len(table)} in the checker's dictionary")
for p in problems:
    print("error:", p)
sys.exit(1 if problems or not read else 0)
