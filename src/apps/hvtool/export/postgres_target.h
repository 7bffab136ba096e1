// hvtool export --format postgres: the tables loaded straight into a
// PostgreSQL server through libpq, each with the COPY protocol in one
// transaction of its own connection. libpq's own rules find the server: a
// URL or key-value string (--database), the PG* variables, ~/.pgpass.
//
// A table missing from the schema is made from the definition, its
// indexes after its rows; one that exists with the same columns (names
// and types, in order) is appended to, or emptied first with --replace;
// one that exists with other columns is refused, or dropped and made
// again with --replace. A load that fails anywhere (the server gone, a
// refused row) rolls its table back: nothing of it stays.
#pragma once

#include <memory>

#include "apps/hvtool/export/database_target.h"

namespace hv::tool {

std::unique_ptr<DatabaseTarget> OpenPostgres(const DatabaseRequest& request);

}  // namespace hv::tool
