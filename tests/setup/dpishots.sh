#!/bin/sh
# Runs the layout and picture tests of the pages on screens of 144 and 192 DPI: Wine takes a program's DPI
# from LogPixels when it starts, so each run sets it first; 96 DPI is put back in any case.
#   dpishots.sh <wine-run.sh> <test program>...
run=$1
shift
restore() { "$run" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 96 /f >/dev/null 2>&1; }
trap restore EXIT
rc=0
for dpi in 144 192; do
  "$run" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d $dpi /f >/dev/null 2>&1 || exit 1
  echo "== $dpi DPI"
  for test in "$@"; do "$run" "$test" --gtest_brief=1 --gtest_filter='*EveryPageLooksRight*:PagePictures.*:DialogLayout.*:RemovalPages.*' || rc=1; done
done
exit $rc
