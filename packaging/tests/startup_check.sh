# shellcheck shell=bash
# Starting installed programs, sourced by install_test.sh and
# scripts/package-check.sh. Needs $work (a scratch folder) and $probe (the
# startup probe library).
: "${work:?}" "${probe:?}"

fail() { echo "FAIL: $*" >&2; exit 1; }

# run_watched PROGRAM [RUNNER...]: starts PROGRAM the way a user's menu would
# (offscreen, HOME in $work/home, no ZRV_DIR, no library path), through RUNNER
# if given, watched by the probe; prints what the probe saw and returns the
# program's exit status.
run_watched() {
  local program=$1 home=$work/home runtime=$work/runtime
  shift
  mkdir -p "$home" "$runtime"
  chmod 700 "$runtime"
  (cd "$work" && "$@" env -u ZRV_DIR -u LD_LIBRARY_PATH -u XDG_CONFIG_HOME HOME="$home" XDG_RUNTIME_DIR="$runtime" \
    QT_QPA_PLATFORM=offscreen LD_PRELOAD="$probe" timeout 60 "$program" 2>&1)
}

# expect_started PROGRAM: it binds the link library and shows its main window
# with no message box over it.
expect_started() {
  local output status=0
  output=$(run_watched "$1") || status=$?
  [ "$status" -eq 0 ] || fail "$1 ended with status $status: $output"
  grep -q '^probe: window modal=0' <<<"$output" || fail "$1 showed no main window: $output"
  ! grep -q '^probe: window modal=1' <<<"$output" || fail "$1 showed a message box: $output"
  echo "ok: $1 started: $(grep '^probe:' <<<"$output" | tr '\n' ' ')"
}
