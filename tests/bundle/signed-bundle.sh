#!/usr/bin/env bash
# The demo packed into one bundle, signed with a self-made certificate by osslsigncode, end to end:
# the signature verifies, the signed bundle installs the demo silently from a folder of its own
# and leaves no unpacked folder in TEMP, the installed setup.exe is the plain program, and a copy
# with one byte of the payload changed is refused (exit 5) with nothing installed or left over.
#   signed-bundle.sh <wine-run.sh> <ship folder> <demo dist folder> <work folder>
set -euo pipefail
run=$1 ship=$2 demo=$3 work=$4
fail() { echo "FAILED: $*" >&2; exit 1; }
winpath() { echo "Z:${1//\//\\}"; }
unixpath() { "$run" winepath -u "$1" 2>/dev/null | tr -d '\r'; }
# A tag of its own, so that the test never meets another run's or the demo's installation.
tag=NotelyBundle
key="HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$tag"

rm -rf "$work"
mkdir -p "$work/folder" "$work/download" "$work/damaged"
cp "$demo"/* "$work/folder/"
cp "$ship/setup.exe" "$ship/setupenglish.dll" "$ship/setupgerman.dll" "$work/folder/"
sed -i -e "s/^IniKey=.*/IniKey=$tag/" -e "s/^InstallPath=.*/InstallPath=$tag/" \
    -e "s/^StartmenuName=.*/StartmenuName=$tag/" -e '/^FileTypes/d' -e 's/^DesktopIcon=.*/DesktopIcon=0/' \
    "$work/folder/setup.cfg"

echo "== packing"
"$run" "$ship/tools/setupbundle.exe" "$(winpath "$work/folder")" "$(winpath "$work/bundle.exe")" | tr -d '\r'

echo "== signing with a self-made certificate"
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=OxLan Setup test signing" \
        -addext "extendedKeyUsage=codeSigning" -keyout "$work/key.pem" -out "$work/cert.pem" 2>/dev/null
osslsigncode sign -certs "$work/cert.pem" -key "$work/key.pem" -n "Notely" -h sha256 \
             -in "$work/bundle.exe" -out "$work/download/notely-setup.exe" >/dev/null
osslsigncode verify -CAfile "$work/cert.pem" "$work/download/notely-setup.exe" >"$work/verify.txt" 2>&1 ||
  { cat "$work/verify.txt"; fail "osslsigncode verify refuses the signed bundle"; }
grep -q "Signature verification: ok" "$work/verify.txt" || fail "no verified signature"

# The copy with one byte changed inside setup.fil's data (behind its local header).
python3 - "$work/download/notely-setup.exe" "$work/damaged/notely-setup.exe" <<'PY'
import sys, zipfile
info = zipfile.ZipFile(sys.argv[1]).getinfo("setup.fil")
data = bytearray(open(sys.argv[1], "rb").read())
at = info.header_offset + 30 + len(info.filename) + len(info.extra) + info.compress_size // 2
data[at] ^= 0x01
open(sys.argv[2], "wb").write(data)
PY
if osslsigncode verify -CAfile "$work/cert.pem" "$work/damaged/notely-setup.exe" >/dev/null 2>&1; then
  fail "the signature does not cover the payload"
fi

temp=$(unixpath "$("$run" cmd /c echo %TEMP% | tr -d '\r')")
[ -d "$temp" ] || fail "no TEMP folder ($temp)"
leftovers() { find "$temp" -maxdepth 1 -name 'OxLanSetup-*' | wc -l; }
before=$(leftovers)
"$run" reg delete "$key" /f >/dev/null 2>&1 || true

echo "== the damaged copy, silently"
set +e
"$run" "$(winpath "$work/damaged/notely-setup.exe")" /VERYSILENT "/LOGIT:$(winpath "$work/damaged.log")" </dev/null
rc=$?
set -e
[ $rc -eq 5 ] || fail "the damaged copy ended with $rc, not 5"
grep -q "SETUP::Bundle refused: This setup file is damaged (setup.fil: " "$work/damaged.log" || fail "no refusal in the log"
! "$run" reg query "$key" >/dev/null 2>&1 || fail "the damaged copy made an uninstall record"
[ "$(leftovers)" -eq "$before" ] || fail "the damaged copy left a folder in TEMP"
ls "$work/damaged" | grep -qvx notely-setup.exe && fail "the damaged copy wrote beside itself"

echo "== the signed bundle, silently, alone in its folder"
set +e
"$run" "$(winpath "$work/download/notely-setup.exe")" /VERYSILENT "/LOGIT:$(winpath "$work/install.log")" </dev/null
rc=$?
set -e
[ $rc -eq 0 ] || { tr -d '\r' <"$work/install.log" | tail -20; fail "the signed bundle ended with $rc"; }
[ "$(leftovers)" -eq "$before" ] || fail "the unpacked folder is left in TEMP"
[ "$(ls "$work/download")" = notely-setup.exe ] || fail "the bundle wrote beside itself"
grep -q "SETUP::Bundle the unpacked setup ended with exit code 0" "$work/install.log" || fail "no hand-over in the log"
installdir=$("$run" reg query "$key" /v UninstallPath | tr -d '\r' | sed -n 's/.*REG_SZ *//p')
[ -n "$installdir" ] || fail "no uninstall record"
unixdir=$(unixpath "$installdir")
for f in notely.exe readme.txt setupenglish.dll; do [ -f "$unixdir/$f" ] || fail "$f not installed"; done
# The product's copy of the setup is the plain program, not the bundle.
cmp -s "$unixdir/setup.exe" "$work/folder/setup.exe" || fail "the installed setup.exe is not the plain program"
echo "   installed into $installdir"

echo "== removing it again with the installed setup.exe"
set +e
"$run" "$installdir\\setup.exe" -remove "$tag" /VERYSILENT "/LOGIT:$(winpath "$work/remove.log")" </dev/null
rc=$?
set -e
[ $rc -eq 0 ] || fail "the removal ended with $rc"
! "$run" reg query "$key" >/dev/null 2>&1 || fail "the removal left the record"
echo "== every check passed"
