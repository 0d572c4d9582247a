#pragma once
// What one run of the uploader does, as the command line gives it.

#include <cstdint>
#include <string>

namespace zv::uploader {

struct UploadSettings {
    std::string host;
    int port = 21;
    std::string user;
    std::string password;  // in memory for this run only
    bool passive = false;
    std::string remoteFolder;
    std::string localFolder;  // ends with "/" once set
    bool removeLocalFolder = true;
    bool passwordFromStdin = false;  // "/W:-": read it without echo before the dialog opens
};

}  // namespace zv::uploader
