#!/usr/bin/env bash
# hvtool export end to end: txt byte for byte as hvexport writes it (a demo
# suite and genuine record-manager files), CSV and JSON Lines read back by
# python's csv and json modules into the records' fields, an SQLite
# database and the SQL text queried by sqlite3 for sums computed from the
# records, code page 437 text as UTF-8, files in lower case and outside
# the fifteen known names, and exit status 1 for a file not exported.
# Usage: hvtool_export_e2e.sh HVTOOL HVEXPORT HVHELP FIXTURES_DIR
set -uo pipefail
source "$(dirname "$0")/prologue.sh" || exit 1
tool="$1" exe="$2" help="$3" fixtures="$4"

work="$(scratch_dir export)"
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
headless_run_env
source "$(dirname "$0")/genuine_suite.sh"

# --- The demo suite: txt as hvexport writes it, with 1 and 4 jobs.
"$tool" demo suite --records 40 --seed 5 >/dev/null 2>&1 || { fail "hvtool demo"; exit 1; }
cp "$help" suite/
(cd suite && "$exe" </dev/null >/dev/null 2>hvexport.err) || fail "hvexport: $(cat suite/hvexport.err)"
for jobs in 1 4; do
  mkdir -p "txt$jobs"
  "$tool" export suite/DATA --output "txt$jobs" --jobs $jobs >out 2>err || fail "export --jobs $jobs: $(cat err)"
  [[ $(ls "txt$jobs" | wc -l) == 15 ]] || fail "--jobs $jobs wrote $(ls "txt$jobs" | wc -l) files"
  # A line per file, in the files' order whatever order they end in.
  [[ "$(cut -d: -f1 out)" == "$(ls suite/DATA/*.DAT)" ]] || fail "--jobs $jobs lines: $(cat out)"
  for f in suite/DATA/*.TXT; do
    cmp -s "$f" "txt$jobs/$(basename "$f")" || fail "--jobs $jobs: $(basename "$f") differs from hvexport's"
  done
done
# Every CSV file of the suite as it looked before values were raw by
# default (formatted, code page 437, the dictionary's names) reads back
# into the rows and fields of the text file hvexport wrote (which flattens
# line breaks and keeps the pictures' blanks).
mkdir csv && "$tool" export suite/DATA --format csv --values formatted --encoding cp437 --names original \
  --output csv >/dev/null 2>err || fail "csv export: $(cat err)"
python3 - suite/DATA csv <<'PY' || fail "a CSV file does not read back into the records"
import csv, glob, os, sys
txt_dir, csv_dir = sys.argv[1:3]
files = sorted(glob.glob(os.path.join(txt_dir, '*.TXT')))
assert len(files) == 15, files
for path in files:
    text = [l.split('\t')[:-1] for l in open(path, newline='', encoding='cp437').read().split('\r\n')[:-1]]
    name = os.path.join(csv_dir, os.path.basename(path)[:-4] + '.CSV')
    rows = list(csv.reader(open(name, newline='', encoding='cp437')))
    flat = [[v.replace('\r', ' ').replace('\n', ' ').strip(' ') for v in r] for r in rows]
    want = [[v.strip(' ') for v in r] for r in text]
    if flat != want:
        bad = next(i for i, (a, b) in enumerate(zip(flat, want)) if a != b) if len(flat) == len(want) else -1
        print(name, len(flat), len(want), flat[bad] if bad >= 0 else '', want[bad] if bad >= 0 else '')
        sys.exit(1)
PY

# Beside the data files by default, the same bytes as --output.
mkdir beside && cp suite/DATA/RATES.DAT beside/
"$tool" export beside/RATES.DAT --dictionary suite/HV6CRET.FYL >/dev/null 2>err || fail "export beside: $(cat err)"
cmp -s beside/RATES.TXT suite/DATA/RATES.TXT || fail "the text beside the data file differs"

# Every text file loads back (the strict reading takes all the export
# writes) into records that export to the same bytes.
mkdir back
for f in suite/DATA/*.TXT; do
  b=$(basename "$f" .TXT)
  "$tool" load suite/HV6CRET.FYL "$b" "back/$b.DAT" "$f" >/dev/null 2>err || fail "load of $b.TXT: $(cat err)"
done
"$tool" export back --dictionary suite/HV6CRET.FYL >/dev/null 2>err || fail "export of the loaded files: $(cat err)"
for f in suite/DATA/*.TXT; do
  cmp -s "$f" "back/$(basename "$f")" || fail "$(basename "$f") loaded and exported again differs"
done

# --- tables, count, schema and a decoded dump of the demo suite.
"$tool" tables suite/HV6CRET.FYL >tables.out 2>err || fail "tables: $(cat err)"
[[ $(wc -l <tables.out) == 16 ]] || fail "tables lists $(($(wc -l <tables.out) - 1)) definitions"
grep -Eq '^PROPERTY +168 +11 +3$' tables.out || fail "tables: $(grep PROPERTY tables.out)"
[[ $("$tool" count suite/DATA/METERS.DAT) == 40 ]] || fail "count: $("$tool" count suite/DATA/METERS.DAT 2>&1)"
[[ $("$tool" count suite/DATA/*.DAT | grep -c ': 40$') == 15 ]] || fail "count of every file"
"$tool" count suite/DATA/NONE.DAT >/dev/null 2>&1 && fail "count of a missing file succeeded"
"$tool" schema suite/HV6CRET.FYL | sqlite3 schema.db 2>err || fail "sqlite3 refuses the schema: $(cat err)"
[[ $(sqlite3 schema.db "select count(*) from sqlite_master where type='table'") == 15 ]] || fail "schema tables"
"$tool" schema suite/HV6CRET.FYL METERS >meters.sql || fail "schema METERS"
grep -q 'PRIMARY KEY ("meter_no")' meters.sql || fail "no primary key: $(cat meters.sql)"
grep -q '^CREATE INDEX "meters_key1" ON "meters" ("account_no", "service");$' meters.sql || fail "no index: $(cat meters.sql)"
# A segment over two fields (Last Name+First Name) indexes both.
"$tool" schema suite/HV6CRET.FYL CUSTOMER | grep -q '^CREATE INDEX "customer_key1" ON "customer" ("last_name", "first_name");$' ||
  fail "no index of customer's key 1: $("$tool" schema suite/HV6CRET.FYL CUSTOMER)"
"$tool" export suite/DATA/METERS.DAT --dictionary suite/HV6CRET.FYL --format sql --values formatted --output - >formatted.sql 2>/dev/null
grep -q 'PRIMARY KEY' formatted.sql && fail "formatted values keep a primary key"
grep -q '^  "dials" TEXT,$' formatted.sql || fail "formatted values are not text columns: $(head -12 formatted.sql)"
grep -q '^CREATE INDEX "meters_key0" ON "meters" ("meter_no");$' formatted.sql || fail "key 0 not an index: $(grep INDEX formatted.sql)"
"$tool" schema suite/HV6CRET.FYL NOSUCH >/dev/null 2>err && fail "schema of a missing definition succeeded"
# describe: every field with its column and types, dates named; the JSON
# agrees with the schema's columns and the definitions' field counts.
"$tool" describe suite/HV6CRET.FYL INVOICE >describe.out 2>err || fail "describe: $(cat err)"
grep -Eq '^  2 +BILL DATE +L +4 +0 +0000-00-00 +bill_date +DATE +TEXT +date \(YYYYMMDD\)$' describe.out ||
  fail "describe's date field: $(cat describe.out)"
grep -q '^  key 0 (the primary key):$' describe.out && grep -q '^    bytes 21-24 (BILL DATE): duplicates, modifiable, descending, extended type$' describe.out ||
  fail "describe's keys: $(cat describe.out)"
"$tool" describe suite/HV6CRET.FYL --format json >describe.json 2>err || fail "describe json: $(cat err)"
"$tool" schema suite/HV6CRET.FYL --dialect postgres >describe.sql
python3 - describe.json describe.sql tables.out <<'PY' || fail "describe's JSON does not agree with schema and tables"
import json, re, sys
doc = json.load(open(sys.argv[1], encoding='utf-8'))['definitions']
sql = open(sys.argv[2]).read()
counts = {l.split()[0]: int(l.split()[2]) for l in open(sys.argv[3]).read().splitlines()[1:]}
assert {d['name']: len(d['fields']) for d in doc} == counts, doc
for d in doc:
    body = re.search(r'CREATE TABLE "%s" \((.*?)\n\);' % d['name'].lower(), sql, re.S).group(1)
    cols = re.findall(r'^  "([^"]+)" ([A-Z ()0-9,]+?),?$', body, re.M)
    assert [(f['column'], f['postgres']) for f in d['fields']] == cols[:len(d['fields'])], (d['name'], cols)
    for f in d['fields']:
        assert (f['date'] is not None) == (f['postgres'] == 'DATE'), f
assert sum(f['date'] == 'date' for d in doc for f in d['fields']) == 12
PY
"$tool" describe suite/HV6CRET.FYL NOSUCH >/dev/null 2>err && fail "describe of a missing definition succeeded"
# The suite's default CSV and JSON Lines read back into the same values:
# the columns describe names, its dates ISO dates, NULL only for a zero date.
mkdir -p rawcsv rawjson/n
"$tool" export suite/DATA --format csv --output rawcsv >/dev/null 2>err || fail "default csv: $(cat err)"
"$tool" export suite/DATA --format jsonl --output rawjson >/dev/null 2>err || fail "default jsonl: $(cat err)"
"$tool" export suite/DATA --format jsonl --dates number --output rawjson/n >/dev/null 2>err || fail "jsonl numbers: $(cat err)"
python3 - describe.json rawcsv rawjson <<'PY' || fail "the default CSV and JSON Lines do not read back"
import csv, datetime, json, sys
doc, csvdir, jsondir = sys.argv[1:4]
dates = 0
for d in json.load(open(doc, encoding='utf-8'))['definitions']:
    cols = [f['column'] for f in d['fields']]
    kinds = {f['column']: f['date'] for f in d['fields']}
    rows = list(csv.reader(open('%s/%s.CSV' % (csvdir, d['name']), newline='', encoding='utf-8')))
    assert rows[0] == cols, (d['name'], rows[0])
    objs = [json.loads(l) for l in open('%s/%s.JSONL' % (jsondir, d['name']), encoding='utf-8')]
    nums = [json.loads(l) for l in open('%s/n/%s.JSONL' % (jsondir, d['name']), encoding='utf-8')]
    assert len(rows) - 1 == len(objs) == len(nums) == 40, d['name']
    for row, obj, num in zip(rows[1:], objs, nums):
        for c, text in zip(cols, row):
            v = obj[c]
            if kinds[c] == 'date':
                n = num[c]
                want = None if n == 0 else datetime.date(n // 10000, n // 100 % 100, n % 100)
                got = datetime.date.fromisoformat(v) if v is not None else None
                assert got == want and (text or None) == v, (d['name'], c, text, v, n)
                dates += 1
            elif isinstance(v, str):
                assert text == v, (d['name'], c, text, v)
            else:
                assert v is not None and float(text) == float(v), (d['name'], c, text, v)
assert dates > 300, dates
PY

"$tool" dump suite/DATA/PROPERTY.DAT --dictionary suite/HV6CRET.FYL --limit 2 >dump.out 2>err || fail "decoded dump: $(cat err)"
[[ $(grep -c '^record [0-9]*:$' dump.out) == 2 ]] || fail "--limit 2 showed $(grep -c '^record' dump.out) records"
grep -Eq '^  PROPERTY ID +"P0000001"$' dump.out || fail "decoded dump: $(head -30 dump.out)"
grep -Eq '^  ASSESSED VALUE +[0-9.]+  \([0-9,]+\.[0-9]{2}\)$' dump.out || fail "decoded amount: $(grep ASSESSED dump.out)"

# --- Every genuine record-manager fixture under a known name
# (genuine_suite.sh): txt as hvexport writes it, numbers too long for their
# pictures among them, each column's counted as often as hvexport shows
# message 126 for it. RATECLS's records end inside their first field and
# hold none of the others, whose values hvexport keeps from the files it
# exported before; hvtool exports each file on its own, as hvexport does a
# suite of RATECLS alone.
genuine_suite genuine suite
(cd genuine && "$exe" </dev/null >/dev/null 2>hvexport.err) || fail "hvexport on genuine files: $(tail -3 genuine/hvexport.err)"
mkdir -p alone/DATA
cp genuine/* alone/ 2>/dev/null
cp genuine/DATA/RATECLS.DAT alone/DATA/
(cd alone && "$exe" </dev/null >/dev/null 2>hvexport.err) || fail "hvexport on RATECLS alone: $(tail -3 alone/hvexport.err)"
mkdir gtxt
"$tool" export genuine/DATA --output gtxt >out 2>err || fail "export of genuine files: $(cat err)"
for f in genuine/DATA/*.DAT; do
  n=$(basename "$f" .DAT)
  want="genuine/DATA/$n.TXT"
  [[ $n == RATECLS ]] && want=alone/DATA/RATECLS.TXT
  [[ -s $want ]] || fail "hvexport wrote no $n.TXT"
  cmp -s "$want" "gtxt/$n.TXT" || fail "genuine $n.TXT differs from hvexport's: $(cmp "$want" "gtxt/$n.TXT")"
done
# "COUNT FILE|FIELD" a line, of hvexport's messages and of hvtool's counts.
shown=$({ grep -v RATECLS genuine/hvexport.err; cat alone/hvexport.err; } |
  sed -n 's/^.*\(DATA\/[A-Z]*\.DAT\): record [0-9]* in key 0 order, field \(.*\)$/\1|\2/p' |
  tr a-z A-Z | sort | uniq -c | awk '{print $1, $2}')
counted=$(sed -n 's/^hvtool: export: genuine\/\(DATA\/[A-Z]*\.DAT\): \([0-9]*\) values of \(.*\) do not fit its picture.*$/\2 \1|\3/p' err | sort -k2)
[[ -n $shown && $shown == "$counted" ]] || fail "numbers too long: hvexport showed [$shown], hvtool counted [$counted]"

# The genuine files in the other formats: JSON Lines parse (the zero-padded
# texts without their padding), the SQLite tables hold every record.
"$tool" export genuine/DATA/CUSTOMER.DAT --format jsonl --output - >g.jsonl 2>err || fail "genuine jsonl: $(cat err)"
python3 - g.jsonl <<'PY' || fail "the genuine file's JSON Lines"
import json, sys
rows = [json.loads(l) for l in open(sys.argv[1], encoding='utf-8')]
assert len(rows) == 4 and all(r['user'] == 'Sysop' for r in rows), rows
PY
"$tool" export genuine/DATA/PROPERTY.DAT genuine/DATA/CUSTOMER.DAT --format sqlite --output genuine.sqlite >/dev/null 2>err ||
  fail "genuine sqlite: $(cat err)"
# Their key 0 allows duplicates, which the dictionary does not say: the
# files' own keys decide, so no primary key.
[[ "$(sqlite3 genuine.sqlite "select count(*) from property")|$(sqlite3 genuine.sqlite "select count(*) from customer")" == "1024|4" ]] ||
  fail "genuine tables: $(sqlite3 genuine.sqlite 'select count(*) from property; select count(*) from customer')"
# The whole suite, METERS's key 0 of two segments included (one primary
# key over both columns: records alike in the first differ in the second):
# every table holds every record.
"$tool" export genuine/DATA --format sqlite --output gall.sqlite >/dev/null 2>err || fail "genuine suite to sqlite: $(cat err)"
counted=0
while read -r file records; do
  t=$(basename "$file" .DAT: | tr A-Z a-z)
  got=$(sqlite3 gall.sqlite "select count(*) from \"$t\"" 2>&1)
  [[ "$got" == "$records" ]] || fail "gall.sqlite: $t holds $got records, hvtool count says $records"
  counted=$((counted + 1))
done < <("$tool" count genuine/DATA/*.DAT)
[[ $counted == 8 ]] || fail "hvtool count gave $counted genuine files"
# The SQL text of the suite (its NUL bytes outside the quotes) reads back
# into the same rows as the database.
mkdir gsql && "$tool" export genuine/DATA --format sql --output gsql >/dev/null 2>err || fail "genuine suite to sql: $(cat err)"
cat gsql/*.SQL | sqlite3 gsql.db 2>err || fail "sqlite3 refuses the genuine SQL: $(head -3 err)"
for t in $(sqlite3 gall.sqlite "select name from sqlite_master where type = 'table'"); do
  differ=$(sqlite3 gsql.db "attach 'gall.sqlite' as d;
    select (select count(*) from (select * from \"$t\" except select * from d.\"$t\")) +
           (select count(*) from (select * from d.\"$t\" except select * from \"$t\")) +
           abs((select count(*) from \"$t\") - (select count(*) from d.\"$t\"))" 2>&1)
  [[ $differ == 0 ]] || fail "$t: the SQL text and the database differ ($differ)"
done
[[ $(sqlite3 gsql.db "select count(*) from invoice where instr(text, char(0)) > 0") -gt 0 ]] ||
  fail "no NUL byte inside a genuine invoice text: the SQL text check shows nothing"
[[ $(sqlite3 gall.sqlite "select count(*) from meters") == 73 ]] || fail "meters: $(sqlite3 gall.sqlite 'select count(*) from meters')"
[[ $(sqlite3 gall.sqlite "select group_concat(name) from (select name from pragma_table_info('meters') where pk > 0 order by pk)") == "name,class" ]] ||
  fail "meters' primary key: $(sqlite3 gall.sqlite "select sql from sqlite_master where tbl_name = 'meters'")"
# More than one record shares the first segment's name.
[[ $(sqlite3 gall.sqlite "select count(*) from (select name from meters group by name having count(*) > 1)") -gt 0 ]] ||
  fail "no two meters records share a name: the test shows nothing"
"$tool" schema genuine/HV6CRET.FYL METERS >gmeters.sql || fail "schema of the genuine METERS"
grep -q '^  PRIMARY KEY ("name", "class")$' gmeters.sql && ! grep -q 'CREATE INDEX' gmeters.sql ||
  fail "the genuine METERS's key 0 is not one key of two columns: $(cat gmeters.sql)"

# --- A suite of one file whose records hold what importers trip over: a
# note with CR LF, a quote, a comma and a tab; code page 437 letters; an
# amount of 1,000.00.
# Only the dictionary and the data file: no passthru, driver, colour or
# message file.
mkdir -p odd/DATA
printf '%s\r\n' "DEFINE FILE NAME: NOTES" "DEFINE FILE PATH: 6" "DEFINE PAGE SIZE: 512" \
  "DEFINE NUMBER OF FIELDS: 3" "DEFINE FIELD(0): Code; 4; CODE(0); C; C; ; 1" \
  "DEFINE FIELD(1): Name; 12; NAME(1); C; C; ; 2" \
  "DEFINE FIELD(2): Amount; 8; AMOUNT(0); \$; N; #,###,##0.00; 3" \
  "DEFINE FIELD(3): Note; 24; NOTE(2); C; C; ; 4" \
  "DEFINE KEY(0) Code" "DEFINE KEY SEGMENT(Code): 0; 0;" >odd/HV6CRET.FYL
# Records as hex: code, name, amount (ten-thousandths, little-endian), note.
rec() { # code name amount note
  python3 - "$@" <<'PY'
import struct, sys
code, name, amount, note = sys.argv[1:5]
enc = lambda s, n: (s.encode('latin-1').decode('unicode_escape').encode('latin-1') + b' ' * n)[:n]
b = enc(code, 4) + enc(name, 12) + struct.pack('<q', int(amount)) + enc(note, 24)
print(b.hex())
PY
}
{
  rec A001 'M\x81ller' 10000000 'say "hi", then\ttab'
  rec A002 'Stra\xe1e' -25000 'line one\r\nline two'
  rec A003 '  ' 5 ''
} >odd.hex
"$tool" load odd/HV6CRET.FYL NOTES odd/DATA/NOTES.DAT odd.hex --format hex >/dev/null 2>err || fail "load of odd records: $(cat err)"
"$tool" export odd/DATA/NOTES.DAT --format csv --values formatted --encoding cp437 --names original \
  --output - >odd.csv 2>err || fail "csv export: $(cat err)"
python3 - odd.csv <<'PY' || fail "the CSV does not read back into the records"
import csv, sys
rows = list(csv.reader(open(sys.argv[1], newline='', encoding='cp437')))
want = [['CODE', 'NAME', 'AMOUNT', 'NOTE'],
        ['A001', 'M\u00fcller', '1,000.00', 'say "hi", then\ttab'],
        ['A002', 'Stra\u00dfe', '-2.50', 'line one\r\nline two'],
        ['A003', '', '0.00', '']]
if rows != want:
    print(rows); sys.exit(1)
raw = open(sys.argv[1], 'rb').read()
assert raw.count(b'\r\n') >= 4 and not raw.replace(b'\r\n', b'').count(b'\n') > 1, raw
PY
# By default: raw values, UTF-8, the SQL tables' names; blanks stay empty
# texts, quoted apart from NULL.
"$tool" export odd/DATA/NOTES.DAT --format csv --output - >odd8.csv 2>err || fail "utf-8 csv: $(cat err)"
grep -q '^A003,"",0.0005,""'$'\r''$' odd8.csv || fail "empty texts not quoted: $(grep A003 odd8.csv | cat -A)"
python3 - odd8.csv <<'PY' || fail "the UTF-8 CSV does not read back"
import csv, sys
rows = list(csv.reader(open(sys.argv[1], newline='', encoding='utf-8')))
assert rows[0] == ['code', 'name', 'amount', 'note'], rows
assert rows[1] == ['A001', 'M\u00fcller', '1000', 'say "hi", then\ttab'], rows
assert rows[2] == ['A002', 'Stra\u00dfe', '-2.5', 'line one\r\nline two'], rows
assert rows[3] == ['A003', '', '0.0005', ''], rows
PY
"$tool" export odd/DATA/NOTES.DAT --format jsonl --output - >odd.jsonl 2>err || fail "jsonl export: $(cat err)"
python3 - odd.jsonl <<'PY' || fail "the JSON Lines do not parse into the records"
import json, sys
from decimal import Decimal
rows = [json.loads(l, parse_float=Decimal) for l in open(sys.argv[1], encoding='utf-8')]
assert rows[0] == {'code': 'A001', 'name': 'M\u00fcller', 'amount': 1000, 'note': 'say "hi", then\ttab'}, rows[0]
assert rows[1]['amount'] == Decimal('-2.5') and rows[1]['note'] == 'line one\r\nline two', rows[1]
assert rows[2]['amount'] == Decimal('0.0005') and rows[2]['name'] == '', rows[2]
PY
"$tool" export odd/DATA/NOTES.DAT --format tsv --values formatted --encoding cp437 --output - >odd.tsv 2>err ||
  fail "tsv export: $(cat err)"
printf 'A001\tM\x81ller\t1,000.00\tsay "hi", then\\ttab\n' >want.tsv
sed -n 2p odd.tsv | cmp -s - want.tsv || fail "tsv line: $(sed -n 2p odd.tsv | od -c | head -3)"
head -1 odd.tsv | grep -q $'\t$' && fail "the tsv header ends with a tab"
sed -n 3p odd.tsv | grep -qF 'line one\r\nline two' || fail "tsv does not escape CR LF: $(sed -n 3p odd.tsv)"

# --- The SQLite database and the SQL text: the sum of an amount column is
# the sum of the records' values (from the raw records through jsonl).
"$tool" export suite/DATA --format sqlite --output suite.sqlite >/dev/null 2>err || fail "sqlite export: $(cat err)"
"$tool" export suite/DATA/INVOICE.DAT --format jsonl --output - >invoice.jsonl 2>/dev/null
want=$(python3 -c '
import json, sys
from decimal import Decimal
rows = [json.loads(l, parse_float=Decimal) for l in open("invoice.jsonl")]
key = [k for k, v in rows[0].items() if isinstance(v, Decimal)][0]
print(key, sum(Decimal(r[key]) for r in rows), len(rows), sep="|")')
column=$(echo "$want" | cut -d'|' -f1 | tr 'A-Z ' 'a-z_')
sum=$(echo "$want" | cut -d'|' -f2) count=$(echo "$want" | cut -d'|' -f3)
got=$(sqlite3 suite.sqlite "select printf('%.4f', sum(\"$column\")), count(*) from invoice")
[[ "$got" == "$(printf '%.4f' "$sum")|$count" ]] || fail "sqlite sum of $column: $got, the records give $sum|$count"
[[ $(sqlite3 suite.sqlite "select count(*) from sqlite_master where type='table'") == 15 ]] ||
  fail "the database has not 15 tables"
[[ $(sqlite3 suite.sqlite "select typeof(\"$column\") from invoice limit 1") =~ ^(integer|real)$ ]] ||
  fail "the amount column is not numeric"
mkdir sql && "$tool" export suite/DATA --format sql --output sql >/dev/null 2>err || fail "sql export: $(cat err)"
cat sql/*.SQL | sqlite3 fromsql.db 2>err || fail "sqlite3 refuses the SQL: $(head -3 err)"
got=$(sqlite3 fromsql.db "select printf('%.4f', sum(\"$column\")), count(*) from invoice")
[[ "$got" == "$(printf '%.4f' "$sum")|$count" ]] || fail "sql sum of $column: $got"
sqlite3 odd.db <<<"$("$tool" export odd/DATA/NOTES.DAT --format sql --output - 2>/dev/null)" || fail "odd sql"
[[ $(sqlite3 odd.db "select name from notes where code = 'A001'") == "Müller" ]] || fail "utf-8 text in sql: $(sqlite3 odd.db 'select name from notes')"

# The amounts loaded above (10000000, -25000 and 5 ten-thousandths) summed
# by SQLite from the typed table.
"$tool" export odd/DATA --format sqlite --output odd.sqlite >/dev/null 2>err || fail "odd sqlite: $(cat err)"
[[ $(sqlite3 odd.sqlite "select printf('%.4f', sum(amount)), count(*) from notes") == "997.5005|3" ]] ||
  fail "odd sqlite sum: $(sqlite3 odd.sqlite 'select sum(amount), count(*) from notes')"

# --- Any case, any name: every *.DAT of a directory by its base name.
mkdir -p anycase/DATA
cp suite/HVPASS anycase/
sed 's/^DEFINE FILE NAME: RATECLS/DEFINE FILE NAME: CLASSES/' suite/HV6CRET.FYL >anycase/HV6CRET.FYL
cp suite/DATA/RATECLS.DAT anycase/DATA/classes.dat
cp suite/DATA/METERS.DAT anycase/DATA/meters.Dat
"$tool" export anycase/DATA >out 2>err || fail "export of lower-case names: $(cat err)"
cmp -s anycase/DATA/classes.txt suite/DATA/RATECLS.TXT || fail "classes.dat (not a known name) not exported as RATECLS is"
cmp -s anycase/DATA/meters.txt suite/DATA/METERS.TXT || fail "meters.Dat not exported: $(ls anycase/DATA)"

# Two files of one base name into one directory: refused before anything
# is written.
mkdir -p twice/a twice/b twice/out
cp suite/DATA/RATES.DAT twice/a/ && cp suite/DATA/RATES.DAT twice/b/
"$tool" export twice/a twice/b --dictionary suite/HV6CRET.FYL --output twice/out >out 2>err
[[ $? == 2 ]] && grep -q 'would both be written to twice/out/RATES.TXT' err || fail "one output for two files: $(cat err)"
[[ -z "$(ls twice/out)" ]] || fail "the refused export wrote $(ls twice/out)"

# --- A file that is not exported completely: exit 1 and a line for it; the
# others are written.
cp suite/DATA/RATES.DAT anycase/DATA/NOSUCH.DAT
printf 'not a data file' >anycase/DATA/BROKEN.DAT
rm -f anycase/DATA/*.txt
"$tool" export anycase/DATA >out 2>err
[[ $? == 1 ]] || fail "a file not exported did not give exit status 1"
grep -q 'NOSUCH.DAT not exported completely: .*no definition of NOSUCH' err || fail "NOSUCH.DAT not named: $(cat err)"
grep -q 'BROKEN.DAT not exported completely' err || fail "BROKEN.DAT not named: $(cat err)"
[[ -f anycase/DATA/classes.txt && ! -e anycase/DATA/BROKEN.TXT ]] || fail "outputs: $(ls anycase/DATA)"
ls anycase/DATA | grep -q partial && fail "a partial output was left: $(ls anycase/DATA)"

# A write that fails (a file size limit) leaves no output and says so;
# the file before it is kept.
mkdir limited && cp suite/DATA/RATES.TXT limited/keep.txt
(ulimit -f 1 && "$tool" export suite/DATA/HVDETAIL.DAT --dictionary suite/HV6CRET.FYL --output limited >out 2>err)
[[ $? == 1 ]] || fail "an export past the file size limit did not end with 1"
grep -q 'HVDETAIL.DAT not exported completely: cannot write' err || fail "the write failure says: $(cat err)"
[[ -z "$(ls limited | grep -v keep.txt)" ]] || fail "a failed write left: $(ls limited)"

# A number too long for its picture is written as hvexport writes it, and
# named; the export is still complete.
rec A004 'Big' 100000000000000 '' >big.hex
"$tool" load odd/HV6CRET.FYL NOTES odd/DATA/NOTES.DAT big.hex --format hex >/dev/null 2>err || fail "load big: $(cat err)"
"$tool" export odd/DATA/NOTES.DAT --output - >big.txt 2>err || fail "export with a number too long: $(cat err)"
grep -q '1 values of AMOUNT do not fit its picture' err || fail "the long number is not named: $(cat err)"
grep -q $'^A004\tBig\t10,000,000,000.00 *\t\t\r$' big.txt || fail "the long number: $(grep A004 big.txt | cat -A)"

# --- Dates as dates: pictures of YYYYMMDD numbers and of day counts, every
# format read back by a date parser; zero NULL; impossible dates NULL and
# listed in NAME.rejects with the record's key.
mkdir -p dated/DATA
printf '%s\r\n' "DEFINE FILE NAME: DATED" "DEFINE FILE PATH: 6" "DEFINE PAGE SIZE: 512" \
  "DEFINE NUMBER OF FIELDS: 4" "DEFINE FIELD(0): Id; 4; ID(0); C; C; ; 1" \
  "DEFINE FIELD(1): Due; 4; DUE(0); L; N; 0000-00-00; 2" \
  "DEFINE FIELD(2): Paid; 8; PAID(0); N; N; 0000/00/00; 3" \
  "DEFINE FIELD(3): Stamp; 8; STAMP(1); N; N; yyyy-mm-dd hh:mm; 4" \
  "DEFINE FIELD(4): Count; 4; COUNT(1); L; N; 00000000; 5" \
  "DEFINE KEY(0) Id" "DEFINE KEY SEGMENT(Id): 0; 0;" >dated/HV6CRET.FYL
python3 - >dated.hex <<'PY'
import struct
for key, due, paid, stamp, count in [('D001', 20260102, 20240229, 46024.5451388889, 20260102),
                                     ('D002', 0, 0, 0, 5),
                                     ('D003', 20241345, 20230229, 46024, 7),
                                     ('D004', -1, 99991231, 70000, 1)]:
    print((key.encode() + struct.pack('<i', due) + struct.pack('<d', paid)
           + struct.pack('<d', stamp) + struct.pack('<i', count)).hex())
PY
"$tool" load dated/HV6CRET.FYL DATED dated/DATA/DATED.DAT dated.hex --format hex >/dev/null 2>err || fail "load of dated records: $(cat err)"
mkdir dout
for f in csv tsv jsonl; do
  "$tool" export dated/DATA --format $f --output dout >"dated.$f.out" 2>err || fail "dated $f: $(cat err)"
  grep -q '4 records to dout/DATED\.[A-Z]*, 4 impossible dates written as NULL (listed in dout/DATED.rejects)' "dated.$f.out" ||
    fail "dated $f summary: $(cat "dated.$f.out")"
done
"$tool" export dated/DATA --format tsv --null '\N' --output - >dated.tsv 2>/dev/null
"$tool" export dated/DATA --format sqlite --output dated.sqlite >/dev/null 2>err || fail "dated sqlite: $(cat err)"
sqlite3 -separator ' ' dated.sqlite 'select id, due, paid, stamp, count from dated' >dated.sqlite.rows
python3 - dout dated.tsv dated.sqlite.rows <<'PY' || fail "the dates do not read back"
import csv, datetime, json, sys
out, tsv, lite = sys.argv[1:4]
D, T = datetime.date, datetime.datetime
want = {'D001': [D(2026, 1, 2), D(2024, 2, 29), T(2026, 1, 2, 13, 5), 20260102],
        'D002': [None, None, None, 5],
        'D003': [None, None, T(2026, 1, 2), 7],
        'D004': [None, D(9999, 12, 31), None, 1]}
def parsed(row, null):
    v = [None if x == null else x for x in row[1:]]
    return row[0], [v[0] and D.fromisoformat(v[0]), v[1] and D.fromisoformat(v[1]),
                    v[2] and T.fromisoformat(v[2]), int(v[3])]
rows = list(csv.reader(open(out + '/DATED.CSV', newline='', encoding='utf-8')))
assert rows[0] == ['id', 'due', 'paid', 'stamp', 'count'], rows[0]
assert dict(parsed(r, '') for r in rows[1:]) == want, rows
rows = [l.rstrip('\n').split('\t') for l in open(tsv, encoding='utf-8')]
assert dict(parsed(r, '\\N') for r in rows[1:]) == want, rows
rows = [json.loads(l) for l in open(out + '/DATED.JSONL', encoding='utf-8')]
assert dict(parsed([r['id'], r['due'], r['paid'], r['stamp'], str(r['count'])], None) for r in rows) == want, rows
rows = [l.rstrip('\n').split(' ') for l in open(lite, encoding='utf-8')]
assert dict(parsed(r, '') for r in rows) == want, rows
rejects = list(csv.reader(open(out + '/DATED.rejects', newline='', encoding='utf-8')))
assert rejects == [['id', 'field', 'value'], ['D003', 'due', '20241345'], ['D003', 'paid', '20230229'],
                   ['D004', 'due', '-1'], ['D004', 'stamp', '70000']], rejects
PY
[[ $(sqlite3 dated.sqlite "select type from pragma_table_info('dated') where name = 'due'") == TEXT ]] ||
  fail "SQLite's date column: $(sqlite3 dated.sqlite "select sql from sqlite_master")"
"$tool" export dated/DATA --format csv --output dout --strict >/dev/null 2>err
[[ $? == 1 ]] && grep -q 'DATED.DAT: 4 impossible dates (--strict)' err || fail "--strict: $(cat err)"
"$tool" export dated/DATA --format csv --dates number --output - 2>/dev/null | grep -q '^D003,20241345,20230229,46024,7' ||
  fail "--dates number: $("$tool" export dated/DATA --format csv --dates number --output - 2>&1)"
"$tool" schema dated/HV6CRET.FYL --dialect postgres | grep -q '^  "stamp" TIMESTAMP,$' || fail "schema's dates: $("$tool" schema dated/HV6CRET.FYL --dialect postgres)"
# An export without impossible dates removes the earlier list: it is not
# this export's.
"$tool" export dated/DATA --format jsonl --output dout --blank-as-null --dates number >/dev/null 2>&1
[[ -e dout/DATED.rejects ]] && fail "an earlier DATED.rejects was kept"
# Formatted values are the pictures' own text: a day count past 2078 is
# then run-time error 5, as in hvexport; without it, zero is the picture's.
"$tool" export dated/DATA --format csv --values formatted --output - >/dev/null 2>err
[[ $? == 1 ]] && grep -q 'not exported completely: run-time error 5' err || fail "formatted day count past 2078: $(cat err)"
"$tool" export dated/DATA --format csv --values formatted --output - 2>/dev/null | grep -q '^D002,0000-00-00,0000/00/00,' &&
  fail "formatted csv of an incomplete export written"

exit $((failures > 0))
