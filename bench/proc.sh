# Sourced by the benchmarks: figures of a tree of processes from /proc.

# CPU ticks of the tree: user and system time of each process and of its
# children already reaped, so that short-lived helpers count.
cpu_ticks() {  # pids...
  local pid sum=0 t
  for pid in "$@"; do
    t=$(sed 's/.*) //' "/proc/$pid/stat" 2>/dev/null | awk '{ print $12 + $13 + $14 + $15 }') || continue
    sum=$((sum + ${t:-0}))
  done
  echo "$sum"
}

# Proportional set size of the tree, in kB: what the processes share among
# themselves counts once.
pss_kb() {  # pids...
  local pid sum=0 k
  for pid in "$@"; do
    k=$(awk '/^Pss:/ { print $2 }' "/proc/$pid/smaps_rollup" 2>/dev/null) || continue
    sum=$((sum + ${k:-0}))
  done
  echo "$sum"
}
