#!/usr/bin/env bash
# The command-line conventions of both programs: --help and --version answer
# and end without touching a suite, hvtool names itself in its errors and
# usage lines, passthru length references resolve through the suite's
# passthru file, and cmake --install installs both programs.
# Usage: cli_e2e.sh HVTOOL HVEXPORT BUILD_DIR
set -uo pipefail
source "$(dirname "$0")/prologue.sh" || exit 1
tool="$1" exe="$2" build="$3"

work="$(scratch_dir cli)"
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
status() { "$@" >out 2>err; echo $?; }

# hvexport: an empty directory stays empty, the answer is on stdout.
mkdir empty && cd empty || exit 1
[[ $(status "$exe" --help) == 0 ]] || fail "hvexport --help: $(cat err)"
grep -q '^Usage: hvexport \[--help | --version\]' out || fail "hvexport --help says: $(head -3 out)"
[[ $(status "$exe" --version) == 0 ]] || fail "hvexport --version: $(cat err)"
grep -Eq '^hvexport Version 6\.2\.00 \(commit [0-9a-f]+(-modified)?\)$' out ||
  fail "hvexport --version says: $(cat out)"
[[ $(status "$exe" --bogus) == 2 ]] || fail "hvexport --bogus did not end with 2"
grep -q '^hvexport: unexpected argument "--bogus"' err || fail "hvexport --bogus says: $(cat err)"
rm -f out err
[[ -z "$(ls -A)" ]] || fail "hvexport with arguments left files: $(ls -A)"
cd .. || exit 1

# hvtool: its name, not the build path, in usage lines and errors.
[[ $(status "$tool" --version) == 0 ]] || fail "hvtool --version"
grep -Eq '^hvtool Version 6\.2\.00 \(commit [0-9a-f]+(-modified)?\)$' out ||
  fail "hvtool --version says: $(cat out)"
[[ $(status "$tool" dump --version) == 0 ]] && grep -q '^hvtool Version' out ||
  fail "hvtool dump --version says: $(cat out err)"
[[ $(status "$tool" frobnicate) == 2 ]] || fail "an unknown subcommand did not end with 2"
grep -q '^hvtool: unknown subcommand "frobnicate"' err || fail "unknown subcommand says: $(cat err)"
[[ $(status "$tool" msg frob) == 2 ]] && grep -q '^hvtool: unknown subcommand "frob"' err ||
  fail "an unknown msg subcommand says: $(cat err)"
[[ $(status "$tool" create) == 2 ]] && grep -q '^hvtool: ' err ||
  fail "a missing argument says: $(cat err)"
for sub in create load dump demo convert export tables count schema; do
  [[ $(status "$tool" $sub --help) == 0 ]] || fail "hvtool $sub --help"
  grep -q "^Usage: hvtool $sub " out || fail "hvtool $sub --help: $(grep Usage out)"
  grep -q '^Examples:' out || fail "hvtool $sub --help has no examples"
  grep -q "$(dirname "$tool")" out && fail "hvtool $sub --help shows the build path"
done

# A field whose length is a passthru reference: parameter 8 of HVPASS
# gives 12; without the passthru file the default in brackets, 10.
# Line 1 "8": parameters 0 to 8 follow, one a line.
printf '"8"\r\n""\r\n""\r\n""\r\n""\r\n""\r\n""\r\n""\r\n""\r\n"12"\r\n' >HVPASS
printf 'DEFINE FILE NAME: T\r\nDEFINE FILE PATH: 6\r\nDEFINE PAGE SIZE: 512\r\nDEFINE NUMBER OF FIELDS: 1\r\nDEFINE FIELD(0): Code; PT$(8)[10]; CODE(0); C; C; ; 1\r\nDEFINE FIELD(1): N; 2; N(0); I; N; 0; 2\r\nDEFINE KEY(0) Code\r\nDEFINE KEY SEGMENT(Code): 0; 0;\r\n' >DICT.FYL
[[ $(status "$tool" create DICT.FYL T T.DAT) == 0 ]] || fail "create with a passthru reference: $(cat err)"
"$tool" dump T.DAT >out 2>&1
grep -q '^record length 14,' out || fail "the passthru length was not used: $(head -2 out)"
mkdir other
cp DICT.FYL other/
printf '"8"\r\n""\r\n""\r\n""\r\n""\r\n""\r\n""\r\n""\r\n""\r\n"20"\r\n' >other/PASS
[[ $(status "$tool" create other/DICT.FYL T other/T.DAT --passthru other/PASS) == 0 ]] ||
  fail "create with --passthru: $(cat err)"
"$tool" dump other/T.DAT >out 2>&1
grep -q '^record length 22,' out || fail "--passthru was not used: $(head -2 out)"
[[ $(status "$tool" create other/DICT.FYL T other/U.DAT --passthru nowhere) == 1 ]] &&
  grep -q '^hvtool: create: passthru file nowhere not found' err ||
  fail "a missing --passthru says: $(cat err)"

# Without a passthru file the reference cannot be read, and the error says
# where its value would come from.
mkdir bare && cp DICT.FYL bare/
[[ $(status "$tool" create bare/DICT.FYL T bare/T.DAT) == 1 ]] &&
  grep -q 'refers to a passthru parameter, and no passthru file was read' err ||
  fail "a passthru reference without HVPASS says: $(cat err)"

# cmake --install puts both programs into the prefix.
cmake --install "$build" --prefix "$work/prefix" >install.out 2>&1 || fail "cmake --install: $(cat install.out)"
for p in hvexport hvtool; do
  [[ -x "$work/prefix/bin/$p" ]] || fail "$p not installed: $(cat install.out)"
done
"$work/prefix/bin/hvtool" --version >/dev/null 2>&1 || fail "the installed hvtool does not run"

exit $((failures > 0))
