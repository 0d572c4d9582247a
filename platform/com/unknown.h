/*
 * Declares the COM base interfaces as abstract structs with protected destructors, together with
 * the EXCEPINFO, DISPPARAMS and CONNECTDATA records they exchange. Each interface embeds its IID
 * as kIID through ZV_IID and names its parent through ZV_BASE. uuidof and IID_OF read kIID, and
 * interfaceChainHas follows the BaseInterface links so that one template can decide whether an IID
 * belongs to an interface or to any of its ancestors.
 */
#pragma once
// The COM base interfaces. An interface is an abstract class whose methods are
// named as MIDL names them; it names its IID with ZV_IID and its base with
// ZV_BASE so that the implementation helper can answer QueryInterface for the
// whole chain.

#include <type_traits>

#include "platform/com/bstr.h"
#include "platform/com/guid.h"
#include "platform/com/types.h"
#include "platform/com/variant.h"

// kIID is a static constexpr member, so each interface's IID exists at compile time and adds no
// storage to objects.
#define ZV_IID(text) static constexpr GUID kIID = GUID::fromLiteral(text)
#define ZV_BASE(base) using BaseInterface = base

// This compiles only for types that declare kIID, so IID_OF on a type without ZV_IID is a compile
// error.
template <class T> constexpr const IID& uuidof() { return T::kIID; }
#define IID_OF(T) (uuidof<T>())

struct IUnknown {
    ZV_IID("{00000000-0000-0000-C000-000000000046}");
    virtual HRESULT QueryInterface(REFIID riid, void** ppv) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    // A protected non-virtual destructor stops code from deleting an object through an interface
    // pointer, which leaves its lifetime to Release and the concrete type.
    ~IUnknown() = default;
};
inline constexpr IID IID_IUnknown = IUnknown::kIID;

// The fields start at zero and the strings start empty, so a freshly made EXCEPINFO can be handed
// to Invoke and read afterwards, whether or not anything filled it.
struct EXCEPINFO {
    WORD wCode = 0;
    Bstr bstrSource;
    Bstr bstrDescription;
    Bstr bstrHelpFile;
    DWORD dwHelpContext = 0;
    SCODE scode = 0;
};

// Arguments in COM order: rgvarg[0] is the LAST argument. Named arguments
// (only DISPID_PROPERTYPUT is used) come first in rgvarg.
struct DISPPARAMS {
    // rgvarg holds cArgs entries and rgdispidNamedArgs holds cNamedArgs; under the COM convention
    // the named arguments are counted in cArgs too.
    Variant* rgvarg = nullptr;
    DISPID* rgdispidNamedArgs = nullptr;
    UINT cArgs = 0;
    UINT cNamedArgs = 0;
};

// Declared only so that GetTypeInfo can name ITypeInfo**; nothing here uses its members.
struct ITypeInfo;

struct IDispatch : IUnknown {
    ZV_IID("{00020400-0000-0000-C000-000000000046}");
    ZV_BASE(IUnknown);
    virtual HRESULT GetTypeInfoCount(UINT* pctinfo) = 0;
    virtual HRESULT GetTypeInfo(UINT iTInfo, LCID lcid, ITypeInfo** ppTInfo) = 0;
    virtual HRESULT GetIDsOfNames(REFIID riid, const char16_t* const* rgszNames, UINT cNames, LCID lcid,
                                  DISPID* rgDispId) = 0;
    virtual HRESULT Invoke(DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags, DISPPARAMS* pDispParams,
                           Variant* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr) = 0;

protected:
    ~IDispatch() = default;
};
inline constexpr IID IID_IDispatch = IDispatch::kIID;

struct IClassFactory : IUnknown {
    ZV_IID("{00000001-0000-0000-C000-000000000046}");
    ZV_BASE(IUnknown);
    virtual HRESULT CreateInstance(IUnknown* pUnkOuter, REFIID riid, void** ppvObject) = 0;
    virtual HRESULT LockServer(BOOL fLock) = 0;

protected:
    ~IClassFactory() = default;
};
inline constexpr IID IID_IClassFactory = IClassFactory::kIID;

struct IEnumVARIANT : IUnknown {
    ZV_IID("{00020404-0000-0000-C000-000000000046}");
    ZV_BASE(IUnknown);
    // Follows the COM enumerator contract: it fills up to celt entries, reports how many in
    // pCeltFetched, and returns S_FALSE when fewer were available.
    virtual HRESULT Next(ULONG celt, Variant* rgVar, ULONG* pCeltFetched) = 0;
    virtual HRESULT Skip(ULONG celt) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IEnumVARIANT** ppEnum) = 0;

protected:
    ~IEnumVARIANT() = default;
};
inline constexpr IID IID_IEnumVARIANT = IEnumVARIANT::kIID;

