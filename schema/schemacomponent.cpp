/*
 * Reads a component's definition from name.xml in the components folder. For components other than
 * objects, it then merges a language part from CodeTemplates. Helpers map the root's name, type,
 * templateType and designType attributes onto enumerations. initializeWith runs both loads through
 * one ReadContext: the main file stays on the reading stack while its root, definition, actions,
 * includes and compatibility are read. The language part is merged afterwards and adds to the same
 * lists. A failed main file gives E_FAIL and a failed part gives S_FALSE, each with its reason as
 * the name.
 */
#include "schemacomponent.h"

#include "platform/com/outparam.h"
#include "platform/text/text.h"
#include "readcontext.h"
#include "schemaelement.h"
#include "xmlread.h"

namespace zv::schema {

using zv::xml::Node;

namespace {

// The attribute when it is a non-empty string; otherwise none (a null string).
Bstr optionalText(const Node& e, std::string_view name)
{
    std::optional<std::string> v = e.attribute(name);
    // An attribute that is present but empty reads the same as an absent one.
    return v && !v->empty() ? Bstr::fromUtf8(*v) : Bstr();
}

ComponentType typeOf(const Node& root, const std::string& name)
{
    // The name is checked before the type attribute. For example, name "page" gives Page whatever
    // the type says. Name "Button" with type "container" gives Container, with type "widget" gives
    // Simple, and with no type gives NotDefined.
    if (name.empty()) return zvComponentType_NotDefined;
    const std::string upperName = upper(name);
    if (upperName == "SITE") return zvComponentType_Site;
    if (upperName == "PAGE") return zvComponentType_Page;
    const std::string type = attrText(root, "type");
    if (type.empty()) return zvComponentType_NotDefined;
    const std::string t = upper(type);
    if (t == "CONTAINER") return zvComponentType_Container;
    if (t == "OBJECT") return zvComponentType_Object;
    return zvComponentType_Simple;
}

ComponentTemplateType templateTypeOf(const Node& root)
{
    // The comparison ignores case; a missing or unknown value gives None.
    const std::string v = zv::text::toLower(attrText(root, "templateType"));
    if (v == "block") return zvComponentTemplateType_Block;
    if (v == "simple") return zvComponentTemplateType_Simple;
    return zvComponentTemplateType_None;
}

ComponentDesignType designTypeOf(const Node& root)
{
    const std::string v = zv::text::toLower(attrText(root, "designType"));
    if (v == "zvid") return zvComponentDesignType_ZVID;
    if (v == "span") return zvComponentDesignType_Span;
    if (v == "img") return zvComponentDesignType_Image;
    if (v == "comment") return zvComponentDesignType_Comment;
    if (v == "imgplus") return zvComponentDesignType_ImagePlus;
    return zvComponentDesignType_None;
}

}  // namespace

CSchemaComponent::CSchemaComponent()
    : store_(createStore()),
      actions_(CSchemaElements::create()),
      includes_(CSchemaElements::create()),
      compatibilityList_(CSchemaElements::create())
{}

HRESULT CSchemaComponent::Initialize(const Bstr& sName, const Bstr& sLang)
{
    return initializeWith(readSettings(store_.get()), sName.toUtf8(), sLang.toUtf8());
}

HRESULT CSchemaComponent::initializeWith(const LoadSettings& settings, const std::string& name, const std::string& lang,
                                         bool reuseBuilt)
{
    ReadContext ctx(settings);
    // Setting reuseBuilt to false builds every nested definition separately, as a check against
    // the reused result.
    ctx.reuseBuilt = reuseBuilt;

    LoadResult definition;
    if (isSafeName(name))
        definition = ctx.load(name + ".xml", ctx.settings().debugMode);
    else
        definition.reason = refusedNameReason(name);
    if (!definition) {
        // The failure reason is stored as the component's name.
        setName(Bstr::fromUtf8(definition.reason));
        return E_FAIL;
    }
    {
        // The scope pops the main file from the reading stack before the language part is loaded
        // and merged.
        ReadContext::Reading reading(ctx, definition.file);
        readRoot(definition.root);
        parseDefinition(definition.root, ctx);
        readActions(definition.root);
        readIncludes(definition.root);
        readCompatibility(definition.root, ctx);
    }

    HRESULT hr = S_OK;
    // Object components have no language part.
    if (type_ != zvComponentType_Object) {
        // With an empty language the part is CodeTemplates\<name>.xml.
        LoadResult part;
        if (isSafeName(lang))
            part = ctx.load("CodeTemplates\\" + (lang.empty() ? std::string() : lang + "\\") + name + lang + ".xml",
                            false);
        else
            part.reason = refusedNameReason(lang);
        if (part) {
            // Tables built during the main read are dropped first, because merging must know what
            // is shared.
            ctx.forgetBuilt();
            mergeDefinition(part.root, ctx);
            readActions(part.root);
            readIncludes(part.root);
            readCompatibility(part.root, ctx);
        } else {
            // The part's reason replaces the name read from the root, and S_FALSE reports that
            // only the main definition was read.
            setName(Bstr::fromUtf8(part.reason));
            hr = S_FALSE;
        }
    }
    releaseTypelib();
    return hr;
}

void CSchemaComponent::readRoot(const Node& root)
{
    const std::string name = attrText(root, "name");
    setName(Bstr::fromUtf8(name));
    type_ = typeOf(root, name);
    const std::string caption = attrText(root, "caption");
    setCaption(caption.empty() ? Bstr::fromUtf8(name) : Bstr::fromUtf8(caption));
    editDialog_ = optionalText(root, "editDialog");
    templateType_ = templateTypeOf(root);
    designType_ = designTypeOf(root);
    beginningImage_ = optionalText(root, "beginningImage");
    endingImage_ = optionalText(root, "endingImage");
    // Only "true", in any case, sets the flag; any other value leaves it as it was.
    if (zv::text::equalsNoCase(attrText(root, "editable"), "true")) editable_ = true;
}

void CSchemaComponent::readActions(const Node& root)
{
    forEachPath(root, "Actions", "Action", [&](const Node& a) {
        std::optional<std::string> name = a.attribute("name");
        // An Action without a name is skipped; one without a value takes its name as the value.
        if (!name) return;
        std::optional<std::string> value = a.attribute("value");
        ComPtr<CSchemaElement> e = CSchemaElement::create();
        e->name = Bstr::fromUtf8(*name);
        e->value = Bstr::fromUtf8(value ? *value : *name);
        addObject(*actions_, static_cast<ISchemaElement*>(e.get()));
    });
}

void CSchemaComponent::readIncludes(const Node& root)
{
    forEachPath(root, "Includes", "Include", [&](const Node& i) { includes_->Add(attrVariant(i, "url")); });
}

void CSchemaComponent::readCompatibility(const Node& root, ReadContext& ctx)
{
    Node compatibility = childElement(root, "Compatibility");
    if (compatibility.isNull()) return;
    const std::string own = name().toUtf8();
    // Entries without a name are passed over; the component itself never counts.
    auto add = [&](const Node& e) {
        std::optional<std::string> entry = e.attribute("name");
        // Names compare exactly, so the component's own name in another case is still added.
        // Duplicates are kept: a name in both a list and a Component entry appears twice.
        if (entry && *entry != own) compatibilityList_->Add(Variant(*entry));
    };
    const std::string list = attrText(compatibility, "list");
    if (!list.empty()) {
        // Every List in the type library whose name equals the list attribute contributes its Item
        // entries, and these come before the Component children.
        Node typelib = typelibForRead(ctx);
        for (Node l = typelib.firstChild(); l; l = l.nextSibling()) {
            if (isElementNamed(l, "List") && l.attribute("name") == std::optional<std::string>(list))
                forEachChild(l, "Item", add);
        }
    }
    forEachChild(compatibility, "Component", add);
}

HRESULT CSchemaComponent::get_Type(ComponentType* pVal) { return zv::copyOut(type_, pVal); }

HRESULT CSchemaComponent::get_actions(ISchemaElements** pVal) { return zv::handOut(actions_, pVal, S_FALSE); }

HRESULT CSchemaComponent::get_compatibilityList(ISchemaElements** pVal)
{
    return zv::handOut(compatibilityList_, pVal, S_FALSE);
}

HRESULT CSchemaComponent::get_includes(ISchemaElements** pVal) { return zv::handOut(includes_, pVal, S_FALSE); }

HRESULT CSchemaComponent::get_editDialog(Bstr* pVal) { return zv::copyTextOut(editDialog_, pVal); }

HRESULT CSchemaComponent::get_templateType(ComponentTemplateType* pVal) { return zv::copyOut(templateType_, pVal); }

HRESULT CSchemaComponent::get_designType(ComponentDesignType* pVal) { return zv::copyOut(designType_, pVal); }

HRESULT CSchemaComponent::get_beginningImage(Bstr* pVal) { return zv::copyTextOut(beginningImage_, pVal); }

HRESULT CSchemaComponent::get_endingImage(Bstr* pVal) { return zv::copyTextOut(endingImage_, pVal); }

HRESULT CSchemaComponent::get_editable(VARIANT_BOOL* pVal)
{
    // The flag maps to VARIANT_TRUE (-1) or VARIANT_FALSE (0).
    return zv::copyOut(editable_ ? VARIANT_TRUE : VARIANT_FALSE, pVal);
}

}  // namespace zv::schema
