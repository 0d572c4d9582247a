#include <gtest/gtest.h>

#include "textformat.h"
#include "uploadtexts.h"

namespace zv::uploader::test {
namespace {

TEST(TextFormat, FillsWhatFits)
{
    EXPECT_EQ(formatChecked("Uploading %s", {std::string("a/b.htm")}), "Uploading a/b.htm");
    EXPECT_EQ(formatChecked("%d%% uploaded", {int64_t{50}}), "50% uploaded");
    EXPECT_EQ(formatChecked("%.1f KB/sec", {12.345}), "12.3 KB/sec");
    EXPECT_EQ(formatChecked("%ld of %I64d", {int64_t{3}, int64_t{5000000000}}), "3 of 5000000000");
    EXPECT_EQ(formatChecked("%5d|%-4s|%03d", {int64_t{42}, std::string("ab"), int64_t{7}}), "   42|ab  |007");
    EXPECT_EQ(formatChecked("%.3s", {std::string("h\xC3\xA9llo")}), "h\xC3\xA9");
    EXPECT_EQ(formatChecked("%.2s", {std::string("h\xC3\xA9llo")}), "h");  // never half a character
    EXPECT_EQ(formatChecked("no placeholders", {int64_t{1}}), "no placeholders");
    // A response with a percent sign is an argument, never a format.
    EXPECT_EQ(formatChecked("Server: %s", {std::string("550 100% full %n %s")}), "Server: 550 100% full %n %s");
}

TEST(TextFormat, RefusesWhatDoesNotFit)
{
    EXPECT_FALSE(formatChecked("%s", {int64_t{1}}));
    EXPECT_FALSE(formatChecked("%d", {std::string("x")}));
    EXPECT_FALSE(formatChecked("%d %d", {int64_t{1}}));
    EXPECT_FALSE(formatChecked("%n", {int64_t{1}}));
    EXPECT_FALSE(formatChecked("%*d", {int64_t{1}, int64_t{2}}));
    EXPECT_FALSE(formatChecked("%99999d", {int64_t{1}}));
    EXPECT_FALSE(formatChecked("trailing %", {}));
}

TEST(UploadTexts, TranslationThatDoesNotFitFallsBackToEnglish)
{
    UploadTexts texts;
    EXPECT_EQ(texts.format("FTP_FilesProcessed", {int64_t{2}, int64_t{9}}), "2 of 9");
    texts.setTranslation("ftp_filesprocessed", "%d von %d");
    EXPECT_EQ(texts.format("FTP_FilesProcessed", {int64_t{2}, int64_t{9}}), "2 von 9");
    texts.setTranslation("FTP_FilesProcessed", "%s von %s");
    EXPECT_EQ(texts.format("FTP_FilesProcessed", {int64_t{2}, int64_t{9}}), "2 of 9");
    texts.setTranslation("FTP_Total", "");
    EXPECT_EQ(texts.text("FTP_Total"), "Total");
    EXPECT_EQ(texts.text("FTP_Unknown"), "FTP_Unknown");
}

TEST(UploadTexts, EnglishFormatsTakeTheirArguments)
{
    // Every English text fills with the argument types its callers pass.
    auto english = [](const char* key) -> std::string {
        for (const auto& e : englishTexts())
            if (std::string(e.key) == key) return e.text;
        ADD_FAILURE() << key << " has no English text";
        return {};
    };
    const std::string s = "x";
    const int64_t i = 1;
    EXPECT_TRUE(formatChecked(english("FTP_Uploading"), {s}));
    EXPECT_TRUE(formatChecked(english("FTP_Rate"), {1.5}));
    EXPECT_TRUE(formatChecked(english("FTP_Uploaded"), {i}));
    EXPECT_TRUE(formatChecked(english("FTP_FilesProcessed"), {i, i}));
    EXPECT_TRUE(formatChecked(english("FTP_EstimatedTimeSec"), {i}));
    EXPECT_TRUE(formatChecked(english("FTP_EstimatedTimeMin"), {i, i}));
    EXPECT_TRUE(formatChecked(english("FTP_EstimatedTimeHour"), {i, i}));
    EXPECT_TRUE(formatChecked(english("FTP_EstimatedTimeCopied"), {s, i, i}));
    EXPECT_TRUE(formatChecked(english("FTP_EstimatedTimeLeft"), {i, i}));
    EXPECT_TRUE(formatChecked(english("FTP_Completed"), {i, i}));
    EXPECT_TRUE(formatChecked(english("FTP_CreateDirectory"), {s}));
    EXPECT_TRUE(formatChecked(english("FTP_LocalFolderMissing"), {s}));
}

}  // namespace
}  // namespace zv::uploader::test
