/*
 * Turns a Linux errno into a numbered error with one switch, in which the stage changes the answer
 * for only some values. Want of room after Open goes through shortWriteErrorNumber, so a refused
 * write and a partly accepted one give the same number.
 */
#include "files/FileFailure.h"

#include <cerrno>

#include "base/ErrorNumber.h"

namespace s2draw {

// EFBIG counts as full too: these are the three values that fileErrorNumber passes to
// shortWriteErrorNumber after Open.
bool mediumFull(int errnoValue) {
    return errnoValue == ENOSPC || errnoValue == EDQUOT || errnoValue == EFBIG;
}

int fileErrorNumber(int errnoValue, FileStage stage, bool device) {
    switch (errnoValue) {
        case ENOMEM: return error::OutOfMemory;
        // With creation asked for, a missing entry can only be a folder of the path.
        case ENOENT:
        case ENOTDIR: return stage == FileStage::Open ? error::PathNotFound : error::DeviceIoError;
        case EACCES:
        case EPERM:
        case EISDIR:
        case EBADF: return error::PathFileAccessError;
        case EROFS:
        case ETXTBSY:
        case EAGAIN:
        case EBUSY: return error::PermissionDenied;
        case ENOSPC:
        case EDQUOT:
            // Creation refused for want of room is a full directory.
            if (stage == FileStage::Open) return error::TooManyFiles;
            return shortWriteErrorNumber(device);
        case EFBIG: return stage == FileStage::Open ? error::PathFileAccessError : shortWriteErrorNumber(device);
        case EMFILE:
        case ENFILE: return error::TooManyFiles;
        case ENXIO:
        case ENODEV: return error::DeviceUnavailable;
        case ENAMETOOLONG: return error::BadFileName;
        case ENOMEDIUM: return error::DiskNotReady;
        case EMEDIUMTYPE: return error::DiskMediaError;
        case ETIMEDOUT: return error::DeviceTimeout;
        case EIO: return error::DeviceIoError;
        // An errno not listed still gets a number: an access error at Open, an I/O error at any
        // later stage.
        default: return stage == FileStage::Open ? error::PathFileAccessError : error::DeviceIoError;
    }
}

}  // namespace s2draw
