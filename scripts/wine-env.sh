# Sourced: prepares the Wine environment of a build folder for running the programs.
#   source scripts/wine-env.sh <build-folder> [fresh]
# Sets WINEPREFIX (under the build folder), the Chinese code page and Beijing time
# zone, keeps a wineserver running (-p) and starts Xvfb when there is no display.
# wine_slots_start <count> adds that many environments of their own for tests
# run side by side (scripts/test.sh). wine_env_stop ends what this script started.

_wine_build_dir=$(cd "${1:?build folder}" && pwd)
export WINEPREFIX="$_wine_build_dir/wineprefix"
export WINEARCH=win64
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
export LC_ALL=zh_CN.GBK
export TZ=Asia/Shanghai
_wine_started_xvfb=""
# A resource file of its own: without any X resources, Xlib reads the user's
# (missing) ~/.Xdefaults again at every lookup, which Wine makes per font selection.
export XENVIRONMENT
XENVIRONMENT="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/xresources"

# Copies a prefix; its system folder, which the programs never write, is shared
# as hard links.
#   _wine_copy_prefix <from> <to>
_wine_copy_prefix() {
  mkdir -p "$2/drive_c/windows" &&
    { tar -C "$1" --exclude=./drive_c/windows/system32 --exclude=./keeper.ready -cf - . | tar -C "$2" -xf -; } &&
    cp -al "$1/drive_c/windows/system32" "$2/drive_c/windows/"
}

# A fresh prefix is a copy of the one made for this build folder at its first
# fresh start (<build>/wineprefix-made, kept as wineboot and the settings below
# left it, before any program ran in it): making one takes half a minute or
# more, a copy a second. The copy is made again when Wine or this script
# changes.
_wine_made="$_wine_build_dir/wineprefix-made"
_wine_made_key=""
_wine_made_now=""
if [ "${2:-}" = "fresh" ]; then
  _wine_made_key=$({ wine --version 2>/dev/null; cat "${BASH_SOURCE[0]}"; } | sha1sum | cut -d' ' -f1)
  if [ -d "$WINEPREFIX" ]; then
    wineserver -k 2>/dev/null || true
    rm -rf "$WINEPREFIX"
  fi
  if [ "$(cat "$_wine_made/made" 2>/dev/null)" = "$_wine_made_key" ]; then
    _wine_copy_prefix "$_wine_made" "$WINEPREFIX"
  else
    rm -rf "$_wine_made"
    _wine_made_now=1
  fi
fi

# Starts an Xvfb display of its own: sets _wine_xvfb_display (":<n>") and
# _wine_xvfb_pid.
_wine_start_xvfb() {
  local fd_file
  fd_file=$(mktemp)
  Xvfb -displayfd 5 -screen 0 1280x1024x24 -nolisten tcp 5>"$fd_file" </dev/null >/dev/null 2>&1 &
  _wine_xvfb_pid=$!
  for _i in $(seq 1 100); do
    [ -s "$fd_file" ] && break
    sleep 0.1
  done
  _wine_xvfb_display=":$(head -n1 "$fd_file")"
  rm -f "$fd_file"
}

if [ -z "${DISPLAY:-}" ]; then
  _wine_start_xvfb
  _wine_started_xvfb=$_wine_xvfb_pid
  export DISPLAY=$_wine_xvfb_display
fi

# The complete CJK font the faces the programs ask for are drawn in: an outline
# font whose small sizes draw every GB2312 character. (WenQuanYi Zen Hei's
# embedded bitmaps of 12 to 16 pixels lose strokes and hyphens: 一 blank, 删
# drawn as "Ⅱ", 讯 as "讠".)
_wine_cjk_font="WenQuanYi Micro Hei"

