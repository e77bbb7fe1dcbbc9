#!/usr/bin/env bash
# The README's Slurm recipe on a real Slurm: a one-node cluster (munged,
# slurmctld, slurmd) started here with its configuration, state and spool in a
# scratch directory, and stopped by process id at the end, also on failure.
# The recipe runs as the README shows it, with its three settings pointed at
# the test's models, chunk size and potential; the joined scores must equal
# one plain run over the same files, line for line.
# Skipped (exit 77) without root or the Slurm and munge daemons, or when they
# cannot be started; in CI (CI set) not starting is a failure.
#   usage: slurm_recipe_test.sh PROGRAM_DIR SOURCE_DIR
set -u
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
programs=$(readlink -f "$1")
source_dir=$(readlink -f "$2")
skip() {
  echo "skipped: $1"
  exit 77
}
[[ $(id -u) == 0 ]] || skip "not root"
for daemon in munged slurmctld slurmd sbatch; do
  command -v "$daemon" >/dev/null || [[ -x /usr/sbin/$daemon ]] || skip "no $daemon"
done
PATH=$PATH:/usr/sbin

# The cluster: everything under $work/slurm, ports picked from the free ones.
cluster=$work/slurm
mkdir -p "$cluster"/{state,spool,munge} && chmod 700 "$cluster/munge"
free_port() { python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }
node=$(hostname -s)
cat >"$cluster/slurm.conf" <<CONF
ClusterName=pairscore-test
SlurmctldHost=$node(127.0.0.1)
SlurmctldPort=$(free_port)
SlurmdPort=$(free_port)
SlurmUser=root
SlurmdUser=root
AuthType=auth/munge
AuthInfo=socket=$cluster/munge/socket
CredType=cred/munge
StateSaveLocation=$cluster/state
SlurmdSpoolDir=$cluster/spool
SlurmctldPidFile=$cluster/slurmctld.pid
SlurmdPidFile=$cluster/slurmd.pid
SlurmctldLogFile=$cluster/slurmctld.log
SlurmdLogFile=$cluster/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
SchedulerType=sched/builtin
SelectType=select/cons_tres
SelectTypeParameters=CR_CPU
ReturnToService=2
MpiDefault=none
JobCompType=jobcomp/none
AccountingStorageType=accounting_storage/none
PlugStackConfig=$cluster/plugstack.conf
NodeName=$node NodeAddr=127.0.0.1 CPUs=$(nproc) State=UNKNOWN
PartitionName=test Nodes=$node Default=YES MaxTime=INFINITE State=UP
CONF
: >"$cluster/plugstack.conf"
export SLURM_CONF=$cluster/slurm.conf

pids=()
stop_cluster() {
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  for pid in "${pids[@]}"; do
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$pid" 2>/dev/null
  done
  rm -rf "$work"
}
trap stop_cluster EXIT
not_started() {
  echo "--- $1 did not start; its log:"
  tail -n 20 "$cluster/$1.log" 2>/dev/null
  [[ -n "${CI:-}" ]] && { echo "0 passed, 1 failed"; exit 1; }
  skip "$1 could not be started here"
}
# wait_for PIDFILE: the process id a daemon wrote once it was running.
wait_for() {
  for _ in $(seq 100); do
    [[ -s "$1" ]] && kill -0 "$(cat "$1")" 2>/dev/null && { cat "$1"; return 0; }
    sleep 0.1
  done
  return 1
}

head -c 1024 /dev/urandom >"$cluster/munge/key" && chmod 600 "$cluster/munge/key"
munged --force --socket="$cluster/munge/socket" --key-file="$cluster/munge/key" --pid-file="$cluster/munge/pid" \
  --log-file="$cluster/munged.log" --seed-file="$cluster/munge/seed" 2>>"$cluster/munged.log"
pid=$(wait_for "$cluster/munge/pid") || not_started munged
pids+=("$pid")
slurmctld -f "$SLURM_CONF" 2>>"$cluster/slurmctld.log"
pid=$(wait_for "$cluster/slurmctld.pid") || not_started slurmctld
pids+=("$pid")
slurmd -f "$SLURM_CONF" 2>>"$cluster/slurmd.log"
pid=$(wait_for "$cluster/slurmd.pid") || not_started slurmd
pids+=("$pid")
for _ in $(seq 100); do sinfo -h -o %T 2>/dev/null | grep -q idle && break; sleep 0.2; done
sinfo -h -o %T 2>/dev/null | grep -q idle || not_started slurmd

# The models: the examples, the fixtures and (when present) the small decoys.
mkdir "$work/models" "$work/run"
cp "$source_dir"/examples/*.pdb "$source_dir"/tests/data/*.pdb "$work/models/"
rm "$work/models/dna_only.pdb"  # nothing to score: a warning and no line
[[ -d "$source_dir/../shared/structures/decoys-small" ]] && cp "$source_dir"/../shared/structures/decoys-small/*.pdb "$work/models/"
recipe=$(readme_block "$source_dir/doc/campaigns.md" "With Slurm, split a list of files into chunks")
check "the recipe is in the README" grep -q '^sbatch --wait' <<<"$recipe"
recipe=$(sed -e "s|^models=[^ ]*|models=$work/models|" -e 's|^per_task=[^ ]*|per_task=10|' \
  -e "s|^export DATADIR=[^ ]*|export DATADIR=$source_dir/data|" <<<"$recipe")
cd "$work/run" || exit 1
PATH=$programs:$PATH timeout 300 bash -c "$recipe" >recipe.out 2>recipe.err
check "the recipe runs (sbatch waits for every task)" test $? = 0 || cat recipe.err
check "it split the models over several tasks" test "$(ls scores.* | wc -l)" -gt 1
xargs -d '\n' env DATADIR="$source_dir/data" "$programs/pairscore" <all.txt >plain.txt
check "the joined scores equal one plain run, line for line" cmp -s plain.txt scores.txt
check "one line per model" test "$(wc -l <scores.txt)" = "$(ls "$work/models" | wc -l)"
finish
