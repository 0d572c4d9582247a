#pragma once
// ZVShell.ScriptFile: appends text to files through numbered handles. Only
// handles this class opened can be written or closed, so that a page never
// reaches the program's own descriptors.

#include "common/zvshell.h"
#include "platform/com/comobject.h"

namespace zv::shellobjects {

class CScriptFile : public ComObject<CScriptFile, IScriptFile> {
public:
    HRESULT Open(const Bstr& FileName, LONG Option, LONG* FileID) override;
    HRESULT Write(const Bstr& String, LONG FileID) override;
    HRESULT Close(LONG FileID) override;
};

// Text mode on the way out: every LF becomes CR LF.
std::string toTextMode(std::string_view text);
// Text mode on the way in: CR LF becomes LF, and a Ctrl+Z ends the text.
std::string fromTextMode(std::string_view bytes);

}  // namespace zv::shellobjects
