#include "templatelist.h"

namespace zv::dialogs {

void CTemplateList::load(IZVApplication* application, LONG kind)
{
    entries_.clear();
    if (!application) return;
    ComPtr<IZVList> list;
    if (FAILED(application->Templates(kind, list.put())) || !list) return;
    LONG count = 0;
    if (FAILED(list->get_Count(&count))) return;
    for (LONG i = 1; i <= count; ++i) {
        Variant item;
        if (FAILED(list->get_Item(Variant(i), &item))) continue;
        IUnknown* unknown = nullptr;
        if (item.vt() == VT_DISPATCH)
            unknown = item.pdispVal();
        else if (item.vt() == VT_UNKNOWN)
            unknown = item.punkVal();
        ComPtr<IZVTemplate> t;
        if (!unknown || FAILED(unknown->QueryInterface(uuidof<IZVTemplate>(), t.putVoid())) || !t) continue;
        TemplateEntry e;
        Bstr name, path, icon;
        t->get_Name(&name);
        t->get_Path(&path);
        t->get_IconFile(&icon);
        t->get_Index(&e.position);
        e.name = name.toUtf8();
        e.path = path.toUtf8();
        e.iconFile = icon.toUtf8();
        entries_.push_back(std::move(e));
    }
}

const TemplateEntry* CTemplateList::chosen(int row) const
{
    if (row < 0 || static_cast<size_t>(row) >= entries_.size()) return nullptr;
    return &entries_[static_cast<size_t>(row)];
}

}  // namespace zv::dialogs
