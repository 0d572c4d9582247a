#pragma once
// The SQL generator objects that connections, collections and tables hand out.
// A failure (no generator available) leaves the owner without one: its getter
// then answers S_FALSE with a null object.

#include "common/zvdb.h"

HRESULT createSQLCreatorObject(ISQLCreator** out);
HRESULT createSQLParserObject(ISQLParser** out);
