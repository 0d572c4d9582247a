/*
 * Resolves interface texts by key: translations from setTranslation are stored under a case-folded
 * key, and a lookup tries the translation, then the built-in English table, then returns the key
 * itself. Both tables match keys without regard to case, so "ftp_cancel" finds "FTP_Cancel".
 * format runs each candidate through formatChecked, so a translation whose conversions do not fit
 * the arguments falls back to the English format, and that in turn to the bare key.
 */
#include "uploadtexts.h"

#include "platform/text/text.h"

namespace zv::uploader {

const std::vector<EnglishText>& englishTexts()
{
    // Built once on first use; initialization of a function-local static is thread-safe, so the
    // worker may read it too.
    static const std::vector<EnglishText> table = {
        {"FTP_Cancel", "Cancel"},
        {"FTP_Close", "Close"},
        {"FTP_Total", "Total"},
        {"FTP_TransferRate", "Transfer rate:"},
        {"FTP_StFilesProcessed", "Files Processed:"},
        {"FTP_CloseDialog", "Close this dialog box when upload completes"},
        {"FTP_Connecting", "Connecting..."},
        {"FTP_Uploading", "Uploading %s"},
        {"FTP_Rate", "%.1f KB/sec"},
        {"FTP_Uploaded", "%d%% uploaded"},
        {"FTP_FilesProcessed", "%d of %d"},
        {"FTP_EstimatedTimeSec", "%d sec"},
        {"FTP_EstimatedTimeMin", "%d min %d sec"},
        {"FTP_EstimatedTimeHour", "%d hr %d min"},
        {"FTP_EstimatedTimeCopied", "%s left (%d KB of %d KB copied)"},
        {"FTP_EstimatedTimeLeft", "Estimating time left (%d KB of %d KB copied)"},
        {"FTP_Completed", "Done (%d KB of %d KB copied)"},
        {"FTP_CreateDirectory", "The folder could not be created on the server.\n%s"},
        {"FTP_PasswordNotAllowed", "The password was not allowed"},
        {"FTP_LocalFolderMissing", "The local folder \"%s\" does not exist or is not a folder. Nothing was uploaded."},
        {"FTP_BadFileName", "The name holds a line break, which cannot be sent to an FTP server."},
        {"FTP_NotRegularFile", "This is not a regular file."},
        {"FTP_KeptProjectFolder",
         "The local folder \"%s\" was not removed: it holds the project file \"%s\", which would be lost."},
    };
    return table;
}

namespace {

const char* englishOf(std::string_view key)
{
    // A linear search comparing keys without regard to case.
    for (const EnglishText& e : englishTexts())
        if (zv::text::equalsNoCase(e.key, key)) return e.text;
    return nullptr;
}

}  // namespace

void UploadTexts::setTranslation(std::string_view key, std::string text)
{
    if (text.empty()) return;
    translated_[zv::text::foldCase(key)] = std::move(text);
}

std::string UploadTexts::text(std::string_view key) const
{
    if (auto it = translated_.find(zv::text::foldCase(key)); it != translated_.end()) return it->second;
    if (const char* english = englishOf(key)) return english;
    // An unknown key is shown as itself rather than as a blank.
    return std::string(key);
}

std::string UploadTexts::format(std::string_view key, std::initializer_list<TextArg> args) const
{
    if (auto it = translated_.find(zv::text::foldCase(key)); it != translated_.end()) {
        // A translation that cannot be filled, such as "%d" given a string argument, is skipped
        // rather than returned.
        if (auto filled = formatChecked(it->second, args)) return *filled;
    }
    if (const char* english = englishOf(key)) {
        if (auto filled = formatChecked(english, args)) return *filled;
    }
    return std::string(key);
}

}  // namespace zv::uploader
