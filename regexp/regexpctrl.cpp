/*
 * Implements the script-facing regular-expression control. Its properties store the pattern and
 * the two switches. Execute compiles on demand through compiled(), searches under a deadline, and
 * turns each found span into a match in a new collection. The compiled pattern is cached until the
 * pattern or IgnoreCase changes. Global only steers the search, so it leaves the cache alone.
 * spans_ is a scratch buffer, cleared before and after each search.
 */
#include "regexpctrl.h"

#include "matchcollection.h"
#include "platform/com/errorinfo.h"
#include "platform/com/outparam.h"

namespace zv::regexp {

namespace {

// The source name reported with a failed search's error information.
const char16_t kSource[] = u"ZVRegExp.ZVRegExpCtrl.1";

// What a search that gave up tells the script.
const char16_t* giveUpText(regexp::SearchStatus status)
{
    switch (status) {
    case regexp::SearchStatus::TooMuchSpace:
        return u"The pattern needs more memory than it may have to match this text.";
    case regexp::SearchStatus::TooLarge: return u"The pattern is too large to search within a time limit.";
    // Every other give-up status, TooComplex among them, is reported as running out of time.
    default: return u"The pattern takes too long to match this text.";
    }
}

}  // namespace

HRESULT CZVRegExpCtrl::get_IgnoreCase(VARIANT_BOOL* pVal)
{
    return zv::copyOut(ignoreCase_ ? VARIANT_TRUE : VARIANT_FALSE, pVal);
}

HRESULT CZVRegExpCtrl::put_IgnoreCase(VARIANT_BOOL newVal)
{
    // Only VARIANT_TRUE counts as true; any other nonzero value sets false.
    bool value = newVal == VARIANT_TRUE;
    // Setting the same value again keeps the cached compile.
    if (value != ignoreCase_) compiledValid_ = false;
    ignoreCase_ = value;
    return S_OK;
}

HRESULT CZVRegExpCtrl::get_Global(VARIANT_BOOL* pVal)
{
    return zv::copyOut(global_ ? VARIANT_TRUE : VARIANT_FALSE, pVal);
}

HRESULT CZVRegExpCtrl::put_Global(VARIANT_BOOL newVal)
{
    // Global does not invalidate the compile, since the same compiled pattern serves both modes.
    global_ = newVal == VARIANT_TRUE;
    return S_OK;
}

HRESULT CZVRegExpCtrl::get_Patern(Bstr* pVal) { return zv::copyOut(pattern_, pVal); }

HRESULT CZVRegExpCtrl::put_Patern(const Bstr& newVal)
{
    pattern_ = newVal;
    compiledValid_ = false;
    return S_OK;
}

const regexp::CompiledPattern* CZVRegExpCtrl::compiled()
{
    if (!compiledValid_) {
        // A null pattern is never compiled. A failed compile is cached as null like a success, so
        // an invalid pattern is not retried on each Execute until it or IgnoreCase changes.
        compiled_ = pattern_.isNull() ? nullptr : regexp::CompiledPattern::compile(pattern_.view(), ignoreCase_);
        compiledValid_ = true;
    }
    return compiled_.get();
}

HRESULT CZVRegExpCtrl::Execute(const Bstr& sSourceString, IDispatch** ppMatches)
{
    if (!ppMatches) return E_POINTER;
    *ppMatches = nullptr;
    ComPtr<CMatchCollection> matches = CMatchCollection::create();
    // Creation fails before any output is produced, so *ppMatches stays null.
    if (!matches) return E_OUTOFMEMORY;

    // The search's time counts from here: the pattern's compile is part of it.
    const auto deadline = std::chrono::steady_clock::now() + regexp::CompiledPattern::kSearchTime;
    // An invalid or missing pattern answers the empty collection.
    if (const regexp::CompiledPattern* pattern = compiled()) {
        spans_.clear();
        const regexp::SearchStatus status = pattern->search(sSourceString.view(), global_, spans_, deadline);
        if (status != regexp::SearchStatus::Ok) {
            // Partial results are dropped. The collection is released by its ComPtr and the caller
            // gets E_FAIL with *ppMatches null.
            spans_.clear();
            return zv::reportError(E_FAIL, Bstr(kSource), Bstr(giveUpText(status)), uuidof<IZVRegExpCtrl>());
        }
        matches->reserve(spans_.size());
        std::u16string_view text = sSourceString.view();
        for (const regexp::GroupSpan& g : spans_)
            matches->addMatch(Bstr(text.substr(g.start, g.end - g.start)), g.start, g.end);
        spans_.clear();
    }
    *ppMatches = static_cast<IDispatch*>(matches.detach());
    return S_OK;
}

}  // namespace zv::regexp
