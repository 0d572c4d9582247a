#pragma once
// IEventTableInfo: offered by a control whose events pages handle by name. A
// host that connects to the control's connection points learns from it the
// names of the events it receives by dispid; without it, pages see each event
// under the name "#<dispid>".

#include "platform/com/dispatch.h"
#include "platform/com/unknown.h"

struct IEventTableInfo : IUnknown {
    ZV_IID("{D9FB9CC4-8429-4E26-8E35-9E3F2D59399B}");
    ZV_BASE(IUnknown);
    // The dispatch table of the outgoing interface events; null when the control has none.
    // The table lives as long as the control's module.
    virtual const DispatchTable* GetEventTable(REFIID events) = 0;

protected:
    ~IEventTableInfo() = default;
};
