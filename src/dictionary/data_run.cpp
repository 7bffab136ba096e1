#include "dictionary/data_run.h"
