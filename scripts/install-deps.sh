#!/usr/bin/env bash
# Installs the Debian 12 packages needed to build, run and test tspot and kinview.
# Only packages that are missing are installed; sudo is used only when not root.
set -euo pipefail

PKGS=(
  build-essential cmake ninja-build pkg-config
  clang libclang-rt-14-dev
  googletest libgtest-dev libgmock-dev
  libxxhash-dev libglib2.0-dev libsqlite3-dev liburing-dev
  nlohmann-json3-dev libcli11-dev
  qt6-base-dev qt6-base-dev-tools qt6-image-formats-plugins qt6-wayland
  libpoppler-qt6-dev
  libgl-dev
  desktop-file-utils appstream
  xvfb xauth
)
if [ "${1:-}" = "--test" ]; then
  # btrfs-progs and xfsprogs make the copy-on-write volumes the sharing tests mount;
  # squashfs-tools the read-only images the contents cache tests mount in turn.
  PKGS+=(shared-mime-info btrfs-progs xfsprogs squashfs-tools)
  # The volumes people plug in, made and mounted by the volume tests (exFAT, NTFS, FAT through
  # FUSE), and libfuse3 for the test's FUSE view that fails chosen reads.
  PKGS+=(exfat-fuse exfatprogs ntfs-3g fusefat dosfstools libfuse3-dev fuse3)
fi

missing=()
for p in "${PKGS[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "Installing: ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
