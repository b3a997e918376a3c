#pragma once
// Runs an SQL script on an attached connection. The whole script is split
// first (ScriptSyntaxError, nothing run); then each data-definition statement
// runs in a transaction of its own, committed at once after it succeeded and
// rolled back when it failed. Other statements (DML) ride on the connection's
// own transaction and are committed by the caller; COMMIT and ROLLBACK in a
// script act on that transaction (retaining). The first failing statement
// stops the run with its error; earlier DDL stays committed.
#include <string_view>
#include <vector>

#include "db/schema/ScriptSplitter.h"

namespace zz {

class FbConnection;

void RunStatements(FbConnection& connection, const std::vector<ScriptStatement>& statements);

// SplitScript followed by RunStatements.
void RunScript(FbConnection& connection, std::string_view script);

}  // namespace zz
