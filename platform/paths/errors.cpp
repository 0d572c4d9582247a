/*
 * Maps a system error number to fixed English words, so the same error reads the same in every
 * message whatever the locale. Common file errors come from the switch; any other number goes to
 * glibc's strerrordesc_np, and a generic phrase is used when that has no entry. systemErrorText is
 * the same phrase with a closing full stop.
 */
#include "errors.h"

#include <cerrno>
#include <cstring>

namespace zv::paths {

std::string systemErrorWords(int err)
{
    // The listed numbers return these words without consulting the C library.
    switch (err) {
    case ENOSPC: return "No space left on device";
    case EDQUOT: return "Disk quota exceeded";
    case EFBIG: return "File too large";
    case EIO: return "Input/output error";
    case EBADF: return "Bad file number";
    case EROFS: return "Read-only file system";
    case EACCES: return "Permission denied";
    case EPERM: return "Operation not permitted";
    case ENOENT: return "No such file or directory";
    case ENAMETOOLONG: return "File name too long";
    case EISDIR: return "Is a directory";
    case EINVAL: return "Invalid argument";
    case ESTALE: return "Stale file handle";
    case EINTR: return "Interrupted system call";
    case ENOTSUP: return "Operation not supported";
    default: {
        // strerror's words follow the locale; these are the system's own, in English.
        const char* said = ::strerrordesc_np(err);
        // strerrordesc_np returns null for a number it does not know, and that case gets the
        // generic phrase.
        return said ? std::string(said) : "The system reported an error";
    }
    }
}

// systemErrorText(EFBIG) gives "File too large.".
std::string systemErrorText(int err) { return systemErrorWords(err) + "."; }

}  // namespace zv::paths
