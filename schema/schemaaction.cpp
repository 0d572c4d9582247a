/*
 * Loads an action's definition from Actions\type\category\name.xml under the components folder,
 * checks each name part, and parses the file through the shared schema base, keeping the root node
 * for clients. Initialize stores the three parts before loading so that get_XML can rebuild the
 * path. In debug mode get_XML reloads and validates the file on every call; otherwise it hands out
 * the root kept by Initialize. Failures leave their reason in the parsing error.
 */
#include "schemaaction.h"

#include "platform/com/outparam.h"
#include "platform/xml/xmldom.h"
#include "readcontext.h"
#include "xmlread.h"

namespace zv::schema {

CSchemaAction::CSchemaAction() : store_(createStore()) {}

// Actions\<type>\<category>\<name>.xml; an empty category reads from the type's folder.
std::string CSchemaAction::relativePath(std::string* refused) const
{
    // The first unsafe part stops the check; its reason goes back through refused and the path
    // comes back empty.
    for (const std::string* part : {&actionType_, &category_, &actionName_}) {
        if (!isSafeName(*part)) {
            *refused = refusedNameReason(*part);
            return {};
        }
    }
    std::string path = "Actions\\" + actionType_ + "\\";
    if (!category_.empty()) path += category_ + "\\";
    return path + actionName_ + ".xml";
}

HRESULT CSchemaAction::Initialize(const Bstr& sName, const Bstr& sCat, const Bstr& sType)
{
    // Kept before loading, so that XML can load the same file again.
    category_ = sCat.toUtf8();
    actionName_ = sName.toUtf8();
    actionType_ = sType.toUtf8();

    ReadContext ctx(readSettings(store_.get()));
    std::string refused;
    const std::string relative = relativePath(&refused);
    LoadResult r;
    // Validation follows the debugging switch from the options store.
    if (refused.empty())
        r = ctx.load(relative, ctx.settings().debugMode);
    else
        r.reason = refused;
    if (!r) {
        parseError_ = Bstr::fromUtf8(r.reason);
        return E_FAIL;
    }
    root_ = r.root;
    setName(attrBstr(root_, "name"));
    description_ = attrBstr(root_, "description");
    // The file stays on the reading stack while its definition is parsed, so a nested definition
    // that names it back is refused.
    ReadContext::Reading reading(ctx, r.file);
    parseDefinition(root_, ctx);
    releaseTypelib();
    return S_OK;
}

HRESULT CSchemaAction::get__parsingError(Bstr* pVal) { return zv::copyTextOut(parseError_, pVal); }

HRESULT CSchemaAction::get_XML(IDispatch** pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = nullptr;
    LoadSettings settings = readSettings(store_.get());
    // Outside debug mode the root loaded by Initialize is handed out unchanged.
    if (settings.debugMode) {
        // Debugging: every read sees the file as it is on disk now, validated.
        ReadContext ctx(std::move(settings));
        std::string refused;
        const std::string relative = relativePath(&refused);
        LoadResult r;
        if (refused.empty())
            r = ctx.load(relative, true);
        else
            r.reason = refused;
        if (!r) {
            // A failed reload also replaces the parsing error, and the previous root stays in
            // place.
            parseError_ = Bstr::fromUtf8(r.reason);
            return E_FAIL;
        }
        root_ = r.root;
    }
    // An action whose file never loaded has no document to hand out.
    if (root_.isNull()) return E_FAIL;
    ComPtr<IDispatch> node = zv::xml::makeNodeObject(root_);
    *pVal = node.detach();
    return *pVal ? S_OK : E_FAIL;
}

HRESULT CSchemaAction::get_Description(Bstr* pVal) { return zv::copyTextOut(description_, pVal); }

}  // namespace zv::schema
