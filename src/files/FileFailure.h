#pragma once
// Which numbered error a failure of the file system leads to. The errno values are Linux's; the
// classes they fall into (a missing folder, refused access, a write-protected medium, a full disk,
// a failing medium, ...) decide the number.
#include "base/ErrorNumber.h"

namespace s2draw {

// The stage at which a call failed: the error numbers of a full disk and of refused access differ.
enum class FileStage { Open, Read, Write, Close };

// The error number for errnoValue at stage; device tells a character device from a disk file.
int fileErrorNumber(int errnoValue, FileStage stage, bool device);

// A write refused for want of room: like a short write, it releases the file.
bool mediumFull(int errnoValue);

// A write that the platform accepted only in part.
constexpr int shortWriteErrorNumber(bool device) { return device ? error::DeviceIoError : error::DiskFull; }

}  // namespace s2draw
