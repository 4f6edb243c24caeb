#!/usr/bin/env bash
# Starts or stops the private displays of the tests that need real ones: two
# Xvfb servers on free display numbers, one with the openbox window manager
# and one without any, and a headless weston compositor for Wayland.
#
#   test-display.sh start STATE   starts them and writes DISPLAY=:N (with
#                                 openbox), BARE_DISPLAY=:M, WAYLAND_DISPLAY
#                                 and its XDG_RUNTIME_DIR to STATE
#   test-display.sh stop STATE    stops what STATE names
#
# The user's own displays are never used. A watchdog stops the displays when
# the process that asked for them (ctest) is gone, so an interrupted run
# leaves no server behind either.
set -euo pipefail

command="${1:-}"
state="${2:-}"
if [ -z "$command" ] || [ -z "$state" ]; then
  echo "usage: $0 start|stop STATE_FILE" >&2
  exit 2
fi

# Waits up to $2 tenths of a second for the command $1 to succeed.
wait_for() {
  local check="$1" tries="$2"
  while ((tries-- > 0)); do
    if eval "$check"; then return 0; fi
    sleep 0.1
  done
  return 1
}

# Whether the process runs (a zombie waiting to be reaped has ended).
running() {
  local state
  state="$(sed -n 's/^[0-9]* (.*) \(.\).*/\1/p' "/proc/$1/stat" 2>/dev/null)"
  [ -n "$state" ] && [ "$state" != Z ]
}

# Stops the window manager and the servers named in the state file; the
# watchdog then sees the servers gone and removes their working folder.
stop_from() {
  local file="$1" pid stopped=()
  [ -f "$file" ] || return 0
  for entry in WM_PID:openbox XVFB_PID:Xvfb BARE_XVFB_PID:Xvfb WESTON_PID:weston; do
    pid="$(sed -n "s/^${entry%%:*}=//p" "$file")"
    # A pid left in a stale file may name another program by now.
    if [ -n "$pid" ] && [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = "${entry#*:}" ]; then
      kill "$pid" 2>/dev/null || true
      stopped+=("$pid")
    fi
  done
  for pid in "${stopped[@]}"; do
    wait_for '! running "$pid"' 50 || kill -9 "$pid" 2>/dev/null || true
  done
  rm -f "$file"
}

case "$command" in
stop)
  stop_from "$state"
  ;;
start)
  stop_from "$state"
  mkdir -p "$(dirname "$state")"
  work="$(mktemp -d)"
  owner="$PPID"
  started=()

  # Stops what was started so far, shows why and fails.
  abandon() {
    kill "${started[@]}" 2>/dev/null || true
    cat "$work"/*.log >&2 2>/dev/null || true
    rm -rf "$work"
    echo "$1" >&2
    exit 1
  }

  # -displayfd: the server picks a free display number and reports it once
  # it accepts clients. -noreset: without it the server resets whenever its
  # last client leaves, and refuses a client that connects at that moment;
  # the tests' clients come and go all the time. Sets $display and $server.
  start_server() {
    local name="$1"
    setsid Xvfb -displayfd 3 -noreset -screen 0 1440x900x24 -nolisten tcp \
      3>"$work/$name.display" </dev/null >"$work/$name.log" 2>&1 &
    server=$!
    started+=("$server")
    wait_for '[ -s "$work/$name.display" ]' 100 || abandon "Xvfb did not start"
    display=":$(head -n1 "$work/$name.display")"
    # A display is handed to the tests only once a client is served there.
    wait_for 'DISPLAY="$display" xdpyinfo >/dev/null 2>&1' 100 || abandon "Xvfb $display does not answer"
  }

  start_server managed
  managed_display="$display" managed_server="$server"
  start_server bare
  bare_display="$display" bare_server="$server"

  # openbox with its stock settings (its own empty home), ready once its
  # start-up command has run.
  mkdir -p "$work/home"
  HOME="$work/home" DISPLAY="$managed_display" setsid openbox --sm-disable \
    --startup "touch $work/wm-ready" </dev/null >"$work/openbox.log" 2>&1 &
  wm_pid=$!
  started+=("$wm_pid")
  wait_for '[ -e "$work/wm-ready" ]' 100 || abandon "openbox did not start"

  # weston, headless, drawing with the CPU so that its screen can be taken
  # (--debug lets weston-screenshooter in), in a runtime folder of its own.
  runtime="$work/runtime"
  mkdir -m 0700 "$runtime"
  XDG_RUNTIME_DIR="$runtime" setsid weston --backend=headless-backend.so --use-pixman \
    --width=1440 --height=900 --socket=moxel-test --idle-time=0 --debug \
    </dev/null >"$work/weston.log" 2>&1 &
  weston_pid=$!
  started+=("$weston_pid")
  wait_for 'XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY=moxel-test weston-info >/dev/null 2>&1' 100 \
    || abandon "weston does not answer"

  # The watchdog ends with the displays, or ends them when their owner is gone.
  setsid bash -c '
    while kill -0 "$1" 2>/dev/null && kill -0 "$2" 2>/dev/null && kill -0 "$3" 2>/dev/null \
      && kill -0 "$6" 2>/dev/null; do sleep 1; done
    kill "$4" "$2" "$3" "$6" 2>/dev/null
    rm -rf "$5"' watchdog "$owner" "$managed_server" "$bare_server" "$wm_pid" "$work" "$weston_pid" \
    </dev/null >/dev/null 2>&1 &

  {
    echo "DISPLAY=$managed_display"
    echo "BARE_DISPLAY=$bare_display"
    echo "XVFB_PID=$managed_server"
    echo "BARE_XVFB_PID=$bare_server"
    echo "WM_PID=$wm_pid"
    echo "WAYLAND_DISPLAY=moxel-test"
    echo "XDG_RUNTIME_DIR=$runtime"
    echo "WESTON_PID=$weston_pid"
  } >"$state"
  echo "X displays: $managed_display with openbox, $bare_display without a window manager; Wayland: weston"
  ;;
*)
  echo "usage: $0 start|stop STATE_FILE" >&2
  exit 2
  ;;
esac
