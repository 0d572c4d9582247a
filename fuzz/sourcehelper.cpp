// The source helper: a page's text with a caret (the input's first two bytes,
// little-endian, modulo the text's length), the element around the caret
// found, its tag read, rebuilt and written back, then deleted.

#include "fuzztarget.h"
#include "fuzztext.h"
#include "htmlsourcehelper.h"

ZV_FUZZ_TARGET(sourcehelper)
{
    if (size < 2) return 0;
    const std::u16string text = zv::fuzz::utf16(zv::fuzz::bytes(data + 2, size - 2));
    const LONG caret = static_cast<LONG>((data[0] | data[1] << 8) % (text.size() + 1));
    ComPtr<zv::markup::CHTMLSourceHelper> helper = zv::markup::CHTMLSourceHelper::create();
    helper->Initialize(Bstr(text), caret);
    if (helper->parse() != S_OK) return 0;
    LONG mode = 0;
    helper->get_mode(&mode);
    Bstr out;
    helper->get_tagText(&out);
    helper->get_selectedText(&out);
    ComPtr<IHTMLTag> tag;
    if (helper->getTag(tag.put()) == S_OK && tag) {
        tag->get_htmlString(&out);
        tag->get_innerHTML(&out);
        helper->setTag();
        helper->getText(&out);
    }
    helper->deleteTag();
    helper->getText(&out);
    return 0;
}
