/*
 * Gives pages the installed font family names. FetchFonts fills names_ with a snapshot sorted by
 * locale, and get_CountFont and get_Item read that snapshot by zero-based index. FetchFonts must
 * therefore run first, and run again to see any change.
 */
#include "fonts.h"
#include "platform/com/outparam.h"

#include <QFontDatabase>
#include <QGuiApplication>

#include <algorithm>

namespace zv::shellobjects {

HRESULT CFonts::FetchFonts()
{
    names_.clear();
    // Without a GUI application there is no font database to ask.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return S_OK;
    QStringList families = QFontDatabase::families();
    std::stable_sort(families.begin(), families.end(),
                     [](const QString& a, const QString& b) { return QString::localeAwareCompare(a, b) < 0; });
    for (const QString& f : families) {
        const std::u16string name = f.toStdU16String();
        names_.push_back(Bstr(std::u16string_view(name)));
    }
    return S_OK;
}

HRESULT CFonts::get_CountFont(LONG* pVal) { return zv::copyOut(static_cast<LONG>(names_.size()), pVal); }

// An index outside 0 to count-1 gives E_INVALIDARG and leaves an empty string in *pVal.
HRESULT CFonts::get_Item(LONG Index, Bstr* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = Bstr();
    if (Index < 0 || static_cast<size_t>(Index) >= names_.size()) return E_INVALIDARG;
    *pVal = names_[static_cast<size_t>(Index)];
    return S_OK;
}

}  // namespace zv::shellobjects
