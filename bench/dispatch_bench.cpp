// A call through IDispatch by dispid against a direct virtual call plus one
// Variant copy (what the call must at least do), in the same run.

#include <benchmark/benchmark.h>

#include "platform/com/comobject.h"
#include "platform/com/dispcall.h"

struct IBenchCounter : IDispatch {
    ZV_IID("{4B1E9D1C-7A2E-4F57-9C0D-2E5B8A61C3F4}");
    ZV_BASE(IDispatch);
    virtual HRESULT Add(LONG amount, LONG* total) = 0;
};

// clang-format off
ZV_DISPATCH_TABLE(IBenchCounter)
{
    static const DispatchTable t(uuidof<IBenchCounter>(), "IBenchCounter", {
        dispMethod<&IBenchCounter::Add>(1, "Add", {"amount"}),
    });
    return t;
}
// clang-format on

namespace {

class CBenchCounter : public ComObject<CBenchCounter, IBenchCounter> {
public:
    HRESULT Add(LONG amount, LONG* total) override
    {
        total_ += amount;
        *total = total_;
        return S_OK;
    }

private:
    LONG total_ = 0;
};

void BM_DirectCallPlusVariantCopy(benchmark::State& state)
{
    ComPtr<IBenchCounter> c(CBenchCounter::create().get());
    Variant arg(1);
    for (auto _ : state) {
        Variant copy = arg;
        LONG total = 0;
        c->Add(copy.lVal(), &total);
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(BM_DirectCallPlusVariantCopy);

void BM_InvokeByDispid(benchmark::State& state)
{
    ComPtr<IBenchCounter> c(CBenchCounter::create().get());
    IDispatch* d = c.get();
    Variant arg(1);
    for (auto _ : state) {
        DISPPARAMS dp;
        dp.rgvarg = &arg;
        dp.cArgs = 1;
        Variant result;
        d->Invoke(1, GUID_NULL, 0, DISPATCH_METHOD, &dp, &result, nullptr, nullptr);
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_InvokeByDispid);

}  // namespace

BENCHMARK_MAIN();
