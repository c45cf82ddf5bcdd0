#!/usr/bin/env bash
# Makes a FAT32 test card image: random bytes everywhere, then a file system
# with a few dozen photos and videos, a third of them deleted. When PhotoRec
# (Debian package testdisk) is installed it is run on the image too, and both
# figures are printed.
#
#   bench/make_test_card.sh IMAGE [SIZE_MIB]      (default 2048)
#
# Needs the release build (scripts/build) for make_test_media and deep_scan.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bin="${CORVANE_RELEASE_BUILD:-$root/build/release}/bench"
image="${1:?usage: make_test_card.sh IMAGE [SIZE_MIB]}"
size_mib="${2:-2048}"
mkfs="$(command -v mkfs.fat || echo /usr/sbin/mkfs.fat)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export MTOOLS_SKIP_CHECK=1

head -c "$((size_mib * 1024 * 1024))" /dev/urandom > "$image"
# mkfs.fat leaves the root directory's cluster as it finds it.
dd if=/dev/zero of="$image" bs=1M count=16 conv=notrunc status=none
# Under 65525 clusters mtools would take FAT32 for FAT16.
spc=8; [ "$size_mib" -ge 1024 ] || spc=1
"$mkfs" -F 32 -s "$spc" -n TESTCARD "$image" > /dev/null
mkdir -p "$work/media"
"$bin/make_test_media" "$work/media" 36 8
mmd -i "$image" ::DCIM
mmd -i "$image" ::DCIM/100TEST
i=0
for f in "$work/media"/*; do
  mcopy -i "$image" "$f" ::DCIM/100TEST/
done
for f in "$work/media"/*; do
  i=$((i + 1))
  if [ $((i % 3)) -eq 0 ]; then mdel -i "$image" "::DCIM/100TEST/$(basename "$f")"; fi
done
echo "made $image: $(ls "$work/media" | wc -l) files, $((i / 3)) deleted" >&2

echo "--- deep_scan" >&2
start=$(date +%s.%N)
"$bin/deep_scan" "$image" --restore "$work/ours" > "$work/ours.txt" || true
end=$(date +%s.%N)
echo "deep_scan: $(wc -l < "$work/ours.txt") files in $(echo "$end - $start" | bc) s" >&2

if command -v photorec > /dev/null; then
  echo "--- photorec" >&2
  start=$(date +%s.%N)
  # Its log goes to the current folder, so it runs in the work folder.
  (cd "$work" && photorec /log /d "$work/recup" /cmd "$(realpath "$image")" \
    partition_none,fileopt,everything,enable,search > /dev/null 2>&1) || true
  end=$(date +%s.%N)
  found=$(find "$work"/recup* -type f ! -name report.xml 2>/dev/null | wc -l)
  echo "photorec: $found files in $(echo "$end - $start" | bc) s" >&2
  # Every file PhotoRec restored should be among ours, byte for byte.
  missing=0
  declare -A ours
  while IFS= read -r f; do ours["$(sha1sum < "$f" | cut -d' ' -f1)"]=1; done \
    < <(find "$work/ours" -type f)
  while IFS= read -r f; do
    [ -n "${ours[$(sha1sum < "$f" | cut -d' ' -f1)]:-}" ] || missing=$((missing + 1))
  done < <(find "$work"/recup* -type f ! -name report.xml 2>/dev/null)
  echo "photorec files not among ours: $missing" >&2
fi
