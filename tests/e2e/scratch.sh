# Scratch folders of the end-to-end tests.
# scratch_dir NAME [--others]: a new folder under TMPDIR (else /tmp). With
# --others, for a test that runs a program as another user, the folder is
# one that user can reach: when a folder above TMPDIR is closed to others (a
# clone inside a private temporary folder), it is made under /tmp instead.
scratch_dir() {
  local base="${TMPDIR:-/tmp}"
  if [[ "${2:-}" == --others ]]; then
    local d
    d="$(readlink -f "$base")"
    while [[ "$d" != / ]]; do
      (($(stat -c '0%a' "$d") & 1)) || { base=/tmp; break; }
      d="$(dirname "$d")"
    done
  fi
  mktemp -d "$base/hv-$1-XXXXXX"
}
# reachable_copy PROGRAM DIR: copies the program into DIR/bin (made readable
# and runnable by all) and prints the copy's path: the build folder may lie
# inside a folder another user cannot pass through.
reachable_copy() {
  mkdir -p "$2/bin" && chmod 755 "$2" "$2/bin" && cp "$1" "$2/bin/" && chmod 755 "$2/bin/${1##*/}" &&
    echo "$2/bin/${1##*/}"
}
