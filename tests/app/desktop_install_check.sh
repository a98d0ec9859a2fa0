#!/usr/bin/env bash
# Installs the build into a scratch prefix and validates the desktop entry and
# the metainfo, which must pass without warnings; checks that every icon size
# and the scalable icon are there. Without the validators it skips, except on CI.
set -euo pipefail
build=$1
skip() { if [[ "${CI:-}" == "true" ]]; then echo "FAIL: $1"; exit 1; fi; echo "SKIP: $1"; exit 77; }
command -v desktop-file-validate >/dev/null || skip "desktop-file-validate is missing (desktop-file-utils)"
command -v appstreamcli >/dev/null || skip "appstreamcli is missing (appstream)"

prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
id=example.pelmar.Vantlo

test -x "$prefix/bin/vantlo"
out=$(desktop-file-validate "$prefix/share/applications/$id.desktop" 2>&1) || { echo "$out"; exit 1; }
[[ -z "$out" ]] || { echo "desktop-file-validate: $out"; exit 1; }

out=$(appstreamcli validate --no-net "$prefix/share/metainfo/$id.metainfo.xml" 2>&1) || { echo "$out"; exit 1; }
if grep -E '^(W|E):' <<<"$out"; then exit 1; fi
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$prefix/share/metainfo/$id.metainfo.xml"

for size in 16 22 24 32 48 64 128 256 512; do
  png="$prefix/share/icons/hicolor/${size}x${size}/apps/$id.png"
  test -s "$png" || { echo "missing $png"; exit 1; }
  # The PNG header's width field.
  width=$(od -An -j16 -N4 -tu1 "$png" | awk '{print $1*16777216 + $2*65536 + $3*256 + $4}')
  [[ "$width" == "$size" ]] || { echo "$png is $width pixels wide"; exit 1; }
done
grep -q '<svg' "$prefix/share/icons/hicolor/scalable/apps/$id.svg"
echo "installed and valid"
