#pragma once
// The code languages of a components folder: one element per descriptor file
// CodeTemplates\*.xml (Value: the root's name; Name: its caption, else the
// name), sorted by Name in UTF-16 order.

#include "readcontext.h"
#include "schemaelements.h"

namespace zv::schema {

// Null when a descriptor gives neither a name nor a caption; an empty list when
// the folder holds none.
ComPtr<CSchemaElements> buildLanguageList(const LoadSettings& settings);

}  // namespace zv::schema
