#pragma once
// The engine objects the dialog runtime looks for among a caller's arguments,
// made small: an object with an application, an application with a translation
// service, an object reference, and a translation service with set texts.
// Every member a test does not script answers E_NOTIMPL (the test kit's stubs).

#include <map>
#include <string>
#include <vector>

#include "common/zvlang.h"
#include "common/zvom.h"
#include "platform/com/comobject.h"
#include "platform/testsupport/enginestubs.h"

namespace zv::htmldialogs::test {

class Translations : public ComObject<Translations, zv::test::Stub<IZVTranslations>> {
public:
    explicit Translations(std::map<std::u16string, std::u16string> texts = {}) : texts_(std::move(texts)) {}

    // Unknown keys answer the key itself, as the service does.
    HRESULT get_resourceString(const Bstr& key, Bstr* pVal) override
    {
        keys.push_back(key.toUtf8());
        auto it = texts_.find(key.str());
        *pVal = it == texts_.end() ? key : Bstr(it->second);
        return S_OK;
    }
    HRESULT get_resourceStringParam(const Bstr& key, const Variant& args, Bstr* pVal) override
    {
        keys.push_back(key.toUtf8());
        lastArgs = args;
        auto it = texts_.find(key.str());
        if (it == texts_.end()) {
            *pVal = key;
            return S_OK;
        }
        std::u16string text = it->second;
        Variant first;
        if (args.parray()) args.parray()->get(0, &first);
        if (size_t at = text.find(u"%s"); at != std::u16string::npos) text.replace(at, 2, first.toString());
        *pVal = Bstr(text);
        return S_OK;
    }

    std::vector<std::string> keys;
    Variant lastArgs;

private:
    std::map<std::u16string, std::u16string> texts_;
};

class Application : public ComObject<Application, zv::test::Stub<IZVApplication>> {
public:
    explicit Application(IDispatch* translations) : translations_(translations) {}
    HRESULT get_Translations(IDispatch** pVal) override
    {
        *pVal = translations_.get();
        if (*pVal) (*pVal)->AddRef();
        return S_OK;
    }

private:
    ComPtr<IDispatch> translations_;
};

class Object : public ComObject<Object, zv::test::Stub<IZVObject>> {
public:
    explicit Object(IZVApplication* app) : app_(app) {}
    HRESULT get_Application(IZVApplication** pVal) override
    {
        *pVal = app_.get();
        if (*pVal) (*pVal)->AddRef();
        return app_ ? S_OK : E_FAIL;
    }

private:
    ComPtr<IZVApplication> app_;
};

class ObjectRef : public ComObject<ObjectRef, zv::test::Stub<IZVObjectRef>> {
public:
    explicit ObjectRef(IDispatch* object) : object_(object) {}
    HRESULT get_Object(IDispatch** pVal) override
    {
        *pVal = object_.get();
        if (*pVal) (*pVal)->AddRef();
        return S_OK;
    }

private:
    ComPtr<IDispatch> object_;
};

}  // namespace zv::htmldialogs::test
