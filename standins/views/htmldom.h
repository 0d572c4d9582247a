#pragma once
// The design sheet's live page through the document interfaces of the edit
// helper (common/markupkitdom.h): its selection, ranges, elements and
// selection lists. Each call reads or changes the page at once, waiting for
// it; objects made for one loaded document fail on the next.

#include "common/markupkitdom.h"
#include "platform/com/comptr.h"

namespace zv::views {

class DesignSheet;

ComPtr<IZVHtmlDocument> makeHtmlDocument(DesignSheet* sheet);

}  // namespace zv::views
