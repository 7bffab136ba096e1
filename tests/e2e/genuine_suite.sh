# The suite of every genuine record-manager fixture under a known name, for
# the tests that export it: a dictionary that describes the fixtures' records,
# beside the run files of a demo suite. The sourcing script sets fixtures (the
# fixtures' directory).
# Usage: genuine_suite DIR DEMO_SUITE
genuine_suite() {
  local dir="$1" demo="$2"
  mkdir -p "$dir/DATA"
  cp "$demo/HVPASS" "$demo/PCODE" "$demo/COLORS.DAT" "$demo/HVHELP.DAT" "$dir/"
  place() { cp "$fixtures/$1" "$dir/DATA/$2.DAT" && chmod u+w "$dir/DATA/$2.DAT"; }
  place VARIABLE.DAT PROPERTY
  place MBBSEMU.DAT CUSTOMER
  place GALTELA.DAT METERS
  place MBMGEPLT.DAT RATES
  place WCCACMS2.DAT INVOICE
  place WGSMENU2.DAT HVDETAIL
  place MULTIACS.DAT ACCOUNTS
  place VARIABLE.DAT RATECLS
  # PROPERTY's numbers from 100 on, INVOICE's keys from 1000 on and every
  # RATES double above 9.9 are too long for their pictures (message 126).
  # RATECLS's records (8 bytes) end inside its first field: Held and Kept are
  # never in them and keep what earlier files' records left in those values.
  printf '%s\r\n' "Genuine files." \
    "DEFINE FILE NAME: PROPERTY" "DEFINE FILE PATH: 6" "DEFINE PAGE SIZE: 512" \
    "DEFINE NUMBER OF FIELDS: 2" \
    "DEFINE FIELD(0): Marker; 4; MARK(0); L; N; ###########0; 1" \
    "DEFINE FIELD(1): Group; 2; GROUP(0); I; N; 00; 2" \
    "DEFINE FIELD(2): Number; 2; NUMBER(1); I; N; 00; 3" \
    "DEFINE KEY(0) Group" "DEFINE KEY SEGMENT(Group): 0; 0;" \
    "DEFINE FILE NAME: CUSTOMER" "DEFINE FILE PATH: 6" "DEFINE PAGE SIZE: 512" \
    "DEFINE NUMBER OF FIELDS: 4" "DEFINE FIELD(0): Lead; 2; LEAD(0); I; N; 0; 1" \
    "DEFINE FIELD(1): User; 32; USER(0); C; C; ; 2" \
    "DEFINE FIELD(2): Number; 4; NUM(0); L; N; ###########0; 3" \
    "DEFINE FIELD(3): Text; 32; TEXT(1); C; C; ; 4" "DEFINE FIELD(4): Id; 4; ID(1); L; N; 0; 5" \
    "DEFINE KEY(0) User" "DEFINE KEY SEGMENT(User): 0; 0;" \
    "DEFINE FILE NAME: METERS" "DEFINE FILE PATH: 6" "DEFINE PAGE SIZE: 4096" \
    "DEFINE NUMBER OF FIELDS: 2" "DEFINE FIELD(0): Name; 16; NAME(0); C; C; ; 1" \
    "DEFINE FIELD(1): Class; 16; CLASS(1); C; C; ; 2" \
    "DEFINE FIELD(2): Rest; 60; REST(2); C; C; ; 3" \
    "DEFINE KEY(0) Name" "DEFINE KEY SEGMENT(Name): 0; 0;" "DEFINE KEY SEGMENT(Class): 0; 0;" \
    "DEFINE FILE NAME: RATES" "DEFINE FILE PATH: 6" "DEFINE PAGE SIZE: 1024" \
    "DEFINE NUMBER OF FIELDS: 5" "DEFINE FIELD(0): Id; 6; ID(0); C; C; ; 1" \
    "DEFINE FIELD(1): Kind; 2; KIND(0); I; N; 0; 2" \
    "DEFINE FIELD(2): Steps; 2; STEPS(1); I; N; 00; 3" \
    "DEFINE FIELD(3): Pad; 8; PAD(1); C; C; ; 4" \
    "DEFINE FIELD(4): First; 8; FIRST(0); N; N; 0.0; 5" \
    "DEFINE FIELD(5): Second; 8; SECOND(1); N; N; #,##0.000; 6" \
    "DEFINE KEY(0) Id" "DEFINE KEY SEGMENT(Id): 0; 0;" \
    "DEFINE FILE NAME: INVOICE" "DEFINE FILE PATH: 6" "DEFINE PAGE SIZE: 4096" \
    "DEFINE NUMBER OF FIELDS: 4" "DEFINE FIELD(0): Key; 2; KEY(0); I; N; 000; 1" \
    "DEFINE FIELD(1): Zero; 2; ZERO(1); I; N; 0; 2" \
    "DEFINE FIELD(2): Long; 4; LONG(0); L; N; #,##0; 3" \
    "DEFINE FIELD(3): Money; 8; MONEY(0); $; N; #,##0.0000; 4" \
    "DEFINE FIELD(4): Text; 120; TEXT(0); C; C; ; 5" \
    "DEFINE KEY(0) Key" "DEFINE KEY SEGMENT(Key): 0; 0;" \
    "DEFINE FILE NAME: HVDETAIL" "DEFINE FILE PATH: 6" "DEFINE PAGE SIZE: 4096" \
    "DEFINE NUMBER OF FIELDS: 2" "DEFINE FIELD(0): Name; 17; NAME(0); C; C; ; 1" \
    "DEFINE FIELD(1): Parent; 17; PARENT(1); C; C; ; 2" \
    "DEFINE FIELD(2): Rest; 200; REST(2); C; C; ; 3" \
    "DEFINE KEY(0) Name" "DEFINE KEY SEGMENT(Name): 0; 0;" \
    "DEFINE FILE NAME: ACCOUNTS" "DEFINE FILE PATH: 6" "DEFINE PAGE SIZE: 4096" \
    "DEFINE NUMBER OF FIELDS: 1" "DEFINE FIELD(0): Lead; 2; LEAD(0); C; C; ; 1" \
    "DEFINE FIELD(1): Name; 16; NAME(0); C; C; ; 2" \
    "DEFINE KEY(0) Name" "DEFINE KEY SEGMENT(Name): 0; 0;" \
    "DEFINE FILE NAME: RATECLS" "DEFINE FILE PATH: 6" "DEFINE PAGE SIZE: 512" \
    "DEFINE NUMBER OF FIELDS: 2" "DEFINE FIELD(0): Code; 10; CODE(0); C; C; ; 1" \
    "DEFINE FIELD(1): Held; 2; GROUP(0); I; N; 0000; 2" \
    "DEFINE FIELD(2): Kept; 4; LONG(0); L; N; #,##0; 3" \
    "DEFINE KEY(0) Code" "DEFINE KEY SEGMENT(Code): 0; 0;" >"$dir/HV6CRET.FYL"
}
