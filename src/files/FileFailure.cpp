#include "files/FileFailure.h"

#include <cerrno>

namespace s2draw {

bool mediumFull(int errnoValue) {
    return errnoValue == ENOSPC || errnoValue == EDQUOT || errnoValue == EFBIG;
}

int fileErrorNumber(int errnoValue, FileStage stage, bool device) {
    switch (errnoValue) {
        case ENOMEM: return 7;
        // With creation asked for, a missing entry can only be a folder of the path.
        case ENOENT:
        case ENOTDIR: return stage == FileStage::Open ? 76 : 57;
        case EACCES:
        case EPERM:
        case EISDIR:
        case EBADF: return 75;
        case EROFS:
        case ETXTBSY:
        case EAGAIN:
        case EBUSY: return 70;
        case ENOSPC:
        case EDQUOT:
            // Creation refused for want of room is a full directory.
            if (stage == FileStage::Open) return 67;
            return shortWriteErrorNumber(device);
        case EFBIG: return stage == FileStage::Open ? 75 : shortWriteErrorNumber(device);
        case EMFILE:
        case ENFILE: return 67;
        case ENXIO:
        case ENODEV: return 68;
        case ENAMETOOLONG: return 64;
        case ENOMEDIUM: return 71;
        case EMEDIUMTYPE: return 72;
        case ETIMEDOUT: return 24;
        case EIO: return 57;
        default: return stage == FileStage::Open ? 75 : 57;
    }
}

}  // namespace s2draw
