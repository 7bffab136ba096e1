#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when any is
# missing (libpq-dev: hvtool loads PostgreSQL through it; sqlite3, python3
# and postgresql: the export tests read the exported files back with them).
set -euo pipefail
packages=(build-essential cmake libgtest-dev libbenchmark-dev
          libsqlite3-dev libncurses-dev libcli11-dev clang clang-format clang-tidy tmux
          hyperfine time
          sqlite3 python3 postgresql libpq-dev)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "installing: ${missing[*]}"
  SUDO=""
  [[ $(id -u) -ne 0 ]] && SUDO=sudo
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}"
fi
