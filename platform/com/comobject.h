#pragma once
// The implementation helper: gives a class its reference count and
// QueryInterface from the list of interfaces it implements, with a stable
// IUnknown identity; a class that implements a dual interface also gets
// IDispatch from that interface's dispatch table.
//
//   class COptionsData : public ComObject<COptionsData, IOptionsData, ConnectionPointContainerImpl> { ... };
//   ComPtr<COptionsData> p = COptionsData::create(args...);
//
// A class whose IDispatch should follow another table (a dispinterface of its
// own) names it: `using DispatchTarget = CMyControl;` and specialises
// DispatchTableOf<CMyControl>.

#include <atomic>
#include <type_traits>
#include <utility>

#include "platform/com/comptr.h"
#include "platform/com/dispatch.h"
#include "platform/com/unknown.h"
#include "platform/com/outparam.h"

namespace zv::com_detail {

// What the class factory asks a newly made object for when a client creates
// it as part of an aggregate: join hands over the object's only reference as
// its non-delegating IUnknown, and from then on every other interface of the
// object delegates its IUnknown methods to outer. Fails (and changes nothing)
// when anyone else holds a reference to the object.
struct IAggregationHook : IUnknown {
    ZV_IID("{3F1C9D2E-7A4B-4E8F-9C61-5B2D8E0A7F43}");
    ZV_BASE(IUnknown);
    virtual HRESULT join(IUnknown* outer, IUnknown** inner) = 0;

protected:
    ~IAggregationHook() = default;
};

void moduleObjectCreated();  // counts live objects for DllCanUnloadNow
void moduleObjectDestroyed();
// A tear-off that answers IDispatchTableInfo for owner (QueryInterface goes back to owner).
HRESULT dispatchTableTearOff(IUnknown* owner, const DispatchTable* table, void** ppv);

template <class... I> struct FirstDispatch {
    using type = void;
};
template <class H, class... R> struct FirstDispatch<H, R...> {
    using type = std::conditional_t<std::is_base_of_v<IDispatch, H> && HasDispatchTable<H>, H,
                                    typename FirstDispatch<R...>::type>;
};

template <class... I> struct FirstIDispatch {
    using type = void;
};
template <class H, class... R> struct FirstIDispatch<H, R...> {
    using type = std::conditional_t<std::is_base_of_v<IDispatch, H>, H, typename FirstIDispatch<R...>::type>;
};

template <class Derived, class Fallback> struct DispatchTargetOf {
    using type = Fallback;
};
template <class Derived, class Fallback>
requires requires { typename Derived::DispatchTarget; }
struct DispatchTargetOf<Derived, Fallback> {
    using type = typename Derived::DispatchTarget;
};

}  // namespace zv::com_detail

template <class Derived, bool Dispatch, class... Interfaces> class ComObjectLayer : public Interfaces... {};

template <class Derived, class... Interfaces>
class ComObjectLayer<Derived, true, Interfaces...> : public Interfaces... {
public:
    HRESULT GetTypeInfoCount(UINT* pctinfo) override { return zv::copyOut(0, pctinfo); }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo** pp) override
    {
        if (pp) *pp = nullptr;
        return E_NOTIMPL;
    }
    HRESULT GetIDsOfNames(REFIID, const char16_t* const* names, UINT count, LCID, DISPID* ids) override
    {
        return static_cast<Derived*>(this)->dispatchTable().idsOfNames(names, count, ids);
    }
    HRESULT Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, Variant* result, EXCEPINFO* excep,
                   UINT* argErr) override
    {
        Derived* self = static_cast<Derived*>(this);
        return self->dispatchTable().invoke(self->dispatchSelf(), id, flags, params, result, excep, argErr);
    }
};

template <class Derived, class... Interfaces>
class ComObject : public ComObjectLayer<Derived, (std::is_base_of_v<IDispatch, Interfaces> || ...), Interfaces...> {
public:
    template <class... A> static ComPtr<Derived> create(A&&... args)
    {
        return ComPtr<Derived>(new Derived(std::forward<A>(args)...));
    }

    // Inside an aggregate the object's interfaces speak for the outer object.
    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        if (outer_) return outer_->QueryInterface(riid, ppv);
        return innerQuery(riid, ppv);
    }
    ULONG AddRef() override { return outer_ ? outer_->AddRef() : innerAddRef(); }
    ULONG Release() override { return outer_ ? outer_->Release() : innerRelease(); }

    // The IUnknown that identifies this object (its outer object's, inside an aggregate).
    IUnknown* identity()
    {
        if (outer_) return outer_;
        return static_cast<IUnknown*>(static_cast<First*>(static_cast<Derived*>(this)));
    }

    // Overridable hooks (hide them in Derived).
    void* queryExtra(REFIID) { return nullptr; }
    void finalRelease() {}

