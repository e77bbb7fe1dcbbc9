#!/usr/bin/env bash
# End-to-end checks of the pairscore command: standard output, standard error
# and exit status, each compared byte for byte.
#   usage: pairscore_cli_test.sh PAIRSCORE DATA_DIR
set -u
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
pairscore=$(readlink -f "$1")
cd "$2" || exit 1

# expect NAME STATUS STDOUT STDERR COMMAND...   (printf-style escapes in STDOUT and STDERR)
expect() {
  local name=$1 status=$2 out=$3 err=$4
  shift 4
  "$@" >"$work/out" 2>"$work/err" </dev/null
  local got=$?
  printf "$out" >"$work/want_out"
  printf "$err" >"$work/want_err"
  if [[ $got == "$status" ]] && cmp -s "$work/out" "$work/want_out" && cmp -s "$work/err" "$work/want_err"; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAIL: $name (status $got, expected $status)"
    diff <(cat -A "$work/want_out") <(cat -A "$work/out") | sed 's/^/  stdout /'
    diff <(cat -A "$work/want_err") <(cat -A "$work/err") | sed 's/^/  stderr /'
  fi
}

ps() { env DATADIR=potential "$pairscore" "$@"; }
loading='reading file: potential/amino.dat\nUnrecognized residue name: HOH\nnkind: 2; npolar: 1\nreading file: potential/kivex.1\n'

usage='Usage: pairscore [-V] [-nosym] FILE...  (amino.dat and kivex.1 are read from $DATADIR, else from here)\n'
expect "no arguments: data files load, nothing on standard output, a usage line on standard error" 0 '' "$usage" ps
expect "only options: no usage line" 0 '' '' ps -nosym
expect "a leading -V reports the loading" 0 '' "$loading" ps -V
expect "-V twice is still one level of messages" 0 '' "$loading" ps -V -nosym -V
unknown() {  # the warning, with its newline written \n for expect
  printf "pairscore: warning: ignoring the unknown option '%s' (the options are -V and -nosym%s)" "$1" "${2:-}"
  printf '\\n'
}
expect "unknown dash arguments are ignored, each with a warning" 0 '' \
  "$(unknown -)$(unknown -v)$(unknown --V)$(unknown -V2)$(unknown -nosymm)$(unknown --nosym)" ps - -v --V -V2 -nosymm --nosym
expect "--nosym is named, and the total is the pooled one as before" 0 'ala_gly.pdb -0.007994\n' \
  "$(unknown --nosym)" ps --nosym ala_gly.pdb
expect "-j points at pairscore-table; its value is a file name" 2 '' \
  "$(unknown -j '; pairscore-table -j N scores files on N threads')Warning, Fail to open file: 8\n" ps -j 8
expect "an unknown PAIRSCORE_KERNELS value is named, and every kernel used" 0 'ala_gly.pdb -0.007994\n' \
  "pairscore: warning: PAIRSCORE_KERNELS wants avx512, avx2 or portable, not 'avx3'; it is ignored and every kernel the processor has is used\n" \
  env PAIRSCORE_KERNELS=avx3 DATADIR=potential "$pairscore" ala_gly.pdb
for help in -h --help; do
  expect "$help: the usage on standard error, status 0, nothing scored" 0 '' "$usage" ps ala_gly.pdb $help
done
expect "one line per file, in argument order, repeats included" 0 \
  'ala_gly.pdb -0.007994\nfar_apart.pdb 0.000000\nala_gly.pdb -0.007994\n' '' \
  ps ala_gly.pdb far_apart.pdb ala_gly.pdb
expect "the earlier atom's kind is the first index only without symmetry" 0 \
  'ala_gly.pdb 0.002992\ngly_ala.pdb -0.013102\n' '' ps -nosym ala_gly.pdb gly_ala.pdb
expect "-nosym after a file applies from the next file on" 0 \
  'ala_gly.pdb -0.007994\nala_gly.pdb 0.002992\ngly_ala.pdb -0.013102\n' '' \
  ps ala_gly.pdb -nosym ala_gly.pdb gly_ala.pdb
expect "-V after a file acts on the later files only" 0 \
  'ala_gly.pdb -0.007994\nclose_contact.pdb -0.097937\n' \
  'Unrecognized residue name: HOH\nnumber of residues: 4\nnumber of atoms: 3\nwarning! atoms ALA-CA, ALA-CA too close: 2.0\n' \
  ps ala_gly.pdb -V close_contact.pdb
expect "unreadable files: a warning, no line, status 2 at the end" 2 \
  'ala_gly.pdb -0.007994\n' 'Warning, Fail to open file: \nWarning, Fail to open file: missing.pdb\nWarning, cannot read file: potential: Is a directory\n' \
  ps "" missing.pdb potential ala_gly.pdb
