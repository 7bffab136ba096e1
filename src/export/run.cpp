#include "export/run.h"
