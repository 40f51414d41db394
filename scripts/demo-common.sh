# What the demo scripts share; sourced, not run. Each demo installs what it
# needs before it looks for a display, builds only the programs it runs in
# build-demo/, and starts the controller emulator on a pseudo-terminal at a
# real line rate.
demo_baud=115200

# demo_prepare SCRIPT TARGET...: set-up, the display check, the build.
demo_prepare() {
  local script=$1
  shift
  # First, so that xvfb-run is there for a machine without a display.
  "$root/scripts/setup-linux.sh"
  if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "No display found. Run the demo in a virtual one:" >&2
    echo "  xvfb-run -a scripts/$script" >&2
    exit 1
  fi
  build="$root/build-demo"
  cmake -S "$root" -B "$build" -G Ninja -DBUILD_TESTING=OFF -DCTL_BENCHMARKS=OFF
  cmake --build "$build" --target "$@" zrvCLNK ctlemu
}

# demo_start_emulator FOLDER ARGUMENT...: ctlemu on FOLDER/COM2, ready, and
# stopped when the script ends. A virtual display has no login session, so Qt
# gets a private runtime folder there too.
demo_start_emulator() {
  local folder=$1
  shift
  mkdir -p "$folder"
  if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
    export XDG_RUNTIME_DIR="$folder/runtime"
    mkdir -p -m 700 "$XDG_RUNTIME_DIR"
  fi
  "$build/bin/ctlemu" --pty-link "$folder/COM2" --baud "$demo_baud" "$@" > "$folder/ctlemu.out" &
  emulator=$!
  trap 'kill "$emulator" 2>/dev/null; wait "$emulator" 2>/dev/null || true' EXIT
  for _ in $(seq 100); do
    grep -q '^ready' "$folder/ctlemu.out" 2>/dev/null && break
    kill -0 "$emulator" 2>/dev/null || { echo "ctlemu did not start" >&2; exit 1; }
    sleep 0.1
  done
  grep -q '^ready' "$folder/ctlemu.out" || { echo "ctlemu did not get ready" >&2; exit 1; }
}
