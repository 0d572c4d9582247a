/*
 * Checks how variant conversion treats object values, using ValueObject and CountingUnknown from
 * convcases.h, which count references and invokes. Converting an object to a scalar reads its
 * value property, also through a chain of objects, while conversion between VT_UNKNOWN and
 * VT_DISPATCH goes through QueryInterface. Each test ends by checking that every reference count
 * is back to one, so no conversion leaks or over-releases.
 */
#include <gtest/gtest.h>

#include "convcases.h"

using namespace zv::test;

namespace {

Variant disp(IDispatch* p) { return Variant(p); }
Variant unk(IUnknown* p) { return Variant(p); }

TEST(ChangeTypeObjects, ValuePropertyGivesTheValue)
{
    ValueObject number(Variant(42));
    ValueObject text(Variant(u"7.5"));
    ValueObject nested(disp(&number));  // its value is another object
    ValueObject none;
    none.failWith = DISP_E_MEMBERNOTFOUND;
    ValueObject throwing;
    throwing.failWith = DISP_E_EXCEPTION;
    ValueObject self;
    self.selfValue = true;
    ValueObject nullValue(Variant::null());
    CountingUnknown plain;
    {
        // VARIANT_NOVALUEPROP forbids reading the value property, so even the object holding 42
        // fails; the object whose value is itself must fail within a bounded number of invokes,
        // checked below.
        runCases({
            {disp(&number), VT_I4, S_OK, I4(42)},
            {disp(&number), VT_BSTR, S_OK, S(u"42")},
            {disp(&number), VT_BOOL, S_OK, B(true)},
            {disp(&text), VT_R8, S_OK, R8(7.5)},
            {disp(&text), VT_I2, S_OK, I2(8)},
            {disp(&nested), VT_I4, S_OK, I4(42)},
            {unk(static_cast<IDispatch*>(&number)), VT_I4, S_OK, I4(42)},  // an IUnknown that has IDispatch
            {disp(&number), VT_I4, DISP_E_TYPEMISMATCH, Variant(), VARIANT_NOVALUEPROP},
            {disp(&none), VT_I4, DISP_E_TYPEMISMATCH, Variant()},
            {disp(&throwing), VT_BSTR, DISP_E_EXCEPTION, Variant()},
            {disp(&self), VT_I4, DISP_E_TYPEMISMATCH, Variant()},  // never loops
            {disp(&nullValue), VT_I4, DISP_E_TYPEMISMATCH, Variant()},
            {disp(nullptr), VT_I4, DISP_E_TYPEMISMATCH, Variant()},
            {disp(nullptr), VT_BSTR, DISP_E_TYPEMISMATCH, Variant()},
            {unk(&plain), VT_I4, DISP_E_TYPEMISMATCH, Variant()},
            {disp(&number), VT_NULL, DISP_E_TYPEMISMATCH, Variant()},
        });
    }
    // nested holds a reference to number; clearing it first lets number's count return to one.
    nested.value.clear();
    EXPECT_GT(number.invokes, 0);
    EXPECT_LT(self.invokes, 20);
    for (ValueObject* o : {&number, &text, &nested, &none, &throwing, &self, &nullValue}) EXPECT_EQ(o->refs, 1u);
    EXPECT_EQ(plain.refs, 1u);
}

TEST(ChangeTypeObjects, InterfacesConvertThroughQueryInterface)
{
    ValueObject obj;
    CountingUnknown plain;
    {
        // otherFace is an interface of the same object that is not IDispatch, so converting it to
        // VT_DISPATCH needs QueryInterface.
        IUnknown* otherFace = static_cast<ISupportErrorInfo*>(&obj);
        runCases({
            {unk(otherFace), VT_DISPATCH, S_OK, disp(&obj)},
            {disp(&obj), VT_UNKNOWN, S_OK, unk(static_cast<IDispatch*>(&obj))},
            {disp(&obj), VT_DISPATCH, S_OK, disp(&obj)},
            {unk(&plain), VT_DISPATCH, E_NOINTERFACE, Variant()},
            {unk(&plain), VT_UNKNOWN, S_OK, unk(&plain)},
            {disp(nullptr), VT_UNKNOWN, S_OK, unk(nullptr)},
            {unk(nullptr), VT_DISPATCH, S_OK, disp(nullptr)},
        });
        // The converted pointer is the object's IDispatch, with a reference of its own.
        Variant v = unk(otherFace);
        ASSERT_EQ(v.changeType(VT_DISPATCH), S_OK);
        EXPECT_EQ(v.pdispVal(), static_cast<IDispatch*>(&obj));
        // One reference is the object's own, the other belongs to v until the scope ends.
        EXPECT_EQ(obj.refs, 2u);
    }
    EXPECT_EQ(obj.refs, 1u);
    EXPECT_EQ(plain.refs, 1u);
}

TEST(ChangeTypeObjects, InPlaceConversionReleasesTheObject)
{
    ValueObject obj(Variant(u"5"));
    Variant v = disp(&obj);
    // v holds the second reference; converting in place to VT_I4 must release it.
    EXPECT_EQ(obj.refs, 2u);
    ASSERT_EQ(v.changeType(VT_I4), S_OK);
    EXPECT_EQ(v, I4(5));
    EXPECT_EQ(obj.refs, 1u);
}

}  // namespace
