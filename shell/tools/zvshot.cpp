// zvshot: a helper of scripts/screenshots. It prepares a user's settings the
// way the program keeps them and takes pictures of windows on an X display.
//
//   zvshot option <subfolder> <name> <value>   sets an option through the options store
//   zvshot layout <name>                       writes a pane layout ("messages-floating")
//   zvshot grab <file.png> [window id]         saves the window (default: the whole screen)

#include <cstdio>
#include <cstring>
#include <string>

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

#include "commandids.h"
#include "common/zvoptions.h"
#include "layoutstore.h"
#include "platform/com/classregistry.h"

using namespace zv::shell;

namespace {

int usage()
{
    std::fprintf(stderr, "usage: zvshot option <subfolder> <name> <value> | layout <name> | grab <file> [window]\n");
    return 2;
}

int setOption(const char* subfolder, const char* name, const char* value)
{
    CoInitialize(nullptr);
    int rc = 1;
    {
        ComPtr<IOptionsData> options;
        if (SUCCEEDED(zv::createInstance("ZVOptions.OptionsData", &options)) &&
            SUCCEEDED(options->put_item(Bstr(subfolder), Bstr(name), Bstr(value))))
            rc = 0;
    }
    CoUninitialize();
    if (rc) std::fprintf(stderr, "zvshot: the option could not be set\n");
    return rc;
}

int writeLayout(const std::string& name)
{
    if (name != "messages-floating") return usage();
    // The explorer on the left, the properties pane on the right, the messages
    // shown at the bottom and the toolbox floating beside the frame.
    PaneLayout layout;
    layout.saved = true;
    dockPane(layout, kSideLeft, 0, true, {kPaneProjectExplorer, {0, 0, 240, 600}, true});
    dockPane(layout, kSideRight, 0, true, {kPaneProperties, {0, 0, 260, 600}, true});
    dockPane(layout, kSideBottom, 0, true, {kPaneMessages, {0, 0, 900, 180}, true});
    layout.floating.push_back({kPaneToolbox, true, {0, 0, 200, 300}, {1300, 380, 1520, 700}});
    writePaneLayout(layout, [](int code) { std::fprintf(stderr, "zvshot: layout code %d\n", code); });
    return 0;
}

int grab(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const char* file = argv[2];
    const WId window = argc > 3 ? static_cast<WId>(std::stoull(argv[3], nullptr, 0)) : 0;
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return 1;
    const QPixmap picture = screen->grabWindow(window);
    if (picture.isNull() || !picture.save(QString::fromLocal8Bit(file), "PNG")) {
        std::fprintf(stderr, "zvshot: nothing grabbed\n");
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) return usage();
    if (!std::strcmp(argv[1], "option") && argc == 5) return setOption(argv[2], argv[3], argv[4]);
    if (!std::strcmp(argv[1], "layout")) return writeLayout(argv[2]);
    if (!std::strcmp(argv[1], "grab")) return grab(argc, argv);
    return usage();
}
