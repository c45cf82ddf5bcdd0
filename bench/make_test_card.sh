#!/usr/bin/env bash
# Makes a FAT32 test card image: random bytes everywhere, then a file system
# with photos and videos in folders of 1,000 files, a third of them deleted.
# With --sparse the free space is left as holes that read as zeros, so that a
# large card takes on disk only what its files take.
# Then it scans the card page-cached and cold, and times `cat` reading the
# image cold beside it. When PhotoRec (Debian package testdisk) is installed
# it is run on the image too, and both figures are printed.
#
#   bench/make_test_card.sh [--cluster KIB] [--photos N] [--videos N] [--sparse] IMAGE [SIZE_MIB]
#
# SIZE_MIB defaults to 2048; the cluster to 4 KiB (512 bytes below 1 GiB,
# where FAT32 would otherwise have too few clusters); 36 photos and 8 videos.
# Needs the release build (scripts/build) for make_test_media and deep_scan.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bin="${CORVANE_RELEASE_BUILD:-$root/build/release}/bench"
cluster_kib=""
photos=36
videos=8
sparse=""
while [ $# -gt 0 ]; do
  case "$1" in
    --cluster) cluster_kib="$2"; shift 2 ;;
    --photos) photos="$2"; shift 2 ;;
    --videos) videos="$2"; shift 2 ;;
    --sparse) sparse=1; shift ;;
    *) break ;;
  esac
done
image="${1:?usage: make_test_card.sh [--cluster KIB] [--photos N] [--videos N] [--sparse] IMAGE [SIZE_MIB]}"
size_mib="${2:-2048}"
mkfs="$(command -v mkfs.fat || echo /usr/sbin/mkfs.fat)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export MTOOLS_SKIP_CHECK=1

if [ -n "$sparse" ]; then
  rm -f "$image"
  truncate -s "$((size_mib * 1024 * 1024))" "$image"
else
  head -c "$((size_mib * 1024 * 1024))" /dev/urandom > "$image"
  # mkfs.fat leaves the root directory's cluster as it finds it.
  dd if=/dev/zero of="$image" bs=1M count=16 conv=notrunc status=none
fi
if [ -n "$cluster_kib" ]; then
  spc=$((cluster_kib * 2))
else
  # Under 65525 clusters mtools would take FAT32 for FAT16.
  spc=8; [ "$size_mib" -ge 1024 ] || spc=1
fi
"$mkfs" -F 32 -s "$spc" -n TESTCARD "$image" > /dev/null
mkdir -p "$work/media"
"$bin/make_test_media" "$work/media" "$photos" "$videos"
mmd -i "$image" ::DCIM
# Folders of 1,000 files, as cameras make them.
mapfile -t media < <(find "$work/media" -type f | sort)
total=${#media[@]}
deleted=()
for ((start = 0; start < total; start += 1000)); do
  folder="::DCIM/$((100 + start / 1000))TEST"
  mmd -i "$image" "$folder"
  mcopy -i "$image" "${media[@]:start:1000}" "$folder/"
  for ((i = start; i < start + 1000 && i < total; ++i)); do
    if [ $(((i + 1) % 3)) -eq 0 ]; then deleted+=("$folder/$(basename "${media[i]}")"); fi
  done
done
[ ${#deleted[@]} -eq 0 ] || mdel -i "$image" "${deleted[@]}"
echo "made $image: $total files, ${#deleted[@]} deleted, $((spc / 2)) KiB clusters" >&2
sync "$image"

echo "--- cat, cold" >&2
dd if="$image" iflag=nocache count=0 status=none
start=$(date +%s.%N)
cat "$image" > /dev/null
end=$(date +%s.%N)
echo "cat cold: $(echo "$end - $start" | bc) s" >&2
start=$(date +%s.%N)
cat "$image" > /dev/null
end=$(date +%s.%N)
echo "cat page-cached: $(echo "$end - $start" | bc) s" >&2

echo "--- deep_scan, cold" >&2
"$bin/deep_scan" "$image" --cold > /dev/null || true
echo "--- deep_scan, page-cached" >&2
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
