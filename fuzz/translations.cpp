// Translation files (Translations/IDE/<language>.txt): loaded, then every
// key looked up.

#include "fuzztarget.h"
#include "languagetable.h"
#include "platform/text/utf.h"

ZV_FUZZ_TARGET(translations)
{
    const std::string_view text = zv::fuzz::bytes(data, size);
    zv::translations::LanguageTable table;
    table.loadText(text);
    // Keys as the file writes them: the text before each "=".
    size_t line = 0;
    while (line < text.size()) {
        size_t end = text.find('\n', line);
        if (end == std::string_view::npos) end = text.size();
        std::string_view l = text.substr(line, end - line);
        if (size_t eq = l.find('='); eq != std::string_view::npos && zv::text::isValidUtf8(l.substr(0, eq)))
            (void)table.find(zv::text::utf8ToUtf16(l.substr(0, eq)));
        line = end + 1;
    }
    return 0;
}
