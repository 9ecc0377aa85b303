#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks what a desktop needs of it.
#   install_test.sh CMAKE BUILD_DIR SOURCE_DIR VERSION APP_ID HELP_DIR_FROM_BIN WINDOW
# WINDOW is ON when the build has the window (its module, desktop entry, metainfo and icon).
set -uo pipefail
cmake=$1 build=$2 src=$3 version=$4 app_id=$5 help_from_bin=$6 window=$7

prefix=$(mktemp -d "${TMPDIR:-/tmp}/tspot-install.XXXXXX")
trap 'rm -rf "$prefix"' EXIT
passed=0 failed=0
ok() { passed=$((passed + 1)); }
bad() { failed=$((failed + 1)); echo "FAIL: $*"; }
check() {  # description, command...
  local what=$1; shift
  if "$@"; then ok; else bad "$what"; fi
}

if ! "$cmake" --install "$build" --prefix "$prefix" >"$prefix/install.log" 2>&1; then
  cat "$prefix/install.log"
  echo "FAIL: cmake --install (are tspot and kinview built?)"
  echo "0 passed, 1 failed"
  exit 1
fi

share=$prefix/share
desktop=$share/applications/$app_id.desktop
metainfo=$share/metainfo/$app_id.metainfo.xml

for prog in tspot kinview; do
  check "bin/$prog installed and executable" test -x "$prefix/bin/$prog"
done
module=$(find "$prefix" -name tspot-window.so -path '*/tspot/*' | head -n 1)
if [ "$window" = ON ]; then
  check "window module installed under the library folder" test -n "$module"
  check "desktop entry" test -f "$desktop"
  check "metainfo" test -f "$metainfo"
  check "scalable icon" test -f "$share/icons/hicolor/scalable/apps/tspot.svg"
else
  # Without the window, nothing offers to open one.
  check "no window module" test -z "$module"
  check "no desktop entry" test ! -e "$desktop"
  check "no metainfo" test ! -e "$metainfo"
fi
for page in tspot kinview; do
  check "man page $page.1" test -f "$share/man/man1/$page.1"
done

# Every help page of the source tree is installed where the help window looks for it: beside
# the program (bin/../share/tspot/help by default).
help=$prefix/bin/$help_from_bin
check "help table of contents" test -f "$help/index.html"
for f in "$src"/docs/help/*; do
  check "help file $(basename "$f")" cmp -s "$f" "$help/$(basename "$f")"
done

if [ "$window" = ON ]; then
  # The desktop entry: valid, starts the installed program, names the installed icon.
  if command -v desktop-file-validate >/dev/null; then
    out=$(desktop-file-validate "$desktop" 2>&1)
    if [ $? -eq 0 ] && [ -z "$out" ]; then ok; else bad "desktop-file-validate: $out"; fi
  else
    bad "desktop-file-validate is not installed (scripts/install-deps.sh installs it)"
  fi
  check "Exec starts tspot with the dropped folders" grep -qx 'Exec=tspot %F' "$desktop"
  icon=$(sed -n 's/^Icon=//p' "$desktop")
  check "Icon=$icon is installed" test -f "$share/icons/hicolor/scalable/apps/$icon.svg"

  # The metainfo: no errors (warnings are shown but allowed), and its newest release is this
  # version.
  if command -v appstreamcli >/dev/null; then
    out=$(appstreamcli validate --no-net "$metainfo" 2>&1)
    if grep -q '^E:' <<<"$out"; then bad "appstreamcli validate: $out"; else ok; fi
    grep -q '^W:' <<<"$out" && echo "$out"
  else
    bad "appstreamcli is not installed (scripts/install-deps.sh installs it)"
  fi
  newest=$(grep -o '<release version="[^"]*"' "$metainfo" | head -n1 | cut -d'"' -f2)
  check "metainfo's newest release $newest is the build's version $version" test "$newest" = "$version"
  check "metainfo launches the installed desktop entry" \
    grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$metainfo"
fi

# The manual pages format without warnings where groff is at hand.
if command -v groff >/dev/null; then
  for page in tspot kinview; do
    out=$(LC_ALL=C.UTF-8 groff -man -ww -z "$share/man/man1/$page.1" 2>&1)
    if [ -z "$out" ]; then ok; else bad "groff warnings in $page.1: $out"; fi
  done
fi

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