struct IEnumString : IUnknown {
    ZV_IID("{00000101-0000-0000-C000-000000000046}");
    ZV_BASE(IUnknown);
    virtual HRESULT Next(ULONG celt, Bstr* rgelt, ULONG* pceltFetched) = 0;
    virtual HRESULT Skip(ULONG celt) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IEnumString** ppenum) = 0;

protected:
    ~IEnumString() = default;
};
inline constexpr IID IID_IEnumString = IEnumString::kIID;

struct IErrorInfo : IUnknown {
    ZV_IID("{1CF2B120-547D-101B-8E65-08002B2BD119}");
    ZV_BASE(IUnknown);
    virtual HRESULT GetGUID(GUID* pGUID) = 0;
    virtual HRESULT GetSource(Bstr* pBstrSource) = 0;
    virtual HRESULT GetDescription(Bstr* pBstrDescription) = 0;
    virtual HRESULT GetHelpFile(Bstr* pBstrHelpFile) = 0;
    virtual HRESULT GetHelpContext(DWORD* pdwHelpContext) = 0;

protected:
    ~IErrorInfo() = default;
};
inline constexpr IID IID_IErrorInfo = IErrorInfo::kIID;

struct ISupportErrorInfo : IUnknown {
    ZV_IID("{DF0B3D60-548F-101B-8E65-08002B2BD119}");
    ZV_BASE(IUnknown);
    virtual HRESULT InterfaceSupportsErrorInfo(REFIID riid) = 0;

protected:
    ~ISupportErrorInfo() = default;
};
inline constexpr IID IID_ISupportErrorInfo = ISupportErrorInfo::kIID;

// Forward-declared because IConnectionPoint hands out its container before the container's own
// declaration appears.
struct IConnectionPointContainer;

struct CONNECTDATA {
    IUnknown* pUnk = nullptr;  // AddRef'ed when handed out by an enumerator
    DWORD dwCookie = 0;
};

struct IEnumConnections : IUnknown {
    ZV_IID("{B196B287-BAB4-101A-B69C-00AA00341D07}");
    ZV_BASE(IUnknown);
    virtual HRESULT Next(ULONG cConnections, CONNECTDATA* rgcd, ULONG* pcFetched) = 0;
    virtual HRESULT Skip(ULONG cConnections) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IEnumConnections** ppEnum) = 0;

protected:
    ~IEnumConnections() = default;
};
inline constexpr IID IID_IEnumConnections = IEnumConnections::kIID;

struct IConnectionPoint : IUnknown {
    ZV_IID("{B196B286-BAB4-101A-B69C-00AA00341D07}");
    ZV_BASE(IUnknown);
    virtual HRESULT GetConnectionInterface(IID* pIID) = 0;
    virtual HRESULT GetConnectionPointContainer(IConnectionPointContainer** ppCPC) = 0;
    virtual HRESULT Advise(IUnknown* pUnkSink, DWORD* pdwCookie) = 0;
    virtual HRESULT Unadvise(DWORD dwCookie) = 0;
    virtual HRESULT EnumConnections(IEnumConnections** ppEnum) = 0;

protected:
    ~IConnectionPoint() = default;
};
inline constexpr IID IID_IConnectionPoint = IConnectionPoint::kIID;

struct IEnumConnectionPoints : IUnknown {
    ZV_IID("{B196B285-BAB4-101A-B69C-00AA00341D07}");
    ZV_BASE(IUnknown);
    virtual HRESULT Next(ULONG cConnections, IConnectionPoint** ppCP, ULONG* pcFetched) = 0;
    virtual HRESULT Skip(ULONG cConnections) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IEnumConnectionPoints** ppEnum) = 0;

protected:
    ~IEnumConnectionPoints() = default;
};
inline constexpr IID IID_IEnumConnectionPoints = IEnumConnectionPoints::kIID;

struct IConnectionPointContainer : IUnknown {
    ZV_IID("{B196B284-BAB4-101A-B69C-00AA00341D07}");
    ZV_BASE(IUnknown);
    virtual HRESULT EnumConnectionPoints(IEnumConnectionPoints** ppEnum) = 0;
    virtual HRESULT FindConnectionPoint(REFIID riid, IConnectionPoint** ppCP) = 0;

protected:
    ~IConnectionPointContainer() = default;
};
inline constexpr IID IID_IConnectionPointContainer = IConnectionPointContainer::kIID;

// Walks T, T::BaseInterface, ... and answers whether riid names one of them.
template <class T> constexpr bool interfaceChainHas(REFIID riid)
{
    // Each level compares riid with its own kIID and, if the type has a BaseInterface, recurses
    // into it; IUnknown has none, so the walk ends there.
    // interfaceChainHas<IDispatch>(IID_IUnknown) is true after one step.
    if (riid == T::kIID) return true;
    // Only one parent per level is followed, so an object that derives from two interfaces, as
    // ValueObject does, must answer the second branch itself.
    if constexpr (requires { typename T::BaseInterface; })
        return interfaceChainHas<typename T::BaseInterface>(riid);
    else
        return false;
}
