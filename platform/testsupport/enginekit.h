#pragma once
// The test kit of the engine's interfaces (those of common/zvominterfaces.h,
// IOptionsData and IZVTranslations): a fake derives from a base that already
// answers every member and overrides only what its test scripts.
//
//   Stub<I>     every member of I and of the interfaces it derives from answers
//               E_NOTIMPL, with its out values cleared (enginestubs.h);
//   Forward<I>  every member, IDispatch's too, is passed to an inner I
//               (engineforwarding.h; forwardTo(inner) or the constructor sets it).
//
//   class FakeProject : public ComObject<FakeProject, zv::test::Stub<IZVProject>> {
//       HRESULT get_State(LONG* pVal) override { *pVal = 2; return S_OK; }
//   };
//
// IUnknown is the fake's own (ComObject answers QueryInterface for I and the
// interfaces it derives from, and IDispatch through I's dispatch table). The
// per-interface members are written by enginekit.py from the common/ headers.

#include <type_traits>
#include <utility>

#include "common/zvlang.h"
#include "common/zvom.h"
#include "common/zvoptions.h"
#include "platform/com/comobject.h"
#include "platform/com/comptr.h"

namespace zv::test {

// Clears what an out parameter points to; leaves input values and interfaces alone.
template <class A>
void clearOut(const A& arg)
{
    if constexpr (std::is_pointer_v<A>) {
        using T = std::remove_pointer_t<A>;
        if constexpr (!std::is_const_v<T> && std::is_default_constructible_v<T> && std::is_copy_assignable_v<T>) {
            if (arg) *arg = T{};
        }
    }
}

template <class... A>
HRESULT notImplemented(const A&... args)
{
    (clearOut(args), ...);
    return E_NOTIMPL;
}

// The members interface I declares itself, over Top (specialised in the generated headers).
template <class I, class Top>
class StubLayer;
template <class I, class Top>
class ForwardLayer;

namespace kit_detail {

// Layer<I, Layer<Base of I, ... Top>>: one layer per interface of I's chain below IDispatch.
template <template <class, class> class Layer, class I, class Top>
struct Chain {
    using type = Layer<I, typename Chain<Layer, typename I::BaseInterface, Top>::type>;
};
template <template <class, class> class Layer, class Top>
struct Chain<Layer, IDispatch, Top> {
    using type = Top;
};

// What a fake over a kit base is when it overrides nothing: abstract only when the kit is stale.
template <class Base>
class Probe : public ComObject<Probe<Base>, Base> {};

}  // namespace kit_detail

// Holds the inner object and passes IDispatch to it.
template <class I>
class ForwardBase : public I {
public:
    ForwardBase() = default;
    explicit ForwardBase(ComPtr<I> inner) : inner_(std::move(inner)) {}

    void forwardTo(ComPtr<I> inner) { inner_ = std::move(inner); }
    I* inner() const { return inner_.get(); }

    HRESULT GetTypeInfoCount(UINT* pctinfo) override { return inner_->GetTypeInfoCount(pctinfo); }
    HRESULT GetTypeInfo(UINT iTInfo, LCID lcid, ITypeInfo** ppTInfo) override
    {
        return inner_->GetTypeInfo(iTInfo, lcid, ppTInfo);
    }
    HRESULT GetIDsOfNames(REFIID riid, const char16_t* const* rgszNames, UINT cNames, LCID lcid,
                          DISPID* rgDispId) override
    {
        return inner_->GetIDsOfNames(riid, rgszNames, cNames, lcid, rgDispId);
    }
    HRESULT Invoke(DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags, DISPPARAMS* pDispParams,
                   Variant* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr) override
    {
        return inner_->Invoke(dispIdMember, riid, lcid, wFlags, pDispParams, pVarResult, pExcepInfo, puArgErr);
    }

private:
    ComPtr<I> inner_;
};

template <class I>
class Stub : public kit_detail::Chain<StubLayer, I, I>::type {};

template <class I>
class Forward : public kit_detail::Chain<ForwardLayer, I, ForwardBase<I>>::type {
    using Base = typename kit_detail::Chain<ForwardLayer, I, ForwardBase<I>>::type;

public:
    using Base::Base;
};

}  // namespace zv::test

// A stub or forwarding base follows its interface's dispatch table (each is
// single inheritance over I, so the object is its I).
template <class I>
    requires HasDispatchTable<I>
struct DispatchTableOf<zv::test::Stub<I>> {
    static const DispatchTable& get() { return DispatchTableOf<I>::get(); }
};
template <class I>
    requires HasDispatchTable<I>
struct DispatchTableOf<zv::test::Forward<I>> {
    static const DispatchTable& get() { return DispatchTableOf<I>::get(); }
};
