#pragma once
// The error numbers of the run's reports, by name. Their texts are in FatalError's table.
namespace s2draw::error {

constexpr int IllegalFunctionCall = 5;
constexpr int Overflow = 6;
constexpr int OutOfMemory = 7;
constexpr int TypeMismatch = 13;
constexpr int DeviceTimeout = 24;
constexpr int DeviceFault = 25;
constexpr int OutOfPaper = 27;
constexpr int BadFileNameOrNumber = 52;
constexpr int BadFileMode = 54;
constexpr int FileAlreadyOpen = 55;
constexpr int DeviceIoError = 57;
constexpr int DiskFull = 61;
constexpr int InputPastEndOfFile = 62;
constexpr int BadRecordNumber = 63;
constexpr int BadFileName = 64;
constexpr int TooManyFiles = 67;
constexpr int DeviceUnavailable = 68;
constexpr int PermissionDenied = 70;
constexpr int DiskNotReady = 71;
constexpr int DiskMediaError = 72;
constexpr int PathFileAccessError = 75;
constexpr int PathNotFound = 76;

}  // namespace s2draw::error
