#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Proves the committed tree on a fresh machine: a minimal Debian 12 root made with
# debootstrap, the README's two commands run inside it by an ordinary user with sudo,
# then the Debian package built there and installed into a second clean root, where the
# installed programs must run.
#   tools/clean-root.sh [COMMIT]      (as root; COMMIT defaults to HEAD)
# The base root is cached in $ATS_CLEAN_ROOT_CACHE (default ~/.cache/ats-report/clean-root)
# and every run starts from a fresh copy of it; downloaded packages are cached beside it.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
commit="${1:-HEAD}"
cache="${ATS_CLEAN_ROOT_CACHE:-$HOME/.cache/ats-report/clean-root}"
mirror="${ATS_DEBIAN_MIRROR:-http://deb.debian.org/debian}"
security="${ATS_DEBIAN_SECURITY:-http://deb.debian.org/debian-security}"

die() { echo "clean-root: $*" >&2; exit 1; }
[ "$(id -u)" -eq 0 ] || die "must run as root (it mounts and chroots)"
command -v debootstrap >/dev/null || die "debootstrap is not installed"
git -C "$here" rev-parse --verify -q "$commit^{commit}" >/dev/null || die "no commit $commit in $here"

# Everything below runs in a mount namespace of its own, so that no mount made here can
# reach the host, and every mount goes away with the namespace whatever happens.
if [ -z "${ATS_CLEAN_ROOT_NS:-}" ]; then
  exec env ATS_CLEAN_ROOT_NS=1 unshare --mount --propagation private "$0" "$@"
fi

mkdir -p "$cache/apt-archives/partial"
base="$cache/bookworm-minbase"
if [ ! -f "$base/.complete" ]; then
  echo "== making the base root (debootstrap --variant=minbase bookworm)"
  rm -rf --one-file-system "$base.new"
  debootstrap --variant=minbase bookworm "$base.new" "$mirror" >"$cache/debootstrap.log" 2>&1 \
    || { tail -n 30 "$cache/debootstrap.log" >&2; die "debootstrap failed"; }
  cat >"$base.new/etc/apt/sources.list" <<EOF
deb $mirror bookworm main
deb $mirror bookworm-updates main
deb $security bookworm-security main
EOF
  touch "$base.new/.complete"
  rm -rf --one-file-system "$base"
  mv "$base.new" "$base"
fi

work="$(mktemp -d "$cache/run.XXXXXX")"
roots=()
log="$work/step.log"

unmount_all() {
  local root="$1" m
  # Deepest mounts first.
  for m in $(findmnt -rn -o TARGET | grep -F "$root/" | sort -r); do
    umount -l "$m" 2>/dev/null || true
  done
}
cleanup() {
  local r
  for r in "${roots[@]}"; do
    unmount_all "$r"
    if findmnt -rn -o TARGET | grep -qF "$r/"; then
      echo "clean-root: $r still has mounts; left in place" >&2
      return
    fi
  done
  rm -rf --one-file-system "$work"
}
trap cleanup EXIT

# Makes $work/NAME from the base and sets $root to it.
new_root() {
  root="$work/$1"
  roots+=("$root")
  cp -a "$base" "$root"
  mount -t proc proc "$root/proc"
  mount --bind /dev "$root/dev"
  mount --bind /dev/pts "$root/dev/pts"
  mount -t tmpfs -o mode=1777 shm "$root/dev/shm"
  mount --bind "$cache/apt-archives" "$root/var/cache/apt/archives"
  cp /etc/resolv.conf "$root/etc/resolv.conf"
  # An ordinary user who may use sudo, as on an operator's machine.
  chroot "$root" useradd -m -s /bin/bash ats
}

# Runs a step as root or as the user inside a root; on failure shows its last lines.
step() {
  local name="$1" root="$2" who="$3" script="$4" rc=0
  echo "== $name"
  local start=$SECONDS
  if [ "$who" = root ]; then
    chroot "$root" /bin/bash -euo pipefail -c "$script" >"$log" 2>&1 || rc=$?
  else
    chroot "$root" runuser -l "$who" -c "set -euo pipefail; $script" >"$log" 2>&1 || rc=$?
  fi
  echo "   $((SECONDS - start)) s"
  if [ "$rc" -ne 0 ]; then
    echo "clean-root: step '$name' failed (status $rc); its last lines:" >&2
    tail -n 60 "$log" >&2
    exit 1
  fi
}

apt_install() {
  echo "apt-get update -q && DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends $*"
}

# 1. The README's two commands in a clean root.
new_root build
build_root="$root"
mkdir -p "$build_root/home/ats/ats-report"
git -C "$here" archive "$commit" | tar -x -C "$build_root/home/ats/ats-report"
chroot "$build_root" chown -R ats:ats /home/ats/ats-report
step "sudo for the user" "$build_root" root \
  "$(apt_install sudo) && echo 'ats ALL=(ALL) NOPASSWD: ALL' >/etc/sudoers.d/ats"
step "./test.sh" "$build_root" ats "cd ~/ats-report && ./test.sh"
step "./run.sh (offscreen, 20 s)" "$build_root" ats '
  cd ~/ats-report
  rm -f build/ats-demo.db
  rc=0; QT_QPA_PLATFORM=offscreen timeout 20 ./run.sh || rc=$?
  [ "$rc" -eq 124 ] || { echo "the window did not stay up: status $rc"; exit 1; }
  [ -s build/ats-demo.db ] || { echo "run.sh made no demo database"; exit 1; }
  echo "the window stayed up for 20 s on build/ats-demo.db"'
step "Debian package" "$build_root" ats "cd ~/ats-report/build && cpack -G DEB"
debs=("$build_root"/home/ats/ats-report/build/ats-report_*.deb)
[ -f "${debs[0]}" ] || die "cpack made no package"

# 2. The package in a second clean root: its dependencies must bring everything it needs.
new_root package
pkg_root="$root"
cp "${debs[0]}" "$pkg_root/tmp/"
step "apt-get install ./$(basename "${debs[0]}")" "$pkg_root" root \
  "cd /tmp && $(apt_install ./"$(basename "${debs[0]}")" xvfb xauth)"
step "the installed programs" "$pkg_root" ats '
  ats-report --version | grep -qx "ats-report [0-9.]*"
  ats-demo-db --version | grep -q "ats-demo-db [0-9.]*"
  ats-report report --help | grep -q -- "--kind"
  test -f /usr/share/applications/org.atsreport.AtsReport.desktop
  test -f /usr/share/icons/hicolor/scalable/apps/ats-report.svg
  test -f /usr/share/metainfo/org.atsreport.AtsReport.metainfo.xml
  test -f /usr/share/man/man1/ats-report.1.gz && test -f /usr/share/man/man1/ats-demo-db.1.gz
  mkdir -p ~/.local/share/ats-report
  ats-demo-db --output ~/.local/share/ats-report/ats-demo.db --days 7
  ats-report report --kind day --from 01.12.2001 --to 31.12.2001 --end-of-day | tee /tmp/report.txt
  grep -q "Всего отобрано записей: 31" /tmp/report.txt
  rc=0; xvfb-run -a timeout 15 ats-report || rc=$?
  [ "$rc" -eq 124 ] || { echo "the window did not stay up under Xvfb: status $rc"; exit 1; }
  echo "the installed window stayed up for 15 s under Xvfb"'
echo "clean-root: all steps passed"
