#include "platform/com/enumerators.h"

#include "platform/com/comobject.h"

namespace {

template <class Iface, class Item>
class CEnum : public ComObject<CEnum<Iface, Item>, Iface> {
public:
    explicit CEnum(std::shared_ptr<const std::vector<Item>> items, size_t pos = 0) : items_(std::move(items)), pos_(pos) {}

    HRESULT Next(ULONG celt, Item* out, ULONG* fetched) override
    {
        if (!out && celt) return E_POINTER;
        ULONG n = 0;
        while (n < celt && pos_ < items_->size()) out[n++] = (*items_)[pos_++];
        if (fetched) *fetched = n;
        return n == celt ? S_OK : S_FALSE;
    }
    HRESULT Skip(ULONG celt) override
    {
        size_t left = items_->size() - pos_;
        if (celt > left) { pos_ = items_->size(); return S_FALSE; }
        pos_ += celt;
        return S_OK;
    }
    HRESULT Reset() override { pos_ = 0; return S_OK; }
    HRESULT Clone(Iface** pp) override
    {
        if (!pp) return E_POINTER;
        *pp = CEnum::create(items_, pos_).detach();
        return S_OK;
    }

private:
    std::shared_ptr<const std::vector<Item>> items_;
    size_t pos_;
};

}  // namespace

namespace zv {

ComPtr<IEnumVARIANT> makeEnumVariant(std::vector<Variant> items)
{
    auto shared = std::make_shared<const std::vector<Variant>>(std::move(items));
    return ComPtr<IEnumVARIANT>(CEnum<IEnumVARIANT, Variant>::create(shared).get());
}

ComPtr<IEnumString> makeEnumString(std::vector<Bstr> items)
{
    auto shared = std::make_shared<const std::vector<Bstr>>(std::move(items));
    return ComPtr<IEnumString>(CEnum<IEnumString, Bstr>::create(shared).get());
}

}  // namespace zv
