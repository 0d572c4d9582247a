/*
 * Declares the document collection and three value objects. CZVCodeFile, CZVCodeLanguage and
 * CZVDatabase each hold the attribute map given to create and answer their getters from keys in
 * it, such as text, path, comment, caption and name. CZVDocument builds its single code file from
 * that map type and tracks whether its page or project still exists.
 */
#pragma once
// Code documents and the small value objects: the code files of a page or of
// the common files (IZVContextObject), the project's code language and the
// database definitions.

#include <map>

#include "valueobject.h"

#include "platform/com/connectionpoint.h"

namespace zv::engine {

class CZVPage;

class CZVCodeFile : public ValueObject<CZVCodeFile, IZVContextObject> {
public:
    static constexpr const char* kSource = "ZVOM.CodeFile";
    static constexpr const char* kTypeName = "CodeFile";
    static ComPtr<CZVCodeFile> create(std::shared_ptr<Engine> e, Attributes a)
    {
        return ComPtr<CZVCodeFile>(new CZVCodeFile(std::move(e), std::move(a)));
    }
    CZVCodeFile(std::shared_ptr<Engine> e, Attributes a) : ValueObject(std::move(e), std::move(a)) {}
    HRESULT get_Text(Bstr* pVal) override;
    HRESULT get_Path(Bstr* pVal) override;
};

class CZVCodeLanguage : public ValueObject<CZVCodeLanguage, IZVCodeLanguage> {
public:
    static constexpr const char* kSource = "ZVOM.CodeLanguage";
    static constexpr const char* kTypeName = "CodeLanguage";
    static ComPtr<CZVCodeLanguage> create(std::shared_ptr<Engine> e, Attributes a)
    {
        return ComPtr<CZVCodeLanguage>(new CZVCodeLanguage(std::move(e), std::move(a)));
    }
    CZVCodeLanguage(std::shared_ptr<Engine> e, Attributes a) : ValueObject(std::move(e), std::move(a)) {}
    HRESULT get_Comment(Bstr* pVal) override;
};

class CZVDatabase : public ValueObject<CZVDatabase, IZVDatabase> {
public:
    static constexpr const char* kSource = "ZVOM.Database";
    static constexpr const char* kTypeName = "Database";
    static ComPtr<CZVDatabase> create(std::shared_ptr<Engine> e, Attributes a)
    {
        return ComPtr<CZVDatabase>(new CZVDatabase(std::move(e), std::move(a)));
    }
    CZVDatabase(std::shared_ptr<Engine> e, Attributes a) : ValueObject(std::move(e), std::move(a)) {}
    HRESULT get_Caption(Bstr* pVal) override;
};

// The code of one page, or the common files of the project (page null).
class CZVDocument : public ComObject<CZVDocument, IZVDocument, IZVCollection, ConnectionPointContainerImpl> {
public:
    // The returned pointer owns the new object; page may be null for the project's common files.
    static ComPtr<CZVDocument> create(std::shared_ptr<Engine> e, CZVPage* page)
    {
        return ComPtr<CZVDocument>(new CZVDocument(std::move(e), page));
    }
    CZVDocument(std::shared_ptr<Engine> e, CZVPage* page);

    // IZVDocument and IZVCollection
    HRESULT get_Item(const Variant& index, Variant* pVal) override;
    HRESULT get_Count(LONG* pVal) override;
    HRESULT get__NewEnum(IUnknown** pVal) override;
    HRESULT GotoAction(const Bstr& file, const Bstr& id) override;
    HRESULT get_Path(Bstr* pVal) override;
    HRESULT Add(const Bstr& name, IDispatch** pVal) override;
    HRESULT Remove(const Variant& index) override;
    HRESULT get_Name(Bstr* pVal) override;

    // Called when the page or project goes away: afterwards files is empty, Path is empty and
    // gotoBlock fails with OM_E_Gone. Nothing sets alive_ back to true.
    void detach()
    {
        page_ = nullptr;
        alive_ = false;
    }
    // Fires GotoBlock for the block of that component or action identifier.
    HRESULT gotoBlock(Call& c, const std::string& file, const std::string& id);

private:
    std::vector<ComPtr<CZVCodeFile>> files();
    fs::path mainFile();

    std::shared_ptr<Engine> engine_;
    // Not owned; null for the common-files document, or after detach.
    CZVPage* page_;
    bool alive_ = true;
    // Code file objects by full path, so repeated reads of the same file return the same object.
    std::map<std::string, ComPtr<CZVCodeFile>> cache_;
};

}  // namespace zv::engine