private:
    HRESULT innerQuery(REFIID riid, void** ppv)
    {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        void* p = nullptr;
        if (riid == IID_IUnknown) {
            p = identity();
        } else if (riid == IID_IDispatch) {
            if constexpr ((std::is_base_of_v<IDispatch, Interfaces> || ...))
                p = static_cast<IDispatch*>(static_cast<Derived*>(this)->dispatchInterface());
        } else {
            ((p == nullptr && interfaceChainHas<Interfaces>(riid)
                  ? (p = static_cast<void*>(static_cast<Interfaces*>(static_cast<Derived*>(this))), true)
                  : false),
             ...);
            if (!p) p = static_cast<Derived*>(this)->queryExtra(riid);
            if (!p && riid == IDispatchTableInfo::kIID) {
                using T = typename zv::com_detail::DispatchTargetOf<
                    Derived, typename zv::com_detail::FirstDispatch<Interfaces...>::type>::type;
                if constexpr (!std::is_void_v<T>)
                    return zv::com_detail::dispatchTableTearOff(identity(), &DispatchTableOf<T>::get(), ppv);
            }
        }
        if (!p && riid == zv::com_detail::IAggregationHook::kIID && !outer_)
            p = static_cast<zv::com_detail::IAggregationHook*>(&inner_);
        if (!p) return E_NOINTERFACE;
        static_cast<IUnknown*>(identity())->AddRef();
        *ppv = p;
        return S_OK;
    }
    ULONG innerAddRef() { return ++refs_; }
    ULONG innerRelease()
    {
        ULONG r = --refs_;
        if (r == 0) {
            refs_ = 1;  // guards against a re-entrant Release during destruction
            static_cast<Derived*>(this)->finalRelease();
            delete static_cast<Derived*>(this);
        }
        return r;
    }

    // The object's own IUnknown, which never delegates: what the outer object of
    // an aggregate holds, and the hook that makes the object part of one.
    class Inner final : public zv::com_detail::IAggregationHook {
    public:
        explicit Inner(ComObject* self) : self_(self) {}
        HRESULT QueryInterface(REFIID riid, void** ppv) override
        {
            if (!ppv) return E_POINTER;
            if (riid == IID_IUnknown && self_->outer_) {
                *ppv = static_cast<IUnknown*>(this);
                self_->innerAddRef();
                return S_OK;
            }
            return self_->innerQuery(riid, ppv);
        }
        ULONG AddRef() override { return self_->innerAddRef(); }
        ULONG Release() override { return self_->innerRelease(); }
        HRESULT join(IUnknown* outer, IUnknown** inner) override
        {
            if (!outer || !inner) return E_POINTER;
            *inner = nullptr;
            // The reference the caller holds through this hook is the only one.
            if (self_->outer_ || self_->refs_ != 1) return CLASS_E_NOAGGREGATION;
            self_->outer_ = outer;
            *inner = static_cast<IUnknown*>(this);
            return S_OK;
        }

    private:
        ComObject* self_;
    };

public:
    // The dispatch interface and table of the object (the first dual interface).
    auto* dispatchInterface()
    {
        using D = typename zv::com_detail::FirstIDispatch<Interfaces...>::type;
        return static_cast<D*>(static_cast<Derived*>(this));
    }
    // Resolved inside member bodies, where Derived is complete.
    const DispatchTable& dispatchTable()
    {
        using T = typename zv::com_detail::DispatchTargetOf<
            Derived, typename zv::com_detail::FirstDispatch<Interfaces...>::type>::type;
        if constexpr (std::is_void_v<T>) {
            // No table: the class implements IDispatch by hand (or offers no members).
            static const DispatchTable empty(IID_IDispatch, "IDispatch", {});
            return empty;
        } else {
            return DispatchTableOf<T>::get();
        }
    }
    void* dispatchSelf()
    {
        using T = typename zv::com_detail::DispatchTargetOf<
            Derived, typename zv::com_detail::FirstDispatch<Interfaces...>::type>::type;
        if constexpr (std::is_void_v<T>)
            return static_cast<void*>(static_cast<Derived*>(this));
        else
            return static_cast<void*>(static_cast<T*>(static_cast<Derived*>(this)));
    }

protected:
    ComObject() { zv::com_detail::moduleObjectCreated(); }
    virtual ~ComObject() { zv::com_detail::moduleObjectDestroyed(); }
    ComObject(const ComObject&) = delete;
    ComObject& operator=(const ComObject&) = delete;

private:
    template <class H, class... R> struct FirstOf {
        using type = H;
    };
    using First = typename FirstOf<Interfaces...>::type;

    std::atomic<ULONG> refs_{0};
    IUnknown* outer_ = nullptr;  // not held: the outer object holds us
    Inner inner_{this};
};
