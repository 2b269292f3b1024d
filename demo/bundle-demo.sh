#!/usr/bin/env bash
# Ships the demo product Notely as one signed download: packs its distribution folder into a
# self-extracting setup.exe with setupbundle (with the manifest setup.sig that setupcheck writes), signs it with osslsigncode and a self-made
# certificate (a real product uses its maker's code-signing certificate), checks the signature
# and prints the file's size and SHA-256, as a download page and a winget manifest publish them.
#   bundle-demo.sh <dist> <build>
# <dist> holds setup.exe, its language libraries and tools/setupbundle.exe; <build> is the build
# folder of the same architecture (with demo/dist). The bundle goes to <build>/demo/bundle/.
set -euo pipefail
dist=$(realpath "$1")
build=$(realpath "$2")
WINE=${WINE:-/usr/lib/wine/wine}
export HOME=${HOME_FOR_WINE:-$HOME}
out=$build/demo/bundle
folder=$out/folder
winpath() { echo "Z:${1//\//\\}"; }

echo "== packing the demo into one self-extracting setup"
rm -rf "$out"
mkdir -p "$folder"
cp "$build/demo/dist/"* "$folder/"
cp "$dist/setup.exe" "$dist/setupenglish.dll" "$dist/setupgerman.dll" "$folder/"
# The manifest of the folder's files, which the unpacked setup checks before it reads any of
# them (without the maker's key: integrity only).
$WINE "$dist/tools/setupcheck.exe" /MANIFEST "$(winpath "$folder")" </dev/null | tr -d '\r' | tail -1
$WINE "$dist/tools/setupbundle.exe" "$(winpath "$folder")" "$(winpath "$out/notely-setup-unsigned.exe")" </dev/null |
  tr -d '\r'

echo "== signing it with a self-made certificate (for the demo only: it is trusted nowhere)"
openssl req -x509 -newkey rsa:3072 -nodes -days 365 -subj "/CN=Notely Demo (self-made, not trusted)" \
        -addext "extendedKeyUsage=codeSigning" -keyout "$out/demo-key.pem" -out "$out/demo-cert.pem" 2>/dev/null
osslsigncode sign -certs "$out/demo-cert.pem" -key "$out/demo-key.pem" -h sha256 \
             -n "Notely Demo" -i "https://example.org/notely" \
             -in "$out/notely-setup-unsigned.exe" -out "$out/notely-setup.exe" >/dev/null
rm -f "$out/demo-key.pem"
osslsigncode verify -CAfile "$out/demo-cert.pem" "$out/notely-setup.exe" 2>&1 | grep -E "Signature verification|Subject:" | sort -u

echo "== the signed download"
(cd "$out" && sha256sum notely-setup.exe >SHA256SUMS)
echo "   $out/notely-setup.exe"
echo "   size:    $(stat -c %s "$out/notely-setup.exe") bytes"
echo "   SHA-256: $(cut -d' ' -f1 "$out/SHA256SUMS")"
