#pragma once
// CLanguages: the installed interface languages, the names of the language
// files of the components folder without their extension, in UTF-16 order.

#include <string>
#include <vector>

#include "common/zvlang.h"
#include "platform/com/comobject.h"

namespace zv::translations {

class CLanguages : public ComObject<CLanguages, ILanguages> {
public:
    CLanguages() = default;
    explicit CLanguages(std::vector<Bstr> names) : names_(std::move(names)) {}

    HRESULT get__NewEnum(IUnknown** pVal) override;
    HRESULT get_Item(LONG Index, Bstr* pVal) override;
    HRESULT get_Count(LONG* pVal) override;

private:
    std::vector<Bstr> names_;
};

// The language names found in <components>/Translations/IDE (files *.txt),
// sorted by UTF-16 code units; empty when the folder cannot be read.
std::vector<Bstr> listLanguages(const std::string& componentsFolder);
}  // namespace zv::translations