expect "a name with a percent sign is printed as it is" 2 '' 'Warning, Fail to open file: %%s%%d\n' ps '%s%d'
expect "-V gives no counts for an unreadable file" 2 '' "${loading}Warning, Fail to open file: missing.pdb\n" ps -V missing.pdb
expect "a total of -inf prints as -inf" 0 'ala_gly.pdb -inf\n' '' env DATADIR=neginf "$pairscore" ala_gly.pdb

# Data files that stop the start-up, with status 1 and nothing on standard output.
mkdir -p "$work/d"
cp potential/amino.dat "$work/d/"
expect "missing pair-count file" 1 '' "Warning, Fail to open file: $work/d/kivex.1\n" env DATADIR="$work/d" "$pairscore" ala_gly.pdb
mkdir "$work/d/kivex.1"
expect "a directory as pair-count file, and no reading line for it" 1 '' \
  "reading file: $work/d/amino.dat\nUnrecognized residue name: HOH\nnkind: 2; npolar: 1\nWarning, Fail to open file: $work/d/kivex.1\n" \
  env DATADIR="$work/d" "$pairscore" -V
expect "missing atom-kind map" 1 '' "Warning, Fail to open file: $work/amino.dat\n" env DATADIR="$work" "$pairscore" ala_gly.pdb
expect "DATADIR empty means the root directory" 1 '' "${usage}Warning, Fail to open file: /amino.dat\n" env DATADIR= "$pairscore"
expect "DATADIR unset means the current directory" 1 '' "${usage}Warning, Fail to open file: amino.dat\n" env -u DATADIR "$pairscore"
expect "DATADIR is taken unchanged" 0 '' 'reading file: potential//amino.dat\nUnrecognized residue name: HOH\nnkind: 2; npolar: 1\nreading file: potential//kivex.1\n' \
  env DATADIR=potential/ "$pairscore" -V
rm -r "$work/d/kivex.1"
{ echo 'bin 0:'; echo '1 1'; echo '1 1'; echo 'bin 1 has no colon'; } >"$work/d/kivex.1"
expect "a block header without a colon" 1 '' 'Error, bin 1 has no colon\n\n' env DATADIR="$work/d" "$pairscore" ala_gly.pdb
head -c 500 potential/kivex.1 >"$work/d/kivex.1"
expect "a pair-count file that ends early" 1 '' "Error, unexpected end of file $work/d/kivex.1\n" env DATADIR="$work/d" "$pairscore" ala_gly.pdb
sed '3s/.*/1 -2/' potential/kivex.1 >"$work/d/kivex.1"
expect "a negative count" 1 '' "Error, bad count in $work/d/kivex.1\n" env DATADIR="$work/d" "$pairscore" ala_gly.pdb
sed -e '3s/.*/1 nan 7/' potential/kivex.1 >"$work/d/kivex.1"
expect "the row message comes before the bad-count stop" 1 '' "Nobs:1 nan 7\n\nError, bad count in $work/d/kivex.1\n" \
  env DATADIR="$work/d" "$pairscore" ala_gly.pdb
sed -e '2s/.*/1 1 1/' -e '$s/.*/20/' potential/kivex.1 >"$work/d/kivex.1"
expect "rows of the wrong length are reported, the load goes on" 0 'ala_gly.pdb -0.007994\n' 'Nobs:1 1 1\n\nNobs0:20\n\n' \
  env DATADIR="$work/d" "$pairscore" ala_gly.pdb
cp potential/kivex.1 "$work/d/kivex.1"
printf 'pairscore-form 1\ncutoff 12\n' >"$work/d/form.txt"
expect "a form file with an unknown key" 1 '' "Error, bad form file $work/d/form.txt: line 2: unknown key 'cutoff' (the keys are min-separation, max-distance and pseudocount)\n" \
  env DATADIR="$work/d" "$pairscore" ala_gly.pdb
printf 'pairscore-form 1\nmax-distance 16\n' >"$work/d/form.txt"
expect "a form file with an impossible value" 1 '' "Error, bad form file $work/d/form.txt: line 2: max-distance must be a multiple of 0.5 above 0 and at most 15\n" \
  env DATADIR="$work/d" "$pairscore" ala_gly.pdb
printf 'pairscore-form 1\nmax-distance 1\n' >"$work/d/form.txt"
expect "a form whose cut-off leaves out every pair of the fixture" 0 'ala_gly.pdb 0.000000\n' '' env DATADIR="$work/d" "$pairscore" ala_gly.pdb
rm "$work/d/form.txt"
{ echo title; for k in $(seq 168); do echo "ATOM ALA CA 0 0"; done; } >"$work/d/amino.dat"
expect "a 168th kind" 1 '' "Error, too many atom kinds in $work/d/amino.dat\n" env DATADIR="$work/d" "$pairscore" ala_gly.pdb

if [[ -w /dev/full ]]; then
  expect "results that cannot be written are not a success" 3 '' 'pairscore: cannot write the results: No space left on device\n' \
    bash -c 'DATADIR=potential "$0" ala_gly.pdb >/dev/full' "$pairscore"
fi

finish
