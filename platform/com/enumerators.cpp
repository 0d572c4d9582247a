/*
 * Makes snapshot enumerators of Variants or Bstrs, moves the items in and returns each as its
 * interface.
 */
#include "platform/com/enumerators.h"

namespace zv {

ComPtr<IEnumVARIANT> makeEnumVariant(std::vector<Variant> items)
{
    return ComPtr<IEnumVARIANT>(CEnumerator<IEnumVARIANT, Variant>::create(std::move(items)).get());
}

ComPtr<IEnumString> makeEnumString(std::vector<Bstr> items)
{
    return ComPtr<IEnumString>(CEnumerator<IEnumString, Bstr>::create(std::move(items)).get());
}

}  // namespace zv
