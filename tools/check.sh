#!/usr/bin/env bash
# Builds pairscore and runs every test. Installs the Debian packages the build
# needs when they are missing (run as root, as on the project's machines).
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(cmake g++ libgtest-dev)
missing=()
for p in "${packages[@]}"; do dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p"); done
if ((${#missing[@]})); then
  apt-get update -qq && apt-get install -y -qq "${missing[@]}"
fi

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j"$(nproc)"
ctest --test-dir build --output-on-failure -j"$(nproc)"
