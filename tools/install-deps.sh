#!/usr/bin/env bash
# Installs the Debian packages that building and testing pairscore need, when
# they are missing (run as root, as on the project's machines):
# the compiler and CMake, GoogleTest, zlib (gzip input), gemmi's CIF parser
# with PEGTL (mmCIF input), stb's sprintf (the tests' mmCIF converter),
# GNU parallel (the campaign test) and groff/man (the manual-page test).
set -euo pipefail
packages=(cmake g++ libgtest-dev zlib1g-dev gemmi-dev tao-pegtl-dev libstb-dev parallel groff-base man-db)
missing=()
for p in "${packages[@]}"; do dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p"); done
if ((${#missing[@]})); then
  apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
fi
