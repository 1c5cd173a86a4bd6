#pragma once
// A character device that a test feeds and reads back: the device side of a pseudo-terminal in raw
// mode, so that bytes pass unchanged and in turn, with no positions.
#include <string>
#include <string_view>

namespace s2draw::test {

class FedDevice {
public:
    FedDevice();
    ~FedDevice();
    FedDevice(const FedDevice&) = delete;
    FedDevice& operator=(const FedDevice&) = delete;

    // The device's name, to be opened as a file.
    const std::string& name() const { return name_; }
    // Bytes that a read of the device then gives, in turn.
    void feed(std::string_view bytes);
    // The next count bytes written to the device, once they have come (fewer when they do not come
    // within seconds).
    std::string take(std::size_t count);

private:
    int master_ = -1;
    int held_ = -1;  // the device's side, open so that its raw modes stay
    std::string name_;
};

}  // namespace s2draw::test
