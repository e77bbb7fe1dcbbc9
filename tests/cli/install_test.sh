#!/usr/bin/env bash
# cmake --install into a temporary prefix, then score an example with the
# installed programs and the installed potential; and the manual pages render
# without warnings where man and groff are present. In a cross build the
# programs run through $PAIRSCORE_EMULATOR.
#   usage: install_test.sh BUILD_DIR SOURCE_DIR
set -u
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
build=$(readlink -f "$1")
cd "$2" || exit 1
prefix=$work

cmake --install "$build" --prefix "$prefix" >/dev/null
for program in pairscore pairscore-count pairscore-residues pairscore-table pairscore-interface; do
  check "installs $program" test -x "$prefix/bin/$program"
done
check "installs the default potential" cmp -s "$prefix/share/pairscore/kivex.1" data/kivex.1
check "and the refined one beside it" cmp -s "$prefix/share/pairscore/refined/form.txt" data/refined/form.txt
check "with its kind map" cmp -s "$prefix/share/pairscore/refined/amino.dat" data/amino.dat
# Each with its compiled table, which the installed program reads (the files are copies: by their hashes).
for potential in "" /refined /ranking; do
  DATADIR="$prefix/share/pairscore$potential" ${PAIRSCORE_EMULATOR:-} "$prefix/bin/pairscore" -V 2>"$work/err" >/dev/null
  check "the installed potential${potential:- /} is read from its compiled table" \
    grep -q "^energies: from the compiled table $prefix/share/pairscore$potential/compiled-potential.bin$" "$work/err"
done
refined=$(DATADIR="$prefix/share/pairscore/refined" ${PAIRSCORE_EMULATOR:-} "$prefix/bin/pairscore" examples/1ejg.pdb)
check "which the installed program scores as the build does" test "$refined" = \
  "$(DATADIR=data/refined ${PAIRSCORE_EMULATOR:-} "$build/pairscore" examples/1ejg.pdb)"
ranking=$(DATADIR="$prefix/share/pairscore/ranking" ${PAIRSCORE_EMULATOR:-} "$prefix/bin/pairscore" examples/1ejg.pdb)
check "and the ranking potential with its terms, as the build does" test "$ranking" = \
  "$(DATADIR=data/ranking ${PAIRSCORE_EMULATOR:-} "$build/pairscore" examples/1ejg.pdb)" -a -n "$ranking"
for page in pairscore pairscore-count pairscore-residues pairscore-table pairscore-interface; do
  check "installs $page(1)" test -f "$prefix/share/man/man1/$page.1"
done
installed=$(DATADIR="$prefix/share/pairscore" ${PAIRSCORE_EMULATOR:-} "$prefix/bin/pairscore" examples/1ejg.pdb)
built=$(DATADIR=data ${PAIRSCORE_EMULATOR:-} "$build/pairscore" examples/1ejg.pdb)
check "the installed program with the installed potential scores as the build does" test "$installed" = "$built" -a -n "$installed"

# Without a potential where they look, the installed tools name the one installed with them.
(cd "$work" && env -u DATADIR ${PAIRSCORE_EMULATOR:-} "$prefix/bin/pairscore-table" "$OLDPWD/examples/1ejg.pdb") \
  >/dev/null 2>"$work/err"
check "the installed tools name the installed potential" test "$(cat "$work/err")" = \
  "pairscore-table: cannot open amino.dat (DATADIR is not set, so the potential is read from the current directory; set DATADIR to a directory of amino.dat and kivex.1, such as the installed potential $prefix/share/pairscore)"

(cd "$work" && env -u DATADIR ${PAIRSCORE_EMULATOR:-} "$prefix/bin/pairscore" "$OLDPWD/examples/1ejg.pdb") \
  >/dev/null 2>"$work/err"
check "and so does pairscore, after its warning" test "$(cat "$work/err")" = "Warning, Fail to open file: amino.dat
pairscore: DATADIR is not set; set it to a directory of amino.dat and kivex.1, such as the installed potential $prefix/share/pairscore"

# The Python module, where it is built, imports from where it was installed.
if [[ -n "${PAIRSCORE_PYTHON:-}" ]]; then
  site=$(echo "$prefix"/lib/python3*/dist-packages)
  check "installs the Python module and its stubs" test -f "$site/pairscore.pyi" -a -n "$(ls "$site"/pairscore*.so 2>/dev/null)"
  from_python=$(cd "$work" && PYTHONPATH=$site "$PAIRSCORE_PYTHON" -c \
    'import sys, pairscore; print("%f" % pairscore.Potential(sys.argv[1]).score_file(sys.argv[2]))' \
    "$prefix/share/pairscore" "$OLDPWD/examples/1ejg.pdb")
  check "the installed module scores as the program does" test "examples/1ejg.pdb $from_python" = "$built"
  default=$(cd "$work" && env -u DATADIR PYTHONPATH=$site "$PAIRSCORE_PYTHON" -c \
    'import pairscore; print(pairscore.Potential.default(refined=True))')
  check "its Potential.default() is the potential installed with it, found from the module's own file" \
    test "$default" = "<pairscore.Potential $prefix/share/pairscore/refined/kivex.1, 167 kinds, form min-separation=3;max-distance=12;pseudocount=1, pooled>"
fi

for page in man/*.1; do
  if command -v groff >/dev/null; then
    check "$page: groff finds nothing to warn about" test -z "$(groff -man -ww -z "$page" 2>&1)"
  fi
  if command -v man >/dev/null; then
    check "$page: man -l renders it without warnings" test -z "$(LC_ALL=C MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)"
    # Markup that is not at the start of a line is printed as text (".BR model ,").
    check "$page: no raw markup in the rendered page" \
      test -z "$(LC_ALL=C MANWIDTH=80 man -l "$page" 2>/dev/null | grep -E '(^|[[:space:]])\.(B|I|BR|BI|IR|RB|IB|RI|TP|PP|SH|IP)[[:space:]]|\\f[BIRP]')"
  fi
done

finish
