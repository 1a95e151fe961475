# Sourced: prepares the Wine environment of a build folder for running the programs.
#   source scripts/wine-env.sh <build-folder> [fresh]
# Sets WINEPREFIX (under the build folder), the Chinese code page and Beijing time
# zone, keeps a wineserver running (-p) and starts Xvfb when there is no display.
# wine_env_stop ends what this script started.

_wine_build_dir=$(cd "${1:?build folder}" && pwd)
export WINEPREFIX="$_wine_build_dir/wineprefix"
export WINEARCH=win64
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
export LC_ALL=zh_CN.GBK
export TZ=Asia/Shanghai
_wine_started_xvfb=""

if [ "${2:-}" = "fresh" ] && [ -d "$WINEPREFIX" ]; then
  wineserver -k 2>/dev/null || true
  rm -rf "$WINEPREFIX"
fi

if [ -z "${DISPLAY:-}" ]; then
  _wine_fd_file=$(mktemp)
  Xvfb -displayfd 5 -screen 0 1280x1024x24 -nolisten tcp 5>"$_wine_fd_file" >/dev/null 2>&1 &
  _wine_started_xvfb=$!
  for _i in $(seq 1 100); do
    [ -s "$_wine_fd_file" ] && break
    sleep 0.1
  done
  export DISPLAY=":$(head -n1 "$_wine_fd_file")"
  rm -f "$_wine_fd_file"
fi

if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "wine-env: creating the Wine prefix in $WINEPREFIX"
  wineboot -i >/dev/null 2>&1 || true
  wineserver -w
  # Font faces the programs ask for, mapped to the installed CJK font. Marlett,
  # which draws the caption buttons, is Wine's own (Debian fonts-wine): it is
  # never mapped, or the buttons show letters ("0 1 r").
  _wine_reg=$(mktemp --suffix=.reg)
  {
    printf 'Windows Registry Editor Version 5.00\r\n\r\n'
    printf '[HKEY_CURRENT_USER\\Software\\Wine\\Fonts\\Replacements]\r\n'
    for face in "宋体" "新宋体" "黑体" "楷体_GB2312" "仿宋_GB2312" "SimSun" "NSimSun" "SimHei" \
                "MS Sans Serif" "MS Shell Dlg" "MS Shell Dlg 2" "Arial" "Courier New" "Times New Roman" \
                "Tahoma" "System" "Fixedsys"; do
      printf '"%s"="WenQuanYi Zen Hei"\r\n' "$face"
    done
    printf '\r\n'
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

# Wine's own Marlett (Debian fonts-wine) draws the caption buttons: a prefix
# that lacks it shows letters ("0 1 r") on them. Copied in, also into a prefix
# made before the font was installed.
_wine_fonts_dir="$WINEPREFIX/drive_c/windows/Fonts"
if [ -f /usr/share/wine/fonts/marlett.ttf ] && [ ! -f "$_wine_fonts_dir/marlett.ttf" ]; then
  mkdir -p "$_wine_fonts_dir"
  cp /usr/share/wine/fonts/marlett.ttf "$_wine_fonts_dir/"
fi

# A persistent server for the whole run; when one already runs for this prefix
# (another shell), it is left alone and not stopped here.
_wine_started_server=""
if wineserver -p 2>/dev/null; then
  _wine_started_server=1
fi
# Start the prefix's services now, with their output going nowhere: started by the
# first test instead, they would inherit the test's output pipe and keep it open.
wine cmd /c exit </dev/null >/dev/null 2>&1 || true

wine_env_stop() {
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
