#pragma once
// The add-in's own diagnostic file "zv4fp.log": opened on the first message,
// only ever appended to, never failing its caller.

#include <filesystem>
#include <fstream>
#include <string>

namespace zv::frontpage {

class CAddInLog {
public:
    // folder: where the file lives (empty: the state folder of the system).
    explicit CAddInLog(std::filesystem::path folder = {});
    ~CAddInLog();
    CAddInLog(const CAddInLog&) = delete;
    CAddInLog& operator=(const CAddInLog&) = delete;

    static constexpr size_t kMaxMessage = 1024;

    void Log(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void CloseLog();
    std::filesystem::path file() const;
    bool isOpen() const { return stream_.is_open(); }

private:
    std::filesystem::path folder_;
    std::ofstream stream_;
};

}  // namespace zv::frontpage
