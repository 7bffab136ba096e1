// hvexport: the suite's export program. Started by the menu with no
// arguments; everything it needs comes from the hand-over values, the
// passthru file and the files of the suite.
#include "export/run.h"

int main() { return 0; }
