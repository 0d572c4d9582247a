// The source editor's readers: a language file (the input's first part,
// written to a file of its own) and the generated-block scanner over a code
// text (the second part), with the comment token of the third part.

#include "blocks.h"
#include "fuzztarget.h"
#include "languageconfig.h"

ZV_FUZZ_TARGET(editor)
{
    std::string_view parts[3];
    zv::fuzz::split(zv::fuzz::bytes(data, size), parts);
    const std::filesystem::path file = zv::fuzz::scratchFolder() / "Language.ini";
    zv::fuzz::writeFile(file, parts[0]);
    zv::editor::LanguageConfig config;
    zv::editor::readLanguageFile(config, file.string());

    const QString code = QString::fromUtf8(parts[1].data(), qsizetype(parts[1].size()));
    const QString token =
        parts[2].empty() ? QStringLiteral("//") : QString::fromUtf8(parts[2].data(), qsizetype(parts[2].size()));
    for (int pos = 0; pos < code.size() && pos < 256; pos += 7) (void)config.spanAt(code, pos);
    const zv::editor::StringLines lines(code);
    zv::editor::BlockScanner scanner(lines, token);
    const int last = lines.lineCount() - 1;
    (void)scanner.scan(0, last);
    (void)scanner.scan(last / 2, last / 2);
    (void)zv::editor::navigateTarget(lines, token, QStringLiteral("Body"), QStringLiteral("1"));
    (void)zv::editor::navigateTarget(lines, token, QString(), QStringLiteral("1"));
    return 0;
}
