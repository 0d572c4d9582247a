#pragma once
// ComPtr<T>: an owning interface pointer (AddRef on copy, Release on reset).

#include <utility>

#include "platform/com/unknown.h"

template <class T> class ComPtr {
public:
    ComPtr() = default;
    ComPtr(std::nullptr_t) {}
    ComPtr(T* p) : p_(p)
    {
        if (p_) p_->AddRef();
    }
    ComPtr(const ComPtr& o) : p_(o.p_)
    {
        if (p_) p_->AddRef();
    }
    ComPtr(ComPtr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>> ComPtr(const ComPtr<U>& o) : p_(o.get())
    {
        if (p_) p_->AddRef();
    }
    ~ComPtr() { reset(); }

    ComPtr& operator=(const ComPtr& o)
    {
        ComPtr(o).swap(*this);
        return *this;
    }
    ComPtr& operator=(ComPtr&& o) noexcept
    {
        ComPtr(std::move(o)).swap(*this);
        return *this;
    }
    ComPtr& operator=(T* p)
    {
        ComPtr(p).swap(*this);
        return *this;
    }
    ComPtr& operator=(std::nullptr_t)
    {
        reset();
        return *this;
    }

    // Takes a reference the caller already owns (no AddRef).
    static ComPtr adopt(T* p)
    {
        ComPtr c;
        c.p_ = p;
        return c;
    }

    void reset()
    {
        if (T* p = std::exchange(p_, nullptr)) p->Release();
    }
    T* detach() { return std::exchange(p_, nullptr); }
    void swap(ComPtr& o) noexcept { std::swap(p_, o.p_); }

    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }
    // For [out] parameters: releases what is held and gives the slot.
    T** put()
    {
        reset();
        return &p_;
    }
    void** putVoid()
    {
        reset();
        return reinterpret_cast<void**>(&p_);
    }

    // QueryInterface into another pointer type; a null pointer when unsupported.
    template <class Q> ComPtr<Q> as() const
    {
        ComPtr<Q> q;
        if (p_) p_->QueryInterface(uuidof<Q>(), q.putVoid());
        return q;
    }
    template <class Q> HRESULT queryInterface(ComPtr<Q>* out) const
    {
        if (!p_) return E_POINTER;
        return p_->QueryInterface(uuidof<Q>(), out->putVoid());
    }

    friend bool operator==(const ComPtr& a, const ComPtr& b) { return a.p_ == b.p_; }
    friend bool operator==(const ComPtr& a, std::nullptr_t) { return a.p_ == nullptr; }

private:
    T* p_ = nullptr;
};

// COM identity: two pointers name one object when their IUnknowns are equal.
bool IsSameObject(IUnknown* a, IUnknown* b);
