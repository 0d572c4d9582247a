#pragma once
// The engine objects the dialog runtime looks for among a caller's arguments,
// made small: an object with an application, an application with a translation
// service, an object reference, and a translation service with set texts.

#include <map>
#include <string>
#include <vector>

#include "common/zvlang.h"
#include "common/zvom.h"
#include "platform/com/comobject.h"

namespace zv::htmldialogs::test {

#define ZV_FAKE_NOTIMPL(...) \
    HRESULT __VA_ARGS__ override { return E_NOTIMPL; }

class Translations : public ComObject<Translations, IZVTranslations> {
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
    ZV_FAKE_NOTIMPL(get_language(Bstr*))
    ZV_FAKE_NOTIMPL(put_language(const Bstr&))
    ZV_FAKE_NOTIMPL(get_languages(ILanguages**))
    ZV_FAKE_NOTIMPL(cleanUp())
    ZV_FAKE_NOTIMPL(get_returnEmpty(VARIANT_BOOL*))
    ZV_FAKE_NOTIMPL(put_returnEmpty(VARIANT_BOOL))
    ZV_FAKE_NOTIMPL(Initialize(IDispatch*))

    std::vector<std::string> keys;
    Variant lastArgs;

private:
    std::map<std::u16string, std::u16string> texts_;
};

class Application : public ComObject<Application, IZVApplication> {
public:
    explicit Application(IDispatch* translations) : translations_(translations) {}
    HRESULT get_Translations(IDispatch** pVal) override
    {
        *pVal = translations_.get();
        if (*pVal) (*pVal)->AddRef();
        return S_OK;
    }
    ZV_FAKE_NOTIMPL(get_Project(IZVProject**))
    ZV_FAKE_NOTIMPL(get_ToolBoxData(IZVToolBoxData**))
    ZV_FAKE_NOTIMPL(get_StatusBar(IZVStatusBar**))
    ZV_FAKE_NOTIMPL(get_MessagesWindow(IZVMessagesWindow**))
    ZV_FAKE_NOTIMPL(get_PropertiesWindow(IZVPropertiesWindow**))
    ZV_FAKE_NOTIMPL(get_Options(IDispatch**))
    ZV_FAKE_NOTIMPL(Initialize(LONG, LONG))
    ZV_FAKE_NOTIMPL(get_StatusText(Bstr*))
    ZV_FAKE_NOTIMPL(put_StatusText(const Bstr&))
    ZV_FAKE_NOTIMPL(get_LastError(Bstr*))
    ZV_FAKE_NOTIMPL(Quit())
    ZV_FAKE_NOTIMPL(OpenProjectFile(const Bstr&))
    ZV_FAKE_NOTIMPL(OpenProject(LONG))
    ZV_FAKE_NOTIMPL(NewProject())
    ZV_FAKE_NOTIMPL(CreateProject(const Bstr&, const Bstr&, const Bstr&, const Bstr&))
    ZV_FAKE_NOTIMPL(NewPage(const Bstr&, IZVPage**))
    ZV_FAKE_NOTIMPL(OpenPage())
    ZV_FAKE_NOTIMPL(SaveAll(LONG))
    ZV_FAKE_NOTIMPL(SavePageAs())
    ZV_FAKE_NOTIMPL(RenameProject())
    ZV_FAKE_NOTIMPL(PublishProject(Bstr*))
    ZV_FAKE_NOTIMPL(PublishPage(IZVPage*, LONG, Bstr*))
    ZV_FAKE_NOTIMPL(PublishCommonFiles(Bstr*))
    ZV_FAKE_NOTIMPL(GenerateProject())
    ZV_FAKE_NOTIMPL(ShowAbout(LONG))
    ZV_FAKE_NOTIMPL(ShowError(LONG, IDispatch*))
    ZV_FAKE_NOTIMPL(ShowPage(IZVPage*, LONG))
    ZV_FAKE_NOTIMPL(QueryClosePage(IZVPage*, LONG))
    ZV_FAKE_NOTIMPL(CreateFolder(const Bstr&, const Bstr&, Bstr*))
    ZV_FAKE_NOTIMPL(RenameFolder(const Bstr&, const Bstr&))
    ZV_FAKE_NOTIMPL(DeleteFolder(const Bstr&))
    ZV_FAKE_NOTIMPL(EditComponent(IZVComponent*))
    ZV_FAKE_NOTIMPL(Templates(LONG, IZVList**))
    ZV_FAKE_NOTIMPL(get_Databases(IZVList**))
    ZV_FAKE_NOTIMPL(get_ProjectList(IZVProjectList**))
    ZV_FAKE_NOTIMPL(SetHostMode(LONG))
    ZV_FAKE_NOTIMPL(SetHostWindow(LONG))
    ZV_FAKE_NOTIMPL(get_IconFile(LONG, Bstr*))
    ZV_FAKE_NOTIMPL(get_Version(Bstr*))
    ZV_FAKE_NOTIMPL(get_HostMode(LONG*))
    ZV_FAKE_NOTIMPL(ObjectRef(IDispatch*, IZVObjectRef**))

private:
    ComPtr<IDispatch> translations_;
};

class Object : public ComObject<Object, IZVObject> {
public:
    explicit Object(IZVApplication* app) : app_(app) {}
    HRESULT get_Application(IZVApplication** pVal) override
    {
        *pVal = app_.get();
        if (*pVal) (*pVal)->AddRef();
        return app_ ? S_OK : E_FAIL;
    }
    ZV_FAKE_NOTIMPL(get_Project(IZVProject**))
    ZV_FAKE_NOTIMPL(get_Attribute(const Bstr&, Bstr*))
    ZV_FAKE_NOTIMPL(put_Attribute(const Bstr&, const Bstr&))
    ZV_FAKE_NOTIMPL(get_TypeName(Bstr*))
    ZV_FAKE_NOTIMPL(get_Collection(const Bstr&, IZVCollection**))
    ZV_FAKE_NOTIMPL(get_Name(Bstr*))
    ZV_FAKE_NOTIMPL(put_Name(const Bstr&))
    ZV_FAKE_NOTIMPL(get_Schema(IDispatch**))
    ZV_FAKE_NOTIMPL(get_Parent(IDispatch**))
    ZV_FAKE_NOTIMPL(Delete())
    ZV_FAKE_NOTIMPL(get_XMLNode(IDispatch**))
    ZV_FAKE_NOTIMPL(get_ID(Bstr*))

private:
    ComPtr<IZVApplication> app_;
};

class ObjectRef : public ComObject<ObjectRef, IZVObjectRef> {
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

#undef ZV_FAKE_NOTIMPL

}  // namespace zv::htmldialogs::test
