#pragma once
// Reading the engine's objects: components cross as IDispatch and are read
// through IZVObject. A missing attribute reads as "" (the engine answers a
// null string); a failing call answers its HRESULT.

#include <string>

#include "common/zvom.h"
#include "platform/com/comptr.h"

namespace zv::database {

ComPtr<IZVObject> asModelObject(IDispatch* object);
HRESULT attribute(IZVObject* object, const char* name, std::string* out);
// "" for any failure: for readers that ignore failed engine calls.
std::string attributeOr(IZVObject* object, const char* name);
HRESULT collection(IZVObject* object, const char* name, ComPtr<IZVCollection>* out);
HRESULT count(IZVCollection* c, LONG* out);
// Item index (from 1) as an object; null (S_OK) when the item is not one.
HRESULT item(IZVCollection* c, LONG index, ComPtr<IZVObject>* out);
HRESULT listItem(IZVList* list, LONG index, ComPtr<IZVObject>* out);
HRESULT application(IZVObject* object, ComPtr<IZVApplication>* out);

}  // namespace zv::database
