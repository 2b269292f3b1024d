#!/bin/sh
# Reads the shell links that test_groupstep left in $1 with lnkinfo (liblnk-utils) and checks
# description, target, arguments, working directory and icon of each.
dir=$1
install=$(cat "$dir/install-folder.txt") || exit 1
failures=0

# field LINK NAME EXPECTED: the value lnkinfo prints for NAME ("" when it prints none).
field() {
  lnkinfo "$dir/$1" 2>/dev/null | tr -d '\r' | sed -n "s/^[[:space:]]*$2[[:space:]]*: //p" | head -n 1
}

check() {  # link name expected
  seen=$(field "$1" "$2")
  if [ "$seen" != "$3" ]; then
    printf "FAIL %s: %s is '%s', expected '%s'\n" "$1" "$2" "$seen" "$3"
    failures=$((failures + 1))
  else
    printf "ok   %s: %s '%s'\n" "$1" "$2" "$seen"
  fi
}

for link in group-kiv6.lnk desktop-kiv6.lnk group-manual.lnk group-editor.lnk group-uninstall.lnk \
            group-notepad.lnk; do
  [ -f "$dir/$link" ] || { echo "FAIL $link missing"; failures=$((failures + 1)); }
done

# link | description | target | arguments | icon location ("" none) | icon index
while IFS='|' read -r link description target arguments icon index; do
  check "$link" "Description" "$description"
  check "$link" "Local path" "$install\\$target"
  check "$link" "Command line arguments" "$arguments"
  check "$link" "Working directory" "$install"
  check "$link" "Icon location" "${icon:+$install\\$icon}"
  [ -z "$icon" ] || check "$link" "Icon index" "$index"
done <<TABLE
group-kiv6.lnk|Kiv 6|kiv.exe|-start|kiv.exe|0
desktop-kiv6.lnk|Kiv 6|kiv.exe|-start||
group-manual.lnk|Manual|viewer.exe|manual.pdf||
group-editor.lnk|Editor|editor.exe|||
group-uninstall.lnk|Uninstall Kiv|setup.exe|-remove OxlanGroupStepTest|setup.exe|1
TABLE

# A "%PATH%\" target: the full name that the library search found.
check group-notepad.lnk "Local path" "$(cat "$dir/notepad-path.txt")"
check group-notepad.lnk "Description" "Notepad"

[ "$failures" -eq 0 ] || { echo "$failures check(s) failed"; exit 1; }
