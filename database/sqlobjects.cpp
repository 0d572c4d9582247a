#include "sqlobjects.h"

// Until the SQL generator belongs to the library there is none to hand out.
HRESULT createSQLCreatorObject(ISQLCreator** out)
{
    if (out) *out = nullptr;
    return E_NOTIMPL;
}

HRESULT createSQLParserObject(ISQLParser** out)
{
    if (out) *out = nullptr;
    return E_NOTIMPL;
}
