#pragma once
// CListSources: the list sources of the property rows, named by a row's
// "source" attribute. Some read the engine's model, the definitions and the
// project's XML; the fields and data sources read a database catalog through
// the project's connections. Made for one loading, over the shown object.

#include <string>

#include "common/zvdb.h"
#include "common/zvom.h"
#include "platform/com/comptr.h"
#include "proplist.h"

namespace zv::properties {

// The kinds of object the properties window shows.
enum ShownKind : int { kindProject = 0, kindComponent = 2, kindFormat = 3, kindCollection = 4 };

class CListSources {
public:
    CListSources(IZVApplication* app, IDispatch* shown, int shownKind) : app_(app), shown_(shown), shownKind_(shownKind)
    {}

    // Fills the row's choices from the named source; false when no source has that name.
    bool fill(const std::string& source, int row, PropertyList& list);

private:
    void fillLanguages(int row, PropertyList& list);
    void fillConnections(int row, PropertyList& list);
    void fillDatabases(int row, PropertyList& list);
    void fillChildren(int row, PropertyList& list);
    void fillTopLevel(int row, PropertyList& list);
    void fillSiblings(int row, PropertyList& list);
    void fillActions(int row, PropertyList& list);
    void fillXPathQuery(int row, PropertyList& list);
    void fillSiteLanguages(int row, PropertyList& list);
    void fillDataSource(int row, PropertyList& list);
    enum class FieldsMode { Data, All, Lookup };
    void fillFields(int row, PropertyList& list, FieldsMode mode);
    bool openComponentConnection(IZVObject* component, ComPtr<IConnection>* out);

    IZVApplication* app_;
    IDispatch* shown_;
    int shownKind_;
};

}  // namespace zv::properties