# Writes the font replacements of the faces the programs ask for. Marlett,
# which draws the caption buttons, is Wine's own (Debian fonts-wine): it is
# never mapped, or the buttons show letters ("0 1 r").
_wine_write_fonts() {
  local reg
  reg=$(mktemp --suffix=.reg)
  {
    printf 'Windows Registry Editor Version 5.00\r\n\r\n'
    printf '[HKEY_CURRENT_USER\\Software\\Wine\\Fonts\\Replacements]\r\n'
    for face in "宋体" "新宋体" "黑体" "楷体_GB2312" "仿宋_GB2312" "SimSun" "NSimSun" "SimHei" \
                "MS Sans Serif" "MS Shell Dlg" "MS Shell Dlg 2" "Arial" "Courier New" "Times New Roman" \
                "Tahoma" "System" "Fixedsys" "WenQuanYi Zen Hei" "文泉驿正黑"; do
      printf '"%s"="%s"\r\n' "$face" "$_wine_cjk_font"
    done
    printf '\r\n'
  } | iconv -f UTF-8 -t UTF-16LE | { printf '\xff\xfe'; cat; } > "$reg"
  wine regedit /s "$(winepath -w "$reg")" >/dev/null 2>&1 || true
  rm -f "$reg"
  # Marked as done only when the replacements are in the registry: a failed
  # write is tried again by the next start.
  if wine reg query 'HKCU\Software\Wine\Fonts\Replacements' /v SimSun 2>/dev/null | grep -q "$_wine_cjk_font"; then
    echo "$_wine_cjk_font" > "$WINEPREFIX/cjk-font"
  else
    echo "wine-env: the font replacements could not be written into $WINEPREFIX" >&2
  fi
  wineserver -w
}
if ! fc-list 2>/dev/null | grep -q "$_wine_cjk_font"; then
  echo "wine-env: the font $_wine_cjk_font is not installed (scripts/setup.sh installs it);" \
       "Chinese text will be drawn in a stand-in font" >&2
fi

if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "wine-env: creating the Wine prefix in $WINEPREFIX"
  wineboot -i >/dev/null 2>&1 || true
  wineserver -w
  _wine_reg=$(mktemp --suffix=.reg)
  {
    printf 'Windows Registry Editor Version 5.00\r\n\r\n'
    # Shown top-level windows are not handed to a window manager: under Xvfb
    # a managed window waits for one that never answers.
    printf '[HKEY_CURRENT_USER\\Software\\Wine\\X11 Driver]\r\n'
    printf '"Managed"="N"\r\n'
    printf '\r\n'
    # A crashing program ends at once instead of waiting in the debugger.
    printf '[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows NT\\CurrentVersion\\AeDebug]\r\n'
    printf '"Debugger"="no-debugger"\r\n'
    printf '"Auto"="0"\r\n'
    printf '\r\n'
  } | iconv -f UTF-8 -t UTF-16LE | { printf '\xff\xfe'; cat; } > "$_wine_reg"
  wine regedit /s "$(winepath -w "$_wine_reg")" >/dev/null 2>&1 || true
  rm -f "$_wine_reg"
  wineserver -w
fi
# A prefix made with another font (an older mapping) gets the current one.
if [ "$(cat "$WINEPREFIX/cjk-font" 2>/dev/null)" != "$_wine_cjk_font" ]; then
  _wine_write_fonts
fi

# Wine's own Marlett (Debian fonts-wine) draws the caption buttons: a prefix
# that lacks it shows letters ("0 1 r") on them. Copied in, also into a prefix
# made before the font was installed.
_wine_fonts_dir="$WINEPREFIX/drive_c/windows/Fonts"
if [ -f /usr/share/wine/fonts/marlett.ttf ] && [ ! -f "$_wine_fonts_dir/marlett.ttf" ]; then
  mkdir -p "$_wine_fonts_dir"
  cp /usr/share/wine/fonts/marlett.ttf "$_wine_fonts_dir/"
fi
# The prefix just made, kept for the next fresh start (its server has ended:
# the registry files are whole). Marked as made only once it is copied whole.
if [ -n "$_wine_made_now" ]; then
  wineserver -w
  if _wine_copy_prefix "$WINEPREFIX" "$_wine_made"; then
    echo "$_wine_made_key" >"$_wine_made/made"
  else
    rm -rf "$_wine_made"
  fi
fi
# Starts the desktop keeper of the current prefix (WineDesktopKeeper.exe, when
# built) and waits until its window exists: the desktop's process then runs
# for the whole run with no test's output to hold open.
_wine_start_keeper() {
  local keeper="$_wine_build_dir/bin/WineDesktopKeeper.exe" ready="$WINEPREFIX/keeper.ready"
  [ -f "$keeper" ] || return 0
  rm -f "$ready"
  wine "$keeper" "Z:${ready//\//\\}" </dev/null >/dev/null 2>&1 &
  for _i in $(seq 1 300); do
    [ -f "$ready" ] && return 0
    sleep 0.1
  done
  echo "wine-env: the desktop keeper of $WINEPREFIX did not start" >&2
}

