#!/usr/bin/env bash
# Installs the Debian packages the build needs, when any is missing.
# Further arguments name more packages (scripts/fuzz.sh adds clang).
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config python3
  libprotobuf-dev protobuf-compiler
  libre2-dev libmarisa-dev libeigen3-dev libresample1-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  "$@"
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all packages present"
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
