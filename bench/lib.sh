# bench/lib.sh - what the benchmark scripts share: the built tools, a private
# Xvfb, starting and ending the programs measured, and clean-up on exit.
# Sourced by bench/run, bench/soak and bench/startup; not run on its own.

# Every process a script starts is noted here and ended on exit.
bench_pids=()
xvfb_pids=()
bench_tmp=$(mktemp -d /tmp/quorvane-bench.XXXXXX)

bench_cleanup() {
  local pid
  for pid in "${bench_pids[@]}"; do
    kill -KILL "$pid" 2>/dev/null || true
  done
  for pid in "${bench_pids[@]}"; do
    wait "$pid" 2>/dev/null || true
  done
  for pid in "${xvfb_pids[@]}"; do
    kill -TERM "$pid" 2>/dev/null || true  # Xvfb removes its lock and socket itself
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$bench_tmp"
}
trap bench_cleanup EXIT
trap 'exit 130' INT TERM

bench_fail() {
  echo "$(basename "$0"): $*" >&2
  exit 1
}

# Sets the tool paths from a build directory and checks they were built.
bench_use_build() {
  local build=$1
  title=$build/quorvane-title
  bare=$build/bench/bare_loop
  shim=$build/bench/libvsync_shim.so
  frame_counter=$build/bench/frame_counter
  close_window=$build/bench/close_window
  startup_timer=$build/bench/startup_timer
  empty_game=$build/bench/empty_game
  local file
  for file in "$title" "$bare" "$empty_game" "$shim" "$frame_counter" "$close_window" \
    "$startup_timer"; do
    [ -e "$file" ] || bench_fail "$file is missing: build first (cmake --build $build)"
  done
  shim=$(realpath "$shim")  # LD_PRELOAD must not depend on the working directory
}

# Starts a private Xvfb (-noreset, one 1920x1080x24 screen, no TCP) on a free
# display number it picks itself; sets display and xvfb_pid. A second call
# starts a second server and sets them anew.
bench_start_xvfb() {
  local ready=$bench_tmp/displayfd
  : >"$ready"
  Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 1920x1080x24 3>"$ready" >/dev/null 2>&1 &
  xvfb_pid=$!
  xvfb_pids+=("$xvfb_pid")
  local tries
  for tries in $(seq 100); do
    if [ -s "$ready" ]; then  # one write of "N\n" once the server is ready
      display=:$(head -n 1 "$ready")
      return
    fi
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.1
  done
  bench_fail "Xvfb did not start (is the xvfb package installed?)"
}

# Starts a program on the private display with llvmpipe capped at two threads;
# a second argument preloads that library. Sets program_pid.
bench_start_program() {
  local path=$1
  local preload=${2:-}
  if [ -n "$preload" ]; then
    DISPLAY=$display LP_NUM_THREADS=2 LD_PRELOAD=$preload "$path" </dev/null >/dev/null \
      2>>"$bench_tmp/stderr" &
  else
    DISPLAY=$display LP_NUM_THREADS=2 "$path" </dev/null >/dev/null 2>>"$bench_tmp/stderr" &
  fi
  program_pid=$!
  bench_pids+=("$program_pid")
}

# Asks the program's window (on display, or on the display given second) to
# close and waits up to 10 s for the process to end (then kills it); sets
# program_status to its exit status.
bench_close_program() {
  local pid=$1
  "$close_window" --display "${2:-$display}" --pid "$pid" || true
  local tries
  for tries in $(seq 200); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
  done
  kill -KILL "$pid" 2>/dev/null || true
  program_status=0
  wait "$pid" || program_status=$?
}

# The median of the numbers on standard input, one per line.
bench_median() {
  sort -g | awk '{ v[NR] = $1 } END {
    if (NR == 0) { print "nan"; exit }
    if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