# A persistent server for the whole run; when one already runs for this prefix
# (another shell), it is left alone and not stopped here.
_wine_started_server=""
if wineserver -p 2>/dev/null; then
  _wine_started_server=1
fi
# Start the prefix's services now, with their output going nowhere: started by the
# first test instead, they would inherit the test's output pipe and keep it open.
wine cmd /c exit </dev/null >/dev/null 2>&1 || true
if [ -n "$_wine_started_server" ]; then
  _wine_start_keeper
fi

# Environments for tests run side by side: slot i has a prefix of its own (a
# copy of this one whose system folder shares its files as hard links), its own
# wineserver and its own Xvfb display, so that what one test program does to
# its Wine (named mutexes, registry, hot keys, the foreground window and the
# keyboard focus, the desktop) never reaches a program in another slot.
# <build>/wine-slots/<i>.env names slot i's WINEPREFIX and DISPLAY for
# scripts/wine-test.sh; <build>/wine-slots/resources.json offers the slots to
# CTest as its "wine" resource (ctest --resource-spec-file). Exports
# WINE_TEST_SLOTS, the folder.
_wine_slots_dir=""
_wine_slot_up() {
  local slot=$1 dir=$2
  local prefix="$dir/$slot/prefix"
  _wine_copy_prefix "$WINEPREFIX" "$prefix"
  _wine_start_xvfb
  echo "$_wine_xvfb_pid" >"$dir/$slot/xvfb.pid"
  export WINEPREFIX="$prefix" DISPLAY="$_wine_xvfb_display"
  printf 'export WINEPREFIX=%q\nexport DISPLAY=%q\n' "$WINEPREFIX" "$DISPLAY" >"$dir/$slot.env"
  wineserver -p </dev/null >/dev/null 2>&1
  wine cmd /c exit </dev/null >/dev/null 2>&1 || true
  _wine_start_keeper
  touch "$dir/$slot/up"
}

wine_slots_start() {
  local count=${1:?number of slots} dir="$_wine_build_dir/wine-slots" slot ids="" pids=()
  wine_slots_stop
  rm -rf "$dir"
  mkdir -p "$dir"
  _wine_slots_dir=$dir
  for slot in $(seq 0 $((count - 1))); do
    mkdir -p "$dir/$slot"
    (_wine_slot_up "$slot" "$dir") </dev/null >"$dir/$slot/start.log" 2>&1 &
    pids+=($!)
  done
  wait "${pids[@]}"
  for slot in $(seq 0 $((count - 1))); do
    if [ ! -f "$dir/$slot/up" ]; then
      echo "wine-env: Wine environment $slot did not start:" >&2
      cat "$dir/$slot/start.log" >&2
      return 1
    fi
    ids="$ids${ids:+,}{\"id\":\"$slot\",\"slots\":1}"
  done
  printf '{"version":{"major":1,"minor":0},"local":[{"wine":[%s]}]}\n' "$ids" >"$dir/resources.json"
  export WINE_TEST_SLOTS=$dir
}

wine_slots_stop() {
  local env_file pid_file
  [ -n "${_wine_slots_dir:-}" ] || return 0
  for env_file in "$_wine_slots_dir"/*.env; do
    [ -f "$env_file" ] || continue
    (
      # shellcheck source=/dev/null
      source "$env_file"
      wineserver -k 2>/dev/null || true
    )
  done
  for pid_file in "$_wine_slots_dir"/*/xvfb.pid; do
    [ -f "$pid_file" ] || continue
    kill "$(cat "$pid_file")" 2>/dev/null || true
    rm -f "$pid_file"
  done
  _wine_slots_dir=""
  unset WINE_TEST_SLOTS
}

wine_env_stop() {
  wine_slots_stop
  if [ -n "${_wine_started_server:-}" ]; then
    wineserver -k 2>/dev/null || true
    _wine_started_server=""
  fi
  if [ -n "${_wine_started_xvfb:-}" ]; then
    kill "$_wine_started_xvfb" 2>/dev/null || true
    wait "$_wine_started_xvfb" 2>/dev/null || true
    _wine_started_xvfb=""
  fi
}
