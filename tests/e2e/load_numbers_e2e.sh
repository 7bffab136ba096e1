#!/usr/bin/env bash
# hvtool load and the numbers of its input: a number is taken only when the
# field's type holds it and its picture could have written it (the sign and
# the width included); a refusal is one line naming the line, the column and
# its field, with no dialog text, quoting at most 80 bytes of the value, and
# nothing is written to the data file.
# Usage: load_numbers_e2e.sh HVTOOL CASE
set -uo pipefail
source "$(dirname "$0")/prologue.sh" || exit 1
tool="$1" case="$2"
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/suite_checks.sh" || exit 1

suite="$(scratch_dir load-numbers)"
trap 'rm -rf "$suite"' EXIT
cd "$suite" || exit 1

printf '%s\r\n' "DEFINE FILE NAME: PAYMENTS" "DEFINE PAGE SIZE: 1024" "DEFINE NUMBER OF FIELDS: 2" \
  "DEFINE FIELD(0): Code; 4; CODE(0); C; C; ; 1" \
  "DEFINE FIELD(1): Month; 2; MONTH(0); I; N; 00; 2" \
  "DEFINE FIELD(2): Amount; 4; AMOUNT(0); L; N; #,###,##0; 3" \
  "DEFINE KEY(0)" "DEFINE KEY SEGMENT(Code): 100000000; 0;" >D.FYL
header=$'CODE\tMONTH\tAMOUNT\t'

# Loads the lines after the header; sets status and err.
load() {
  rm -f P.DAT
  { echo "$header"; printf '%s\n' "$@"; } >in.tsv
  "$tool" load D.FYL PAYMENTS P.DAT in.tsv >out 2>err
  status=$?
  err="$(cat err)"
}
# A refusal: exit 1, exactly the one line given, no data file.
refused() {
  local label="$1" line="$2"
  expect_eq "$status" 1 "$label: exit status"
  expect_eq "$err" "$line" "$label: what was said"
  [[ ! -e P.DAT ]] || fail "$label: the data file was made"
}

case "$case" in
  sign)
    load $'A\t12\t-1,234\t' $'B\t-1\t0\t'
    refused "a minus sign the picture has no place for" \
      'hvtool: load: in.tsv: line 3: column 2 (MONTH): "-1" is not a number the picture "00" writes: it would be written "-01", wider than the picture'
    load $'A\t12\t-1,234\t' $'B\t1\t-7\t'
    expect_eq "$status" 0 "signs the pictures write: exit status [$err]"
    ;;
  width)
    load $'A\t123\t0\t'
    refused "more digits than the picture" \
      'hvtool: load: in.tsv: line 2: column 2 (MONTH): "123" is not a number the picture "00" writes: it would be written "123", wider than the picture'
    ;;
  type-range)
    # Twenty digits for a 32-bit field: the line's own error, no dialog of a
    # data type the program lacks.
    load $'A\t1\t12345678901234567890\t'
    refused "a number its type cannot hold" \
      'hvtool: load: in.tsv: line 2: column 3 (AMOUNT): "12345678901234567890" does not fit the type L'
    ;;
  long-value)
    # A bad value of 20 MB is quoted to 80 bytes, not repeated whole.
    head -c $((20 * 1024 * 1024)) /dev/zero | tr '\0' '9' >big
    { echo "$header"; printf 'A\t1\t'; cat big; printf '\t\n'; } >in.tsv
    "$tool" load D.FYL PAYMENTS P.DAT in.tsv >out 2>err
    status=$?
    err="$(cat err)"
    refused "a 20 MB value" \
      "hvtool: load: in.tsv: line 2: column 3 (AMOUNT): \"$(head -c 80 big)\"... (20971520 bytes) does not fit the type L"
    { echo "$header"; printf 'AAAAA'; head -c 100000 big; printf '\t1\t0\t\n'; } >in.tsv
    "$tool" load D.FYL PAYMENTS P.DAT in.tsv >out 2>err
    status=$?
    err="$(cat err)"
    refused "a character value too long" \
      "hvtool: load: in.tsv: line 2: column 1 (CODE): \"AAAAA$(head -c 75 big)\"... (100005 bytes) is longer than the field's 4 characters"
    ;;
  *) unknown_case ;;
esac
end_of_checks
