#!/usr/bin/env bash
# Installs the Debian packages that building and testing pairscore need, when
# they are missing (run as root, as on the project's machines):
# the compiler and CMake, GoogleTest, zlib (gzip input), gemmi's CIF parser
# with PEGTL (mmCIF input), stb's sprintf (the tests' mmCIF converter),
# GNU parallel (the campaign test), groff/man (the manual-page test), Slurm
# and munge (the Slurm recipe test), pybind11, NumPy, pytest and gemmi's
# Python module (the Python module and its tests), and for the aarch64 build the cross
# compiler, qemu's user-mode emulator and arm64 zlib and GoogleTest.
set -euo pipefail
packages=(cmake g++ libgtest-dev zlib1g-dev gemmi-dev tao-pegtl-dev libstb-dev parallel groff-base man-db
          python3 slurmctld slurmd slurm-client munge
          python3-dev pybind11-dev python3-pybind11 python3-numpy python3-pytest python3-gemmi
          g++-aarch64-linux-gnu qemu-user zlib1g-dev:arm64 libgtest-dev:arm64)
# The arm64 packages come through multiarch (the update below then fetches their lists).
dpkg --print-foreign-architectures | grep -qx arm64 || dpkg --add-architecture arm64
missing=()
for p in "${packages[@]}"; do dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p"); done
if ((${#missing[@]})); then
  apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
fi
