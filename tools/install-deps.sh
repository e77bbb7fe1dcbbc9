#!/usr/bin/env bash
# Installs the Debian packages pairscore needs, when they are missing: as
# root, or through sudo from a user's shell (nothing is asked when none is
# missing).
#
#   tools/install-deps.sh           what building the programs needs: the compiler and
#                                   CMake, zlib (gzip input), gemmi's CIF parser with PEGTL
#                                   (mmCIF input)
#   tools/install-deps.sh --check   also what the whole test suite needs: GoogleTest; stb's
#                                   sprintf (the tests' mmCIF converter); the gemmi program
#                                   (mmCIF as another program writes it); GNU parallel (the
#                                   campaign test); groff and man (the manual pages); Slurm
#                                   and munge (the Slurm recipe); pybind11, NumPy, SciPy, pytest
#                                   and gemmi's Python module (the Python module and its tests);
#                                   venv, pip, setuptools and wheel (pip install . offline);
#                                   debhelper, dh-python and lintian (the Debian packages);
#                                   rsvg-convert, PIL and the DejaVu fonts (the plots' tests,
#                                   which render them); pandas (the documented recipes); PyMOL
#                                   (the test that renders the PyMOL script); snakemake and
#                                   python3-distributed (the workflow and the Dask recipe);
#                                   for the aarch64 build the cross compiler, qemu's
#                                   user-mode emulator and arm64 zlib and GoogleTest
set -euo pipefail
packages=(cmake g++ zlib1g-dev gemmi-dev tao-pegtl-dev)
if [[ ${1:-} == --check ]]; then
  packages+=(libgtest-dev libstb-dev parallel groff-base man-db
             python3 slurmctld slurmd slurm-client munge
             python3-dev pybind11-dev python3-pybind11 python3-venv python3-pip python3-setuptools python3-wheel python3-numpy python3-scipy python3-pytest python3-gemmi gemmi
             librsvg2-bin python3-pil fonts-dejavu-core python3-pandas pymol snakemake python3-distributed
             build-essential debhelper dh-python lintian
             g++-aarch64-linux-gnu qemu-user zlib1g-dev:arm64 libgtest-dev:arm64)
  # The arm64 packages come through multiarch (the update below then fetches their lists).
  if ! dpkg --print-foreign-architectures | grep -qx arm64; then
    if [[ $(id -u) == 0 ]]; then dpkg --add-architecture arm64; else sudo dpkg --add-architecture arm64; fi
  fi
fi
missing=()
# Installed, not merely known to dpkg (a removed package can leave its configuration behind).
installed() { [[ $(dpkg-query -W -f='${db:Status-Status}' "$1" 2>/dev/null) == installed ]]; }
for p in "${packages[@]}"; do installed "$p" || missing+=("$p"); done
if ((${#missing[@]})); then
  # Installing needs root: a user's shell asks through sudo (a root shell or a container has no sudo).
  as_root=()
  if [[ $(id -u) != 0 ]]; then
    if ! command -v sudo >/dev/null; then
      echo "install-deps.sh: these Debian packages are missing, and installing them needs root: ${missing[*]}" >&2
      exit 1
    fi
    as_root=(sudo)
  fi
  "${as_root[@]}" apt-get update -qq &&
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
fi
